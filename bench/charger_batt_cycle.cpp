// batt_cycle on a two-battery device through the entry point, beside the
// same opens and reads done by hand: the battery supply's count, the
// identity node, the two batteries' counts (open, read of up to 1024 bytes,
// close each) and record 12 (open, size check, read of 260 bytes, close, as
// the platform's record store does). Log lines are discarded.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_root.h"
#include "charger_interface.h"

namespace {

constexpr const char *kNodes[][2] = {
    {"/sys/class/power_supply/battery/cycle_count", "132\n"},
    {"/sys/devices/platform/zunra_batt_info/batt_id", "KVB2300A23C08417\nKVB2200A23C08418\n"},
    {"/sys/class/power_supply/rt_battery/cycle_count", "132\n"},
    {"/sys/class/power_supply/rt_battery_aux/cycle_count", "120\n"},
};
constexpr size_t kNodeCount = sizeof(kNodes) / sizeof(kNodes[0]);
constexpr int kRecordSize = 260;

// The two-battery device root: the nodes and record 12 with the two cycle-count
// bases. The library must answer batt_cycle from it before anything is timed.
std::string Record12() {
    std::string bytes(kRecordSize, '\0');
    const int32_t mainBase = 20;
    const int32_t auxBase = 50;
    memcpy(bytes.data() + 68, &mainBase, 4);
    memcpy(bytes.data() + 96, &auxBase, 4);
    return bytes;
}

constexpr char kRecord[] = "/oeminfo/12";

const BenchRoot &Root() {
    static const std::string record = Record12();
    static const BenchRoot root("charger-bench-fold", {{kNodes[0][0], kNodes[0][1]},
                                                       {kNodes[1][0], kNodes[1][1]},
                                                       {kNodes[2][0], kNodes[2][1]},
                                                       {kNodes[3][0], kNodes[3][1]},
                                                       {kRecord, record}});
    static const bool answered = [] {
        root.Use();
        char result[CHARGER_RESULT_BUFFER_SIZE] = {};
        if (KvCommGetPowerState("batt_cycle", result) != 0 || strcmp(result, "170") != 0) {
            std::fprintf(stderr, "batt_cycle on the two-battery root: %s\n", result);
            std::exit(1);
        }
        return true;
    }();
    (void)answered;
    return root;
}

void BattCycleOurs(benchmark::State &state) {
    Root().Use();
    char result[CHARGER_RESULT_BUFFER_SIZE] = {};
    for (auto _ : state) {
        memset(result, 0, sizeof(result));
        int rc = KvCommGetPowerState("batt_cycle", result);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
}

void BattCycleBase(benchmark::State &state) {
    const BenchRoot &root = Root();
    std::string paths[kNodeCount];
    const char *nodes[kNodeCount];
    for (size_t i = 0; i < kNodeCount; ++i) {
        paths[i] = root.Node(kNodes[i][0]);
        nodes[i] = paths[i].c_str();
    }
    const std::string recordPath = root.Node(kRecord);
    const char *record = recordPath.c_str();
    char text[CHARGER_RESULT_SIZE] = {};
    unsigned char bytes[kRecordSize] = {};
    for (auto _ : state) {
        memset(text, 0, sizeof(text));
        for (const char *node : nodes) {
            int fd = OpenLikeHostRoot(node, O_RDONLY);
            ssize_t n = read(fd, text, sizeof(text));
            close(fd);
            benchmark::DoNotOptimize(n);
        }
        int fd = open(record, O_RDONLY | O_CLOEXEC);
        struct stat st;
        bool sized = fstat(fd, &st) == 0 && st.st_size == kRecordSize;
        ssize_t n = read(fd, bytes, sizeof(bytes));
        close(fd);
        benchmark::DoNotOptimize(sized);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BattCycleOurs)->Name("batt_cycle_two_batteries/ours");
BENCHMARK(BattCycleBase)->Name("batt_cycle_two_batteries/base");
