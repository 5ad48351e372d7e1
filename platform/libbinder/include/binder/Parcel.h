// Host stand-in: a flat, 4-byte aligned parcel with the platform's encoding of
// 32-bit integers and strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <utils/Errors.h>
#include <utils/String16.h>
#include <utils/String8.h>

namespace android {

class Parcel {
  public:
    Parcel() = default;

    const uint8_t *data() const { return mData.data(); }
    size_t dataSize() const { return mData.size(); }
    size_t dataAvail() const { return mData.size() - mPos; }
    size_t dataPosition() const { return mPos; }
    void setDataPosition(size_t pos) const { mPos = pos <= mData.size() ? pos : mData.size(); }
    status_t setData(const uint8_t *buffer, size_t len);
    void freeData();

    status_t writeInt32(int32_t value);
    // int32 byte length, the bytes, a zero byte, padding to 4 bytes.
    status_t writeString8(const String8 &str);
    status_t writeCString(const char *str);
    // int32 length in UTF-16 units, the units, a zero unit, padding to 4 bytes.
    status_t writeString16(const String16 &str);
    status_t writeInterfaceToken(const String16 &interface);

    status_t readInt32(int32_t *out) const;
    int32_t readInt32() const;
    status_t readString8(String8 *out) const;
    String8 readString8() const;
    status_t readString16(String16 *out) const;
    String16 readString16() const;
    // Checks and consumes an interface token written by writeInterfaceToken.
    bool enforceInterface(const String16 &interface) const;

  private:
    status_t writeBytes(const void *p, size_t n);
    const uint8_t *readInplace(size_t n) const;

    std::vector<uint8_t> mData;
    mutable size_t mPos = 0;
};

}  // namespace android
