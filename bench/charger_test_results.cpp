// charge_mode_types read by several threads at once, contending for the
// charge-mode table's lock ("ours"), beside the same read on one thread, where
// the lock is never contended ("base"); and, to single out the lock, the same
// threads reading fg_term, a read of the same shape that takes no lock. The
// time of a threaded run is its wall time over the reads of all its threads
// (the inverse of the throughput); multiply by the threads for the time one
// read takes on its thread. Log lines are discarded.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "bench/bench_root.h"
#include "charger_interface.h"

namespace {

constexpr char kTimes[] = "/sys/class/kv_power/interface/rt_test_time";
constexpr char kFgTerm[] = "/sys/class/kv_power/interface/fg_term";

// A device root with the test times of four modes and a fuel-gauge file of
// the same size.
const BenchRoot &Root() {
    static const BenchRoot root("charger-bench", {{kTimes, "sc 60\nlvc 30\nhvc 0\nmainsc 45\n"},
                                                  {kFgTerm, "gg 60\nhh 30\nii 0\nfg 45\n"}});
    return root;
}

void Read(benchmark::State &state, const char *scene, const char *answer) {
    // The other threads wait at the loop's start until the first one is there.
    if (state.thread_index() == 0) Root().Use();
    char result[CHARGER_RESULT_BUFFER_SIZE] = {};
    for (auto _ : state) {
        result[0] = '\0';  // charge_mode_types appends to what the buffer holds
        int rc = KvCommGetPowerState(scene, result);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    if (std::string(result) != answer) state.SkipWithError(result);
    state.SetItemsProcessed(state.iterations());
}

void ChargeModeTypes(benchmark::State &state) {
    Read(state, "charge_mode_types", "lvc,30;sc,60;mainsc,45");
}

void FgTerm(benchmark::State &state) { Read(state, "fg_term", "45"); }

}  // namespace

BENCHMARK(ChargeModeTypes)->Name("charge_mode_types_2_threads/ours")->Threads(2)->UseRealTime();
BENCHMARK(ChargeModeTypes)->Name("charge_mode_types_2_threads/base")->UseRealTime();
BENCHMARK(ChargeModeTypes)->Name("charge_mode_types_8_threads/ours")->Threads(8)->UseRealTime();
BENCHMARK(ChargeModeTypes)->Name("charge_mode_types_8_threads/base")->UseRealTime();
BENCHMARK(ChargeModeTypes)->Name("lock_8_threads/ours")->Threads(8)->UseRealTime();
BENCHMARK(FgTerm)->Name("lock_8_threads/base")->Threads(8)->UseRealTime();
