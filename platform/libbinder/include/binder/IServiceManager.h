// Host stand-in: the service manager. On the host it is an in-process
// registry; looking up a name nothing registered returns no service at once.
#pragma once

#include <binder/IBinder.h>
#include <utils/String16.h>
#include <utils/StrongPointer.h>

#include <vector>

namespace android {

class IServiceManager : public virtual RefBase {
  public:
    enum {
        DUMP_FLAG_PRIORITY_CRITICAL = 1 << 0,
        DUMP_FLAG_PRIORITY_HIGH = 1 << 1,
        DUMP_FLAG_PRIORITY_NORMAL = 1 << 2,
        DUMP_FLAG_PRIORITY_DEFAULT = 1 << 3,
    };

    virtual sp<IBinder> getService(const String16 &name) const = 0;
    virtual sp<IBinder> checkService(const String16 &name) const = 0;
    virtual status_t addService(const String16 &name, const sp<IBinder> &service,
                                bool allowIsolated = false,
                                int dumpsysFlags = DUMP_FLAG_PRIORITY_DEFAULT) = 0;
    virtual std::vector<String16> listServices(int dumpsysFlags = 0) = 0;

  protected:
    IServiceManager() = default;
    ~IServiceManager() override = default;
};

sp<IServiceManager> defaultServiceManager();

// Host only: removes a registration, so that each test starts from an empty
// registry. Returns NAME_NOT_FOUND when nothing was registered under name.
status_t hostRemoveService(const String16 &name);

}  // namespace android
