// Host stand-in: a local binder object. Transactions reach onTransact
// synchronously on the caller's thread.
#pragma once

#include <binder/IBinder.h>
#include <binder/Parcel.h>

namespace android {

class BBinder : public IBinder {
  public:
    BBinder() = default;

    status_t transact(uint32_t code, const Parcel &data, Parcel *reply, uint32_t flags = 0) final;
    BBinder *localBinder() override { return this; }

  protected:
    ~BBinder() override = default;
    // Handles one transaction; the default knows no codes.
    virtual status_t onTransact(uint32_t code, const Parcel &data, Parcel *reply,
                                uint32_t flags = 0);
};

}  // namespace android
