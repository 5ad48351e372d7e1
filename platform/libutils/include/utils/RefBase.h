// Host stand-in: intrusive strong reference counting.
#pragma once

#include <atomic>
#include <cstdint>

#include <utils/StrongPointer.h>

namespace android {

class RefBase {
  public:
    void incStrong(const void *id) const;
    void decStrong(const void *id) const;
    int32_t getStrongCount() const;

  protected:
    RefBase();
    virtual ~RefBase();
    // Called once, before the first strong reference is released.
    virtual void onFirstRef();
    // Called when the last strong reference goes away, before deletion.
    virtual void onLastStrongRef(const void *id);

  private:
    RefBase(const RefBase &) = delete;
    RefBase &operator=(const RefBase &) = delete;
    mutable std::atomic<int32_t> mStrong;
};

// A non-virtual counted base for simple value holders.
template <class T>
class LightRefBase {
  public:
    void incStrong(const void *) const { mCount.fetch_add(1, std::memory_order_relaxed); }
    void decStrong(const void *) const {
        if (mCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete static_cast<const T *>(this);
    }
    int32_t getStrongCount() const { return mCount.load(std::memory_order_relaxed); }

  protected:
    LightRefBase() : mCount(0) {}
    ~LightRefBase() = default;

  private:
    mutable std::atomic<int32_t> mCount;
};

}  // namespace android
