/*
 * Records each transaction's code, flags, raw bytes and strings in calls, then answers with the
 * status and reply the test has set.
 */
#include "support/fake_soh_service.h"

#include <utility>

namespace charger_test {

std::vector<uint8_t> ParcelBytes(const android::Parcel &p) {
    return {p.data(), p.data() + p.dataSize()};
}

FakeSohService::~FakeSohService() {
    if (destroyed_ != nullptr) ++*destroyed_;
}

android::status_t FakeSohService::onTransact(uint32_t code, const android::Parcel &data,
                                             android::Parcel *out, uint32_t flags) {
    Call call{code, flags, ParcelBytes(data), {}};
    // Reads until the first failure, which is how the end of the strings shows.
    android::String8 s;
    while (data.readString8(&s) == android::OK) call.strings.push_back(s);
    calls.push_back(std::move(call));
    // The explicit length lets a reply contain zero bytes.
    if (reply && out != nullptr) out->writeString8(android::String8(reply->data(), reply->size()));
    return status;
}

}  // namespace charger_test
