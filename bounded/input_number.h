// The conversions of the formatted input engine: digits into 64-bit
// accumulators with their overflow note, the clamping of a finished value to
// its destination, the stores of integer and floating values, and the growing
// floating text. The directive driver and the source layer are in
// input_engine.cpp; the digit steps are inline here because every integer
// field of a run goes through them.
#pragma once

#include <stdint.h>
#include <string.h>

#include "bounded/input_engine.h"

// Everything a run does is inlined into the run itself, so that for a string
// source the source and the directive stay in registers.
#define SEC_INLINE inline __attribute__((always_inline))

namespace sec_input {

// Digit value of every character, indexed by ch + 1 so that -1 lands in
// slot 0; 255 marks no digit.
struct DigitTable {
    unsigned char value[257];
};

constexpr DigitTable MakeDigitTable() {
    DigitTable t{};
    for (int c = -1; c < 256; ++c) t.value[c + 1] = 255;
    for (int c = '0'; c <= '9'; ++c) t.value[c + 1] = static_cast<unsigned char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t.value[c + 1] = static_cast<unsigned char>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) t.value[c + 1] = static_cast<unsigned char>(c - 'A' + 10);
    return t;
}

constexpr DigitTable kDigit = MakeDigitTable();

inline unsigned DigitOf(int ch) { return kDigit.value[ch + 1]; }

constexpr uint64_t kAllOnes = ~0ULL;
constexpr uint64_t kMin64 = 1ULL << 63;  // -2^63 as stored
constexpr uint64_t kMax64 = kMin64 - 1;  // 2^63 - 1
constexpr uint64_t kNoLimit = ~0ULL;

// Overflow clamping: the result is onOverflow when the digits overflowed,
// aboveLimit when the value exceeds limit, else the (negated) value.
struct Clamp {
    uint64_t onOverflow;
    uint64_t limit;
    uint64_t aboveLimit;
};

// Destinations that clamp alike: 64-bit ones, int, and short or char.
enum : int { kClamp64, kClampInt, kClampShortOrChar, kClampGroups };

// [destination group][negative][signed].
constexpr Clamp kClamp[kClampGroups][2][2] = {
    {{{kAllOnes, kNoLimit, 0}, {kMax64, kMax64, kMax64}},
     {{kAllOnes, kNoLimit, 0}, {kMin64, kMin64, kMin64}}},
    {{{kAllOnes, kNoLimit, 0}, {kAllOnes, kMax64, kAllOnes}},
     {{kAllOnes, 1ULL << 32, kAllOnes}, {0, kMin64, 0}}},
    {{{kAllOnes, kNoLimit, 0}, {kAllOnes, kMax64, kMax64}},
     {{kAllOnes, kNoLimit, 0}, {0, kMin64, kMin64}}},
};

inline uint64_t ClampValue(int group, int writtenLetter, int negative, int overflow, uint64_t v) {
    const int isSigned = writtenLetter == 'd' || writtenLetter == 'i';
    const Clamp &c = kClamp[group][negative != 0][isSigned];
    if (overflow) return c.onOverflow;
    if (v > c.limit) return c.aboveLimit;
    return negative ? 0 - v : v;
}

SEC_INLINE void AddHex(uint64_t *v, int *overflow, unsigned digit) {
    if (*v >= (1ULL << 60)) *overflow = 1;
    *v = *v * 16 + digit;
}

SEC_INLINE void AddOctal(uint64_t *v, int *overflow, unsigned digit) {
    if (*v >= (1ULL << 61)) *overflow = 1;
    *v = *v * 8 + digit;
}

constexpr uint64_t kDecimalLimit = 0x1999999999999999ULL;  // largest value that survives * 10

SEC_INLINE void AddDecimal(uint64_t *v, int *overflow, unsigned digit) {
    if (*v > kDecimalLimit) *overflow = 1;
    *v *= 10;
    if (*v == kAllOnes - 5 && digit >= 6) *overflow = 1;
    *v += digit;
}

SEC_INLINE void Finish(ScanDirective *conv) {
    if (conv->is64) {
        conv->value64 = ClampValue(kClamp64, conv->writtenLetter, conv->negative, conv->overflow,
                                   conv->value64);
    } else {
        conv->value = ClampValue(conv->sizeClass >= kScanSizeInt ? kClampInt : kClampShortOrChar,
                                 conv->writtenLetter, conv->negative, conv->overflow, conv->value);
    }
}

// Adds one digit in the accumulation of the given base.
SEC_INLINE void AddDigit(unsigned base, uint64_t *v, int *overflow, unsigned digit) {
    if (base == 10) {
        AddDecimal(v, overflow, digit);
    } else if (base == 16) {
        AddHex(v, overflow, digit);
    } else {
        AddOctal(v, overflow, digit);
    }
}

// Stores v into an integer destination of the directive's size.
SEC_INLINE void StoreInteger(void *dest, int sizeClass, int is64, uint64_t v) {
    if (is64 || sizeClass >= kScanSizeLong) {
        memcpy(dest, &v, sizeof v);
    } else if (sizeClass == kScanSizeInt) {
        uint32_t x = static_cast<uint32_t>(v);
        memcpy(dest, &x, sizeof x);
    } else if (sizeClass == kScanSizeShort) {
        uint16_t x = static_cast<uint16_t>(v);
        memcpy(dest, &x, sizeof x);
    } else {
        *static_cast<unsigned char *>(dest) = static_cast<unsigned char>(v);
    }
}

// Converts a finished floating text and stores it into a float, double or
// long double destination by the directive's size.
void StoreFloat(void *dest, int sizeClass, const char *text);

// Wipes the floating text a run used and frees what it allocated; false when
// a wipe failed.
bool WipeUsedFloatText(FloatText *ft);

inline bool WipeFloatText(FloatText *ft) {
    if (ft->text == nullptr) return true;  // no floating field ran: nothing was written
    return WipeUsedFloatText(ft);
}

}  // namespace sec_input
