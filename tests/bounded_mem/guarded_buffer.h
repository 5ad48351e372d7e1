// A destination with guard bytes on both sides, for checking that a bounded
// function writes nothing outside the part it was allowed to touch.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace bounded_test {

inline constexpr unsigned char kFill = 0xEE;  // no function under test stores this byte

template <size_t N>
struct GuardedBuffer {
    static constexpr size_t kGuard = 16;
    static constexpr size_t kSize = N;
    alignas(16) unsigned char raw[kGuard + N + kGuard];

    GuardedBuffer() { std::memset(raw, kFill, sizeof raw); }
    unsigned char *Bytes() { return raw + kGuard; }
    char *Chars() { return reinterpret_cast<char *>(raw + kGuard); }

    // Index (relative to Bytes(), guards included) of the first byte outside
    // [from, to) that no longer holds kFill; npos when there is none.
    ptrdiff_t FirstChangedOutside(size_t from, size_t to) const {
        for (size_t i = 0; i < sizeof raw; ++i) {
            size_t rel = i - kGuard;
            bool inside = i >= kGuard && rel >= from && rel < to;
            if (!inside && raw[i] != kFill) return static_cast<ptrdiff_t>(i) - kGuard;
        }
        return kUnchanged;
    }
    static constexpr ptrdiff_t kUnchanged = PTRDIFF_MAX;
};

}  // namespace bounded_test
