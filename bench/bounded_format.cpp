// snprintf_s beside the C library's snprintf on the calls the charger code
// makes: the same format and arguments into a 32- or 64-byte destination,
// count destSize - 1, and the charge-enable record and the charge-test error
// text at the sizes the charger code uses. Both sides are called through
// volatile function pointers and get the format through an opaque pointer,
// so neither call can be folded into a string copy. One more pair sets "%d"
// beside std::to_chars, the floor of any integer formatter.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <utility>

#include "bench/bounded_calls.h"

namespace {

using namespace bench_calls;

const char *Opaque(const char *p) {
    benchmark::DoNotOptimize(p);
    return p;
}

int gErrcode = 12;
int gInfo = -3;
int gNumber = 1500;
const char *gPath = "sc";
const char *gMode = "buck";
const char *gHidl = "hidl";
const char *gProtocol = "adapter protocol";
int gLongErrcode = 701009053;
int gLongInfo = 15;

// Each case calls fmt(format, arguments...).
template <int Case, class Fmt>
int Call(Fmt fmt) {
    if constexpr (Case == 0) return fmt(Opaque("%d"), gNumber);
    if constexpr (Case == 1) return fmt(Opaque("%s"), gMode);
    if constexpr (Case == 2) return fmt(Opaque("hidl %s %d"), gPath, 1);
    if constexpr (Case == 3) return fmt(Opaque("%s %s %d"), gMode, gPath, gNumber);
    if constexpr (Case == 4)
        return fmt(Opaque("type=%s,errcode=%d,info=%d"), gMode, gErrcode, gInfo);
    if constexpr (Case == 5) return fmt(Opaque("%s %s %d"), gHidl, gPath, 1);
    if constexpr (Case == 6)
        return fmt(Opaque("type=%s,errcode=%d,info=%d"), gProtocol, gLongErrcode, gLongInfo);
}

constexpr const char *kCaseNames[] = {
    "d", "s", "hidl_s_d", "s_s_d", "type_errcode_info", "hidl_record", "long_error_text"};

template <int Case, size_t Size>
void Ours(benchmark::State &state) {
    char dest[Size];
    for (auto _ : state) {
        int n = Call<Case>([&dest](const char *f, auto... a) {
            return gSnprintfS(dest, Size, Size - 1, f, a...);
        });
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
}

template <int Case, size_t Size>
void Base(benchmark::State &state) {
    char dest[Size];
    for (auto _ : state) {
        int n = Call<Case>(
            [&dest](const char *f, auto... a) { return gSnprintf(dest, Size, f, a...); });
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
    // The charge-enable record goes to 32 bytes, the error text to a result buffer.
    RegisterPair<5, 32>();
    RegisterPair<6, 1024>();
    return true;
}

const bool gRegistered = RegisterAll(std::make_integer_sequence<int, 5>{});

// "%d" beside the bare digit conversion: what a call costs above the digits.
void FloorOurs(benchmark::State &state) {
    char dest[32];
    for (auto _ : state) {
        int n = gSnprintfS(dest, sizeof dest, sizeof dest - 1, Opaque("%d"), gNumber);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
}

void FloorBase(benchmark::State &state) {
    char dest[32];
    for (auto _ : state) {
        int v = gNumber;
        benchmark::DoNotOptimize(v);
        auto r = std::to_chars(dest, dest + sizeof dest - 1, v);
        *r.ptr = '\0';
        benchmark::DoNotOptimize(r.ptr);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(FloorOurs)->Name("format_floor/d/ours");
BENCHMARK(FloorBase)->Name("format_floor/d/base");

}  // namespace
