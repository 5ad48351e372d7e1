// In-process service registry standing in for the platform's service manager.
#include <binder/IServiceManager.h>

#include <map>
#include <mutex>

namespace android {

namespace {

class HostServiceManager : public IServiceManager {
  public:
    sp<IBinder> getService(const String16 &name) const override { return checkService(name); }

    // The reference is copied under the lock, so the caller's service stays alive even if the name
    // is removed afterwards; an unknown name gives a null pointer.
    sp<IBinder> checkService(const String16 &name) const override {
        std::lock_guard<std::mutex> lock(mLock);
        auto it = mServices.find(name);
        return it == mServices.end() ? sp<IBinder>() : it->second;
    }

    status_t addService(const String16 &name, const sp<IBinder> &service, bool, int) override {
        if (service == nullptr || name.empty()) return BAD_VALUE;
        std::lock_guard<std::mutex> lock(mLock);
        // A name registered twice keeps the later service; the registry drops its reference to the
        // earlier one.
        mServices[name] = service;
        return OK;
    }

    std::vector<String16> listServices(int) override {
        std::lock_guard<std::mutex> lock(mLock);
        std::vector<String16> names;
        for (const auto &entry : mServices) names.push_back(entry.first);
        return names;
    }

    status_t remove(const String16 &name) {
        std::lock_guard<std::mutex> lock(mLock);
        // erase returns how many entries went, 0 or 1 in a map, so a second removal reports
        // NAME_NOT_FOUND.
        return mServices.erase(name) ? OK : NAME_NOT_FOUND;
    }

  private:
    mutable std::mutex mLock;
    std::map<String16, sp<IBinder>> mServices;
};

HostServiceManager *Instance() {
    // Lives for the whole process, so that references handed out stay valid.
    static HostServiceManager *manager = [] {
        auto *m = new HostServiceManager();
        // This reference is never released, so the count cannot fall to zero, which would delete
        // the manager, when pointers from defaultServiceManager go away.
        m->incStrong(nullptr);
        return m;
    }();
    return manager;
}

}  // namespace

sp<IServiceManager> defaultServiceManager() { return sp<IServiceManager>(Instance()); }

status_t hostRemoveService(const String16 &name) { return Instance()->remove(name); }

}  // namespace android
