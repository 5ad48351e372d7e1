// The state-of-health service's transactions (catalog/sources.h) in one place
// for both of their sides: the library's client and chargerctl's capture ask
// with SohAsk and SohTell, the stand-in services take the requests apart with
// SohTakeRead and SohTakeWrite.
#pragma once

#include <binder/IBinder.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <utils/String16.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include "catalog/sources.h"

namespace kv {

// The registered service, or null when the manager does not know it.
inline android::sp<android::IBinder> FindSohService() {
    android::sp<android::IServiceManager> manager = android::defaultServiceManager();
    if (manager == nullptr) return nullptr;
    return manager->getService(android::String16(kSohServiceName));
}

// Asks service for scene's text: the transaction's status, and on OK the
// reply's text in *answer.
inline android::status_t SohAsk(const android::sp<android::IBinder> &service, const char *scene,
                                android::String8 *answer) {
    android::Parcel request;
    android::Parcel reply;
    request.writeString8(android::String8(scene));
    const android::status_t status = service->transact(kSohReadTransaction, request, &reply, 0);
    if (status == android::OK) *answer = reply.readString8();
    return status;
}

// Hands scene and value to service: the transaction's status.
inline android::status_t SohTell(const android::sp<android::IBinder> &service, const char *scene,
                                 const char *value) {
    android::Parcel request;
    android::Parcel reply;
    request.writeString8(android::String8(scene));
    request.writeString8(android::String8(value));
    return service->transact(kSohWriteTransaction, request, &reply, 0);
}

// A read request's scene; false for a request without it.
inline bool SohTakeRead(const android::Parcel &request, android::String8 *scene) {
    return request.readString8(scene) == android::OK;
}

// A write request's scene and value; false for a request without them.
inline bool SohTakeWrite(const android::Parcel &request, android::String8 *scene,
                         android::String8 *value) {
    return request.readString8(scene) == android::OK && request.readString8(value) == android::OK;
}

}  // namespace kv
