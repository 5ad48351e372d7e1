// The bounded copy and fill functions beside the C library's memcpy and
// memset. Both sides are called through volatile function pointers, so
// neither can be inlined or folded into a builtin: each iteration is one
// indirect call that does the real work on 64-byte aligned buffers.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bounded_calls.h"

namespace {

using namespace bench_calls;

constexpr size_t kBuffer = 4096 + 64;
alignas(64) unsigned char gSrc[kBuffer];
alignas(64) unsigned char gDst[kBuffer];

// offset shifts both pointers off the 8-byte grid when not 0.
template <BoundedCopy volatile *Fn, size_t Offset = 0>
void CopyOurs(benchmark::State &state) {
    const auto n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        int rc = (*Fn)(gDst + Offset, sizeof gDst - Offset, gSrc + Offset, n);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

template <size_t Offset = 0>
void CopyBase(benchmark::State &state) {
    const auto n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void *r = gMemcpy(gDst + Offset, gSrc + Offset, n);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

template <BoundedFill volatile *Fn, int Value>
void FillOurs(benchmark::State &state) {
    const auto n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        int rc = (*Fn)(gDst, sizeof gDst, Value, n);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

template <int Value>
void FillBase(benchmark::State &state) {
    const auto n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void *r = gMemset(gDst, Value, n);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}

void BlockSizes(benchmark::internal::Benchmark *b) {
    for (int n : {1, 8, 16, 32, 64, 256, 1024, 4096}) b->Arg(n);
    b->MinTime(0.2);
}

void InlineCopySizes(benchmark::internal::Benchmark *b) {
    for (int n : {1, 4, 7, 8, 15, 16, 24, 32, 48, 64}) b->Arg(n);
    b->MinTime(0.2);
}

void InlineFillSizes(benchmark::internal::Benchmark *b) {
    for (int n : {1, 4, 7, 8, 16, 24, 32}) b->Arg(n);
    b->MinTime(0.2);
}

BENCHMARK(CopyOurs<&gMemcpyS>)->Name("memcpy_s/ours")->Apply(BlockSizes);
BENCHMARK(CopyBase<>)->Name("memcpy_s/base")->Apply(BlockSizes);
// The sizes between, where the small-block moves of memcpy_s change shape.
BENCHMARK(CopyOurs<&gMemcpyS>)->Name("memcpy_s_small/ours")->Apply(InlineCopySizes);
BENCHMARK(CopyBase<>)->Name("memcpy_s_small/base")->Apply(InlineCopySizes);
BENCHMARK(FillOurs<&gMemsetS, 0x5A>)->Name("memset_s/ours")->Apply(BlockSizes);
BENCHMARK(FillBase<0x5A>)->Name("memset_s/base")->Apply(BlockSizes);

BENCHMARK(CopyOurs<&gMemcpyOptAsm>)->Name("memcpy_sOptAsm/ours")->Apply(InlineCopySizes);
BENCHMARK(CopyBase<>)->Name("memcpy_sOptAsm/base")->Apply(InlineCopySizes);
BENCHMARK(CopyOurs<&gMemcpyOptTc>)->Name("memcpy_sOptTc/ours")->Apply(InlineCopySizes);
BENCHMARK(CopyBase<>)->Name("memcpy_sOptTc/base")->Apply(InlineCopySizes);
BENCHMARK(FillOurs<&gMemsetOptAsm, 0>)->Name("memset_sOptAsm/ours")->Apply(InlineFillSizes);
BENCHMARK(FillBase<0>)->Name("memset_sOptAsm/base")->Apply(InlineFillSizes);
BENCHMARK(FillOurs<&gMemsetOptTc, 0>)->Name("memset_sOptTc/ours")->Apply(InlineFillSizes);
BENCHMARK(FillBase<0>)->Name("memset_sOptTc/base")->Apply(InlineFillSizes);

// The byte-by-byte paths: an unaligned copy and a fill value other than 0 and 0xFF.
BENCHMARK(CopyOurs<&gMemcpyOptAsm, 1>)
    ->Name("memcpy_sOptAsm_unaligned/ours")
    ->Apply(InlineCopySizes);
BENCHMARK(CopyBase<1>)->Name("memcpy_sOptAsm_unaligned/base")->Apply(InlineCopySizes);
BENCHMARK(FillOurs<&gMemsetOptAsm, 0x5A>)->Name("memset_sOptAsm_5A/ours")->Apply(InlineFillSizes);
BENCHMARK(FillBase<0x5A>)->Name("memset_sOptAsm_5A/base")->Apply(InlineFillSizes);

}  // namespace
