// sscanf_s beside the C library's sscanf on the three scans the charger code
// makes: two short words, three integers, and the text before an underscore;
// each of the first two also on the values the charger code meets (a charge
// path and a limit, three small numbers).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "charger_bounded.h"

namespace {

// The pointers themselves are volatile, so each iteration loads its input's address anew and no
// scan can be worked out from the literal at compile time. Both words here have 7 letters and fill
// an 8-byte buffer exactly with the terminator.
const char *volatile gWords = "abcdefg hijklmn";
const char *volatile gNumbers = "1234 -56789 42";
const char *volatile gScene = "chrg_enable";
// The limit is scanned as a word too: this input goes through "%s %s", so 30 ends up as text in b.
const char *volatile gPathWords = "lvc 30";
const char *volatile gSmallNumbers = "1 40 60";

template <const char *volatile *Input>
void WordsOurs(benchmark::State &state) {
    char a[8], b[8];
    for (auto _ : state) {
        // sscanf_s gets a size after each word buffer, and 8u counts the terminator. Variable
        // arguments are not converted to a parameter type, so the u suffix decides what type is
        // passed.
        int r = sscanf_s(*Input, "%s %s", a, 8u, b, 8u);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

template <const char *volatile *Input>
void WordsBase(benchmark::State &state) {
    char a[8], b[8];
    for (auto _ : state) {
        // A width in sscanf leaves out the terminator, so %7s is the same bound as the 8u of the
        // other side.
        int r = std::sscanf(*Input, "%7s %7s", a, b);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

template <const char *volatile *Input>
void NumbersOurs(benchmark::State &state) {
    int x, y, z;
    for (auto _ : state) {
        int r = sscanf_s(*Input, "%d %d %d", &x, &y, &z);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

template <const char *volatile *Input>
void NumbersBase(benchmark::State &state) {
    int x, y, z;
    for (auto _ : state) {
        int r = std::sscanf(*Input, "%d %d %d", &x, &y, &z);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

void SceneOurs(benchmark::State &state) {
    char head[32];
    for (auto _ : state) {
        // The set stops at the underscore: "chrg_enable" leaves "chrg" in head and gives 1.
        int r = sscanf_s(gScene, "%[^_]", head, 32u);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

void SceneBase(benchmark::State &state) {
    char head[32];
    for (auto _ : state) {
        // 31 characters and the terminator fill the 32 bytes.
        int r = std::sscanf(gScene, "%31[^_]", head);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(WordsOurs<&gWords>)->Name("scan_two_words/ours");
BENCHMARK(WordsBase<&gWords>)->Name("scan_two_words/base");
BENCHMARK(WordsOurs<&gPathWords>)->Name("scan_path_and_limit/ours");
BENCHMARK(WordsBase<&gPathWords>)->Name("scan_path_and_limit/base");
BENCHMARK(NumbersOurs<&gNumbers>)->Name("scan_three_ints/ours");
BENCHMARK(NumbersBase<&gNumbers>)->Name("scan_three_ints/base");
BENCHMARK(NumbersOurs<&gSmallNumbers>)->Name("scan_three_small_ints/ours");
BENCHMARK(NumbersBase<&gSmallNumbers>)->Name("scan_three_small_ints/base");
BENCHMARK(SceneOurs)->Name("scan_set_before_underscore/ours");
BENCHMARK(SceneBase)->Name("scan_set_before_underscore/base");
