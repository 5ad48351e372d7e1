/*
 * Rewinds the request before onTransact reads it and the reply before the caller does, so neither
 * side has to reset positions.
 */
#include <binder/Binder.h>

namespace android {

status_t BBinder::transact(uint32_t code, const Parcel &data, Parcel *reply, uint32_t flags) {
    data.setDataPosition(0);
    status_t err = onTransact(code, data, reply, flags);
    if (reply != nullptr) reply->setDataPosition(0);
    return err;
}

status_t BBinder::onTransact(uint32_t, const Parcel &, Parcel *, uint32_t) {
    return UNKNOWN_TRANSACTION;
}

}  // namespace android
