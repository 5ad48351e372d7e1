// Host stand-in: the binder object interface.
#pragma once

#include <cstdint>

#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String16.h>

namespace android {

class Parcel;
class BBinder;

class IBinder : public virtual RefBase {
  public:
    enum {
        FIRST_CALL_TRANSACTION = 0x00000001,
        LAST_CALL_TRANSACTION = 0x00ffffff,
        FLAG_ONEWAY = 0x00000001,
    };

    // Sends one transaction; returns its status (0 on success).
    virtual status_t transact(uint32_t code, const Parcel &data, Parcel *reply,
                              uint32_t flags = 0) = 0;
    virtual bool isBinderAlive() const { return true; }
    virtual BBinder *localBinder() { return nullptr; }

  protected:
    IBinder() = default;
    ~IBinder() override = default;
};

}  // namespace android
