/*
 * Encodes integers and strings into one growing byte vector and decodes them in the same order.
 * Writers go through writeBytes and readers through readInplace, which share the single position
 * mPos, so a parcel just written must be rewound before it is read. Both advance by multiples of
 * four, which keeps fields written from position 0 aligned.
 */
#include <binder/Parcel.h>

#include <cstring>

namespace android {

namespace {
// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8. The three largest size_t values wrap
// to 0, which readInplace checks for.
constexpr size_t Pad4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }
}  // namespace

status_t Parcel::setData(const uint8_t *buffer, size_t len) {
    if (buffer == nullptr && len != 0) return BAD_VALUE;
    mData.assign(buffer, buffer + len);
    mPos = 0;
    return OK;
}

void Parcel::freeData() {
    mData.clear();
    mPos = 0;
}

// Overwrites from the current position and grows the vector only when needed, so data beyond the
// write survives. Five bytes at position 4 fill 4 to 8, zeros fill 9 to 11, and the position
// becomes 12.
status_t Parcel::writeBytes(const void *p, size_t n) {
    size_t padded = Pad4(n);
    size_t end = mPos + padded;
    if (end > mData.size()) mData.resize(end);
    if (n) memcpy(mData.data() + mPos, p, n);
    memset(mData.data() + mPos + n, 0, padded - n);
    mPos = end;
    return OK;
}

const uint8_t *Parcel::readInplace(size_t n) const {
    size_t padded = Pad4(n);
    // The first test catches a length whose padding wrapped; a failed read leaves the position
    // alone.
    if (padded < n || mPos + padded > mData.size()) return nullptr;
    const uint8_t *p = mData.data() + mPos;
    mPos += padded;
    return p;
}

status_t Parcel::writeInt32(int32_t value) { return writeBytes(&value, sizeof(value)); }

status_t Parcel::writeString8(const String8 &str) {
    if (str.size() > INT32_MAX - 1) return BAD_VALUE;
    // "abc" takes 8 bytes in all but "abcd" 12, because the terminator starts another group of
    // four.
    writeInt32(static_cast<int32_t>(str.size()));
    // The bytes and their terminator, padded as one block.
    std::vector<uint8_t> block(str.size() + 1, 0);
    memcpy(block.data(), str.c_str(), str.size());
    return writeBytes(block.data(), block.size());
}

status_t Parcel::writeCString(const char *str) {
    if (str == nullptr) return BAD_VALUE;
    return writeBytes(str, strlen(str) + 1);
}

status_t Parcel::writeString16(const String16 &str) {
    if (str.size() > (INT32_MAX / 2) - 1) return BAD_VALUE;
    writeInt32(static_cast<int32_t>(str.size()));
    std::vector<char16_t> block(str.size() + 1, 0);
    memcpy(block.data(), str.c_str(), str.size() * sizeof(char16_t));
    return writeBytes(block.data(), block.size() * sizeof(char16_t));
}

status_t Parcel::writeInterfaceToken(const String16 &interface) {
    writeInt32(0);  // strict-mode policy
    return writeString16(interface);
}

status_t Parcel::readInt32(int32_t *out) const {
    const uint8_t *p = readInplace(sizeof(int32_t));
    if (p == nullptr) return NOT_ENOUGH_DATA;
    memcpy(out, p, sizeof(int32_t));
    return OK;
}

int32_t Parcel::readInt32() const {
    int32_t v = 0;
    readInt32(&v);
    return v;
}

// A bad length or terminator rewinds to the length field, whereas a negative length stays
// consumed.
status_t Parcel::readString8(String8 *out) const {
    size_t start = mPos;
    int32_t len;
    if (readInt32(&len) != OK) return NOT_ENOUGH_DATA;
    if (len < 0) {  // a null string
        *out = String8();
        return UNEXPECTED_NULL;
    }
    const uint8_t *p = readInplace(static_cast<size_t>(len) + 1);
    if (p == nullptr || p[len] != 0) {
        mPos = start;
        return BAD_VALUE;
    }
    *out = String8(reinterpret_cast<const char *>(p), static_cast<size_t>(len));
    return OK;
}

String8 Parcel::readString8() const {
    String8 s;
    readString8(&s);
    return s;
}

status_t Parcel::readString16(String16 *out) const {
    size_t start = mPos;
    int32_t len;
    if (readInt32(&len) != OK) return NOT_ENOUGH_DATA;
    if (len < 0) {
        *out = String16();
        return UNEXPECTED_NULL;
    }
    size_t bytes = (static_cast<size_t>(len) + 1) * sizeof(char16_t);
    const uint8_t *p = readInplace(bytes);
    if (p == nullptr) {
        mPos = start;
        return BAD_VALUE;
    }
    std::vector<char16_t> units(static_cast<size_t>(len) + 1);
    memcpy(units.data(), p, bytes);
    if (units[len] != 0) {
        mPos = start;
        return BAD_VALUE;
    }
    *out = String16(units.data(), static_cast<size_t>(len));
    return OK;
}

String16 Parcel::readString16() const {
    String16 s;
    readString16(&s);
    return s;
}

// The policy word is read but not compared. On a match the position stays after the token, ready
// for the arguments; otherwise it returns to where it was.
bool Parcel::enforceInterface(const String16 &interface) const {
    size_t start = mPos;
    int32_t policy;
    String16 name;
    if (readInt32(&policy) == OK && readString16(&name) == OK && name == interface) return true;
    mPos = start;
    return false;
}

}  // namespace android
