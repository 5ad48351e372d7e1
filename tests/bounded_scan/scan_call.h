// Calls sscanf_s with an argument list assembled at run time: every
// destination is a pointer, followed by its size (an unsigned int) when it
// is a %s, %c or %[ destination. Each call is made with exactly the argument
// types the scanner reads.
#pragma once

#include <stdio.h>

#include "charger_bounded.h"

namespace scan_call {

struct Dest {
    void *pointer;
    bool sized;     // a size argument follows the pointer
    unsigned size;  // in elements
};

inline constexpr int kMaxDests = 8;

// Calls f with the pointers (and sizes) of the first n destinations.
template <int Left, typename F, typename... A>
int Apply(F &f, const Dest *d, int n, A... args) {
    if constexpr (Left == 0) {
        return f(args...);
    } else {
        if (n == 0) return f(args...);
        if (d->sized) return Apply<Left - 1>(f, d + 1, n - 1, args..., d->pointer, d->size);
        return Apply<Left - 1>(f, d + 1, n - 1, args..., d->pointer);
    }
}

// sscanf_s over the first n (at most kMaxDests) destinations.
inline int CallBounded(const char *buffer, const char *format, const Dest *d, int n) {
    auto call = [&](auto... args) { return sscanf_s(buffer, format, args...); };
    return Apply<kMaxDests>(call, d, n);
}

// The C library's sscanf over the same destinations (sizes are not passed).
inline int CallLibc(const char *buffer, const char *format, const Dest *d, int n) {
    void *p[kMaxDests] = {};
    for (int i = 0; i < n && i < kMaxDests; ++i) p[i] = d[i].pointer;
    return sscanf(buffer, format, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

}  // namespace scan_call
