// Internal steps shared by the bounded copy and fill entries: the export
// marker, the range tests and the inline small-block moves and fills.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "charger_bounded.h"

// The small-block steps must land inside the entry that uses them.
#define SEC_INLINE inline __attribute__((always_inline))
// The entries whose cost is a few nanoseconds start on a cache line of their
// own: where the linker happens to place them otherwise moved the small-copy
// rows of the paired benchmark by a quarter.
#define SEC_HOT_ENTRY __attribute__((aligned(64)))

extern "C" {
// Result of memcpy_s and its Opt entries for a call their copy path refuses;
// zeroes the whole destination wherever the code carries the reset mark.
__attribute__((cold)) int SecMemcpyError(void *dest, size_t destSize, const void *src,
                                         size_t count);
}

namespace sec {

inline constexpr size_t kMaxSize = CHARGER_BOUNDED_MAX;
// The Opt entries keep copies and fills up to this size inline.
inline constexpr size_t kOptInline = 64;

inline uintptr_t Addr(const void *p) { return reinterpret_cast<uintptr_t>(p); }

// True when [a, a + count) and [b, b + count) share no byte (count > 0):
// whichever block lies lower ends at or before the other's start. The
// difference the other way round wraps around and is never below count.
inline bool BlocksApart(const void *a, const void *b, size_t count) {
    uintptr_t x = Addr(a);
    uintptr_t y = Addr(b);
    return x - y >= count && y - x >= count;
}

// Copy of 1 to kSmallBlock bytes between disjoint blocks of any alignment, by
// 16-byte moves from both ends (they may overlap in the middle; the blocks
// themselves do not). memcpy_s uses it to spare the call into the platform.
inline constexpr size_t kSmallBlock = 128;

SEC_INLINE void Move16(unsigned char *d, const unsigned char *s, size_t at) {
    __builtin_memcpy(d + at, s + at, 16);
}

SEC_INLINE void CopySmallBlock(unsigned char *d, const unsigned char *s, size_t n) {
    if (n <= 16) {
        if (n >= 8) {
            __builtin_memcpy(d, s, 8);
            __builtin_memcpy(d + n - 8, s + n - 8, 8);
        } else if (n >= 4) {
            __builtin_memcpy(d, s, 4);
            __builtin_memcpy(d + n - 4, s + n - 4, 4);
        } else {
            // 1 to 3 bytes: first, middle and last, without telling them apart.
            const unsigned char first = s[0], middle = s[n / 2], last = s[n - 1];
            d[0] = first;
            d[n / 2] = middle;
            d[n - 1] = last;
        }
    } else if (n <= 32) {
        Move16(d, s, 0);
        Move16(d, s, n - 16);
    } else if (n <= 64) {
        Move16(d, s, 0);
        Move16(d, s, 16);
        Move16(d, s, n - 32);
        Move16(d, s, n - 16);
    } else {
        Move16(d, s, 0);
        Move16(d, s, 16);
        Move16(d, s, 32);
        Move16(d, s, 48);
        Move16(d, s, n - 64);
        Move16(d, s, n - 48);
        Move16(d, s, n - 32);
        Move16(d, s, n - 16);
    }
}

// The same for a fill of 1 to kSmallBlock bytes with one byte value.
SEC_INLINE void FillSmallBlock(unsigned char *d, unsigned char byte, size_t n) {
    if (n <= 16) {
        if (n >= 8) {
            __builtin_memset(d, byte, 8);
            __builtin_memset(d + n - 8, byte, 8);
        } else if (n >= 4) {
            __builtin_memset(d, byte, 4);
            __builtin_memset(d + n - 4, byte, 4);
        } else if (n >= 2) {
            __builtin_memset(d, byte, 2);
            __builtin_memset(d + n - 2, byte, 2);
        } else if (n == 1) {
            d[0] = byte;
        }
    } else if (n <= 32) {
        __builtin_memset(d, byte, 16);
        __builtin_memset(d + n - 16, byte, 16);
    } else if (n <= 64) {
        __builtin_memset(d, byte, 32);
        __builtin_memset(d + n - 32, byte, 32);
    } else {
        __builtin_memset(d, byte, 64);
        __builtin_memset(d + n - 64, byte, 64);
    }
}

}  // namespace sec
