// A scene write through the entry point beside a bare open/write/close of
// the same node file, with log lines discarded.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "bench/bench_root.h"
#include "charger_interface.h"

namespace {

constexpr char kIin[] = "/sys/class/kv_power/charger/charge_data/iin_rt_current";
constexpr char kValue[] = "1500";

// A device root holding the iin node.
const BenchRoot &Root() {
    static const BenchRoot root("charger-wbench", {{kIin, "0"}});
    return root;
}

void WriteOurs(benchmark::State &state) {
    Root().Use();
    for (auto _ : state) {
        int rc = KvCommSetPowerState("iin", kValue);
        benchmark::DoNotOptimize(rc);
    }
    if (KvCommSetPowerState("iin", kValue) != 0) state.SkipWithError("iin write failed");
}

void WriteBase(benchmark::State &state) {
    const std::string path = Root().Node(kIin);
    const char *node = path.c_str();
    for (auto _ : state) {
        // The host device root locks and truncates every write open (a write
        // replaces the value, as an attribute's store does); the base pays the same.
        int fd = OpenLikeHostRoot(node, O_RDWR);
        ssize_t n = write(fd, kValue, sizeof(kValue) - 1);
        close(fd);
        benchmark::DoNotOptimize(n);
    }
}

}  // namespace

BENCHMARK(WriteOurs)->Name("write_iin/ours");
BENCHMARK(WriteBase)->Name("write_iin/base");
