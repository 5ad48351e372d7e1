// Host stand-in: the platform's UTF-16 string.
#pragma once

#include <cstddef>
#include <string>

namespace android {

class String8;

class String16 {
  public:
    String16() = default;
    // Converts UTF-8 text; invalid bytes become U+FFFD.
    String16(const char *utf8);
    explicit String16(const String8 &s);
    // Takes len UTF-16 units unchanged, embedded NULs and unpaired surrogates included; s must
    // point to at least that many.
    String16(const char16_t *s, size_t len) : mData(s, len) {}

    const char16_t *c_str() const { return mData.c_str(); }
    const char16_t *string() const { return mData.c_str(); }
    // Counts UTF-16 units, so a code point above U+FFFF counts as two.
    size_t size() const { return mData.size(); }
    bool empty() const { return mData.empty(); }

    bool operator==(const String16 &o) const { return mData == o.mData; }
    bool operator!=(const String16 &o) const { return mData != o.mData; }
    // Orders by unit value, which puts surrogate pairs before U+E000.
    bool operator<(const String16 &o) const { return mData < o.mData; }

  private:
    std::u16string mData;
};

}  // namespace android
