// sscanf_s beside the C library's sscanf on the three scans the charger code
// makes: two short words, three integers, and the text before an underscore.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "charger_bounded.h"

namespace {

const char *volatile gWords = "abcdefg hijklmn";
const char *volatile gNumbers = "1234 -56789 42";
const char *volatile gScene = "chrg_enable";

void WordsOurs(benchmark::State &state) {
    char a[8], b[8];
    for (auto _ : state) {
        int r = sscanf_s(gWords, "%s %s", a, 8u, b, 8u);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

void WordsBase(benchmark::State &state) {
    char a[8], b[8];
    for (auto _ : state) {
        int r = std::sscanf(gWords, "%7s %7s", a, b);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

void NumbersOurs(benchmark::State &state) {
    int x, y, z;
    for (auto _ : state) {
        int r = sscanf_s(gNumbers, "%d %d %d", &x, &y, &z);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

void NumbersBase(benchmark::State &state) {
    int x, y, z;
    for (auto _ : state) {
        int r = std::sscanf(gNumbers, "%d %d %d", &x, &y, &z);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

void SceneOurs(benchmark::State &state) {
    char head[32];
    for (auto _ : state) {
        int r = sscanf_s(gScene, "%[^_]", head, 32u);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

void SceneBase(benchmark::State &state) {
    char head[32];
    for (auto _ : state) {
        int r = std::sscanf(gScene, "%31[^_]", head);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(WordsOurs)->Name("scan_two_words/ours");
BENCHMARK(WordsBase)->Name("scan_two_words/base");
BENCHMARK(NumbersOurs)->Name("scan_three_ints/ours");
BENCHMARK(NumbersBase)->Name("scan_three_ints/base");
BENCHMARK(SceneOurs)->Name("scan_set_before_underscore/ours");
BENCHMARK(SceneBase)->Name("scan_set_before_underscore/base");
