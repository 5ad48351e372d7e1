// A state-of-health service for tests: a local binder object that records
// every transaction it receives and answers with the status and reply text
// the test sets. Register it under "soh.service" to stand in for the service.
#pragma once

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <utils/Errors.h>
#include <utils/String8.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace charger_test {

class FakeSohService : public android::BBinder {
  public:
    struct Call {
        uint32_t code;
        uint32_t flags;
        std::vector<uint8_t> request;           // the request parcel's bytes
        std::vector<android::String8> strings;  // the strings read from it, in order
    };

    // destroyed, when given, counts the destructions of this object.
    explicit FakeSohService(int *destroyed = nullptr) : destroyed_(destroyed) {}

    android::status_t status = android::OK;  // the answer to every transaction
    std::optional<std::string> reply;        // nullopt: the reply parcel stays empty
    std::vector<Call> calls;

  protected:
    ~FakeSohService() override;
    android::status_t onTransact(uint32_t code, const android::Parcel &data, android::Parcel *out,
                                 uint32_t flags) override;

  private:
    int *destroyed_;
};

// The bytes of a parcel, as FakeSohService::Call::request holds them.
std::vector<uint8_t> ParcelBytes(const android::Parcel &p);

}  // namespace charger_test
