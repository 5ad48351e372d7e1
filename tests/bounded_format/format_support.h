// Helpers of the formatter tests: a destination with guard bytes and
// variadic calls without format checking, so that tests may hand over
// formats the compiler would refuse.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstring>

#include "charger_bounded.h"

namespace format_test {

inline constexpr unsigned char kFill = 0xEE;  // no formatter under test stores this byte here

// A destination of N bytes between two guards, all filled with kFill.
template <size_t N>
struct Guarded {
    static constexpr size_t kGuard = 16;
    alignas(16) unsigned char raw[kGuard + N + kGuard];

    Guarded() { Reset(); }
    void Reset() { std::memset(raw, kFill, sizeof raw); }
    char *Dest() { return reinterpret_cast<char *>(raw + kGuard); }
    // True when no byte outside the first `extent` bytes of Dest() changed.
    bool UntouchedFrom(size_t extent) const {
        for (size_t i = 0; i < sizeof raw; ++i) {
            bool allowed = i >= kGuard && i - kGuard < extent;
            if (!allowed && raw[i] != kFill) return false;
        }
        return true;
    }
};

inline int Engine(char *dest, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = SecVsnprintfImpl(dest, size, format, args);
    va_end(args);
    return n;
}

inline int Snprintf(char *dest, size_t destSize, size_t count, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = vsnprintf_s(dest, destSize, count, format, args);
    va_end(args);
    return n;
}

}  // namespace format_test
