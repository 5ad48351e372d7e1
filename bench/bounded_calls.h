// The bounded functions and their C library counterparts as volatile
// function pointers, so that a benchmark's call can be neither inlined nor
// folded into a builtin: each one is an indirect call doing the real work.
#pragma once

#include <cstdio>
#include <cstring>

#include "charger_bounded.h"

namespace bench_calls {

using Bounded = int (*)(char *, size_t, size_t, const char *, ...);
using Library = int (*)(char *, size_t, const char *, ...);
using BoundedScan = int (*)(const char *, const char *, ...);
using LibraryScan = int (*)(const char *, const char *, ...);
using BoundedCopy = int (*)(void *, size_t, const void *, size_t);
using BoundedFill = int (*)(void *, size_t, int, size_t);
using LibCopy = void *(*)(void *, const void *, size_t);
using LibFill = void *(*)(void *, int, size_t);

inline Bounded volatile gSnprintfS = snprintf_s;
inline Library volatile gSnprintf = std::snprintf;
inline BoundedScan volatile gSscanfS = sscanf_s;
inline LibraryScan volatile gSscanf = std::sscanf;
inline LibCopy volatile gMemcpy = std::memcpy;
inline LibFill volatile gMemset = std::memset;
inline BoundedCopy volatile gMemcpyS = memcpy_s;
inline BoundedCopy volatile gMemcpyOptAsm = memcpy_sOptAsm;
inline BoundedCopy volatile gMemcpyOptTc = memcpy_sOptTc;
inline BoundedFill volatile gMemsetS = memset_s;
inline BoundedFill volatile gMemsetOptAsm = memset_sOptAsm;
inline BoundedFill volatile gMemsetOptTc = memset_sOptTc;

}  // namespace bench_calls
