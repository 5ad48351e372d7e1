// The simulated phone's state-of-health service: a local binder object that
// stands in for kv::kSohServiceName, for chargerctl --soh-service, the tests,
// the benchmarks and the fuzzers alike. Where its answers come from is its
// source:
//
// kValuesFile: one text file of a device root (kSohValuesFile below it),
// which it answers from and records writes into. The file holds one
// "scene=value" line per scene. The key is the text before the first '=',
// compared exactly and case-sensitively; the value is the rest of the line,
// nothing trimmed. Blank lines, lines that begin with '#' and lines without
// '=' are no entries; the first line of a key wins. A missing file holds no
// entries; a file larger than kMaxValuesFileSize cannot be read.
// Transactions (no interface token is expected, any flags are accepted):
//   read   request: String8 scene. Reply: String8 value, empty for a scene
//          that has no entry. A file that exists but cannot be read fails
//          the transaction.
//   write  request: String8 scene, String8 value. Sets the scene's first
//          line to "scene=value" (appended when there is none; later lines
//          of the key are dropped), every other line kept as it is. The
//          file is replaced atomically: a temporary file in the same
//          folder, flushed, then renamed over it. A scene that is empty or
//          holds '=', a newline or a zero byte, and a value that holds a
//          newline or a zero byte, are refused (BAD_VALUE) and nothing is
//          written. Writers in other processes take turns on the folder.
//   Any other code answers UNKNOWN_TRANSACTION; a request without its
//   strings, or a read without a reply parcel, answers BAD_VALUE.
//
// kScripted: what the caller sets, for every transaction whatever its code:
// the status, and the reply text (none: the reply parcel stays empty). A
// test or a fuzz input makes the service answer as it needs.
//
// Either source keeps the transactions it receives when keepCalls is set
// (a scripted service starts with it set, a file-backed one without).
#pragma once

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <utils/Errors.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/world/device_root.h"

namespace sim_world {

// The most of the values file (kSohValuesFile below a device root) that is read.
inline constexpr size_t kMaxValuesFileSize = 64 * 1024;

class SohService : public android::BBinder {
  public:
    enum class Source : uint8_t { kValuesFile, kScripted };

    struct Call {
        uint32_t code;
        uint32_t flags;
        std::vector<uint8_t> request;           // the request parcel's bytes
        std::vector<android::String8> strings;  // the strings read from it, in order
    };

    // Answers from, and records into, the values file at valuesPath.
    static android::sp<SohService> OverValuesFile(std::string valuesPath);
    // Answers as status and reply say; destroyed, when given, counts the
    // destructions of the object.
    static android::sp<SohService> Scripted(int *destroyed = nullptr);

    Source source() const { return mSource; }
    const std::string &valuesPath() const { return mPath; }

    // The scripted answer to every transaction.
    android::status_t status = android::OK;
    std::optional<std::string> reply;  // nullopt: the reply parcel stays empty

    bool keepCalls;
    std::vector<Call> calls;

  protected:
    SohService(Source source, std::string valuesPath, int *destroyed);
    ~SohService() override;
    android::status_t onTransact(uint32_t code, const android::Parcel &data, android::Parcel *reply,
                                 uint32_t flags) override;

  private:
    friend class android::sp<SohService>;

    android::status_t ReadValue(const android::Parcel &data, android::Parcel *out) const;
    android::status_t WriteValue(const android::Parcel &data) const;

    Source mSource;
    std::string mPath;
    int *mDestroyed;
};

// Registers service under kv::kSohServiceName with the process's service
// manager; returns the manager's status.
android::status_t RegisterSohService(const android::sp<SohService> &service);

// The bytes of a parcel, as SohService::Call::request holds them.
std::vector<uint8_t> ParcelBytes(const android::Parcel &p);

}  // namespace sim_world
