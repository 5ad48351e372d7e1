// Host stand-in: the platform's 8-bit string.
#pragma once

#include <cstddef>
#include <string>

namespace android {

class String16;

class String8 {
  public:
    String8() = default;
    // Bytes are kept unchecked; malformed UTF-8 is replaced only on conversion to String16.
    String8(const char *s) : mData(s ? s : "") {}
    // A null s gives an empty string whatever len is; otherwise exactly len bytes are copied,
    // embedded NULs included.
    String8(const char *s, size_t len) : mData(s ? std::string(s, len) : std::string()) {}
    explicit String8(const String16 &s);

    const char *c_str() const { return mData.c_str(); }
    const char *string() const { return mData.c_str(); }
    // Counts bytes, as length() and bytes() do: a two-byte UTF-8 character adds 2.
    size_t size() const { return mData.size(); }
    size_t length() const { return mData.size(); }
    size_t bytes() const { return mData.size(); }
    bool empty() const { return mData.empty(); }
    bool isEmpty() const { return mData.empty(); }

    bool operator==(const String8 &o) const { return mData == o.mData; }
    bool operator!=(const String8 &o) const { return mData != o.mData; }
    bool operator<(const String8 &o) const { return mData < o.mData; }

  private:
    std::string mData;
};

}  // namespace android
