// The state-of-health service of the simulated phone: a local binder object
// that answers from, and records into, one text file of the device root.
//
// The values file holds one "scene=value" line per scene. The key is the text
// before the first '=', compared exactly and case-sensitively; the value is the
// rest of the line, nothing trimmed. Blank lines, lines that begin with '#' and
// lines without '=' are no entries; the first line of a key wins. A missing
// file holds no entries; a file larger than kMaxValuesFileSize cannot be read.
//
// Transactions (no interface token is expected, any flags are accepted):
//   1 (read)   request: String8 scene. Reply: String8 value, empty for a scene
//              that has no entry. A file that exists but cannot be read fails
//              the transaction.
//   2 (write)  request: String8 scene, String8 value. Sets the scene's first
//              line to "scene=value" (appended when there is none; later lines
//              of the key are dropped), every other line kept as it is. The
//              file is replaced atomically: a temporary file in the same
//              folder, flushed, then renamed over it. A scene that is empty
//              or holds '=', a newline or a zero byte, and a value that holds
//              a newline or a zero byte, are refused (BAD_VALUE) and nothing
//              is written.
// Any other code answers UNKNOWN_TRANSACTION; a request without its strings,
// or a read without a reply parcel, answers BAD_VALUE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <utils/Errors.h>

#include "catalog/sources.h"

namespace chargerctl {

// The values file, relative to the device root, and the most of it that is read.
inline constexpr char kSohValuesFile[] = "soh/values";
inline constexpr size_t kMaxValuesFileSize = 64 * 1024;

class SohFileService : public android::BBinder {
  public:
    static constexpr uint32_t kReadTransaction = kv::kSohReadTransaction;
    static constexpr uint32_t kWriteTransaction = kv::kSohWriteTransaction;

    explicit SohFileService(std::string valuesPath) : mPath(std::move(valuesPath)) {}

    const std::string &valuesPath() const { return mPath; }

  protected:
    android::status_t onTransact(uint32_t code, const android::Parcel &data, android::Parcel *reply,
                                 uint32_t flags) override;

  private:
    android::status_t Read(const android::Parcel &data, android::Parcel *reply) const;
    android::status_t Write(const android::Parcel &data) const;

    std::string mPath;
};

// Registers a SohFileService over valuesPath under kv::kSohServiceName with the
// process's service manager; returns the manager's status.
android::status_t RegisterSohFileService(const std::string &valuesPath);

}  // namespace chargerctl
