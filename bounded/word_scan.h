// Word-at-a-time searches of short text for the format engines: eight bytes
// per step instead of one. Every word is read whole from an 8-byte aligned
// address that holds at least one byte of the text, so a read never reaches
// into another page or another 16-byte memory-tag granule than a byte the
// text owns; it may read the neighbours of the text's last byte inside that
// word, which is why the address and thread checkers are told to let it be.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace sec_scan {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
inline constexpr bool kWordScan = true;
#else
inline constexpr bool kWordScan = false;  // the byte order the masks assume
#endif

inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kHighs = kOnes * 0x80;

__attribute__((no_sanitize("address", "thread"))) inline uint64_t AlignedWord(const char *word) {
    uint64_t w;
    __builtin_memcpy(&w, __builtin_assume_aligned(word, 8), 8);
    return w;
}

// The high bit of every zero byte of w, and possibly of bytes above the
// lowest one (a borrow): the lowest set bit is always exact.
inline uint64_t ZeroBytes(uint64_t w) { return (w - kOnes) & ~w & kHighs; }

// Bytes from s to its first '\0' or, with Stop non-zero, its first Stop,
// searching at most limitWords words; SIZE_MAX when none lies in them.
template <char Stop>
__attribute__((always_inline)) inline size_t SpanWords(const char *s, int limitWords) {
    uintptr_t at = reinterpret_cast<uintptr_t>(s);
    const char *word = reinterpret_cast<const char *>(at & ~uintptr_t{7});
    unsigned skip = static_cast<unsigned>(at & 7) * 8;
    // The bytes before s become 0xFF, which matches neither '\0' nor Stop.
    uint64_t w = AlignedWord(word) | ((uint64_t{1} << skip) - 1);
    for (int i = 0;;) {
        uint64_t m = ZeroBytes(w);
        if constexpr (Stop != '\0') m |= ZeroBytes(w ^ (kOnes * static_cast<unsigned char>(Stop)));
        if (m != 0) return static_cast<size_t>(word + (__builtin_ctzll(m) >> 3) - s);
        if (++i == limitWords) return SIZE_MAX;
        word += 8;
        w = AlignedWord(word);
    }
}

// Copies n bytes (n small) between blocks that do not overlap, by two moves
// from the ends.
__attribute__((always_inline)) inline void MoveShort(char *d, const char *s, size_t n) {
    if (n >= 8) {
        uint64_t a, b;
        __builtin_memcpy(&a, s, 8);
        __builtin_memcpy(&b, s + n - 8, 8);
        __builtin_memcpy(d, &a, 8);
        __builtin_memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        __builtin_memcpy(&a, s, 4);
        __builtin_memcpy(&b, s + n - 4, 4);
        __builtin_memcpy(d, &a, 4);
        __builtin_memcpy(d + n - 4, &b, 4);
    } else if (n >= 2) {
        uint16_t a, b;
        __builtin_memcpy(&a, s, 2);
        __builtin_memcpy(&b, s + n - 2, 2);
        __builtin_memcpy(d, &a, 2);
        __builtin_memcpy(d + n - 2, &b, 2);
    } else if (n == 1) {
        *d = *s;
    }
}

}  // namespace sec_scan
