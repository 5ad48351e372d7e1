// snprintf_s beside the C library's snprintf on the calls the charger code
// makes: the same format and arguments into a 32- or 64-byte destination,
// count destSize - 1. Both sides are called through volatile function
// pointers and get the format through an opaque pointer, so neither call can
// be folded into a string copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>

#include "charger_bounded.h"

namespace {

using Bounded = int (*)(char *, size_t, size_t, const char *, ...);
using Library = int (*)(char *, size_t, const char *, ...);

Bounded volatile gOurs = snprintf_s;
Library volatile gBase = std::snprintf;

const char *Opaque(const char *p) {
    benchmark::DoNotOptimize(p);
    return p;
}

int gErrcode = 12;
int gInfo = -3;
int gNumber = 1500;
const char *gPath = "sc";
const char *gMode = "buck";

// Each case calls fmt(format, arguments...).
template <int Case, class Fmt>
int Call(Fmt fmt) {
    if constexpr (Case == 0) return fmt(Opaque("%d"), gNumber);
    if constexpr (Case == 1) return fmt(Opaque("%s"), gMode);
    if constexpr (Case == 2) return fmt(Opaque("hidl %s %d"), gPath, 1);
    if constexpr (Case == 3) return fmt(Opaque("%s %s %d"), gMode, gPath, gNumber);
    if constexpr (Case == 4)
        return fmt(Opaque("type=%s,errcode=%d,info=%d"), gMode, gErrcode, gInfo);
}

constexpr const char *kCaseNames[] = {"d", "s", "hidl_s_d", "s_s_d", "type_errcode_info"};

template <int Case, size_t Size>
void Ours(benchmark::State &state) {
    char dest[Size];
    for (auto _ : state) {
        int n = Call<Case>(
            [&dest](const char *f, auto... a) { return gOurs(dest, Size, Size - 1, f, a...); });
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
}

template <int Case, size_t Size>
void Base(benchmark::State &state) {
    char dest[Size];
    for (auto _ : state) {
        int n =
            Call<Case>([&dest](const char *f, auto... a) { return gBase(dest, Size, f, a...); });
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
}

template <int Case, size_t Size>
void RegisterPair() {
    std::string name = std::string("format/") + kCaseNames[Case] + "/" + std::to_string(Size);
    benchmark::RegisterBenchmark((name + "/ours").c_str(), Ours<Case, Size>);
    benchmark::RegisterBenchmark((name + "/base").c_str(), Base<Case, Size>);
}

template <int... Case>
bool RegisterAll(std::integer_sequence<int, Case...>) {
    (RegisterPair<Case, 32>(), ...);
    (RegisterPair<Case, 64>(), ...);
    return true;
}

const bool gRegistered = RegisterAll(std::make_integer_sequence<int, 5>{});

}  // namespace
