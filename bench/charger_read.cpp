// A scene read through the entry point beside a bare open/read/close of the
// same node file, with log lines discarded; and the read lookup at the two
// ends of the scene table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "bench/bench_root.h"
#include "catalog/scenes.h"
#include "charger_interface.h"

namespace {

constexpr char kCapacity[] = "/sys/class/power_supply/battery/capacity";

// A device root holding the capacity node.
const BenchRoot &Root() {
    static const BenchRoot root("charger-bench", {{kCapacity, "87\n"}});
    return root;
}

void ReadOurs(benchmark::State &state) {
    Root().Use();
    char result[CHARGER_RESULT_BUFFER_SIZE] = {};
    for (auto _ : state) {
        int rc = KvCommGetPowerState("capacity", result);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
}

void ReadBase(benchmark::State &state) {
    const std::string path = Root().Node(kCapacity);
    const char *node = path.c_str();
    char result[CHARGER_RESULT_SIZE] = {};
    for (auto _ : state) {
        int fd = OpenLikeHostRoot(node, O_RDONLY);
        ssize_t n = read(fd, result, sizeof(result));
        close(fd);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
}

// The lookup of one rule as the entry points run it (find) for the name at
// the table position given as the benchmark's argument.
template <auto Find>
void Lookup(benchmark::State &state) {
    const char *name = kv::kScenes[state.range(0)].name;
    for (auto _ : state) {
        benchmark::DoNotOptimize(name);
        int32_t id = Find(name);
        benchmark::DoNotOptimize(id);
    }
}

}  // namespace

BENCHMARK(ReadOurs)->Name("read_capacity/ours");
BENCHMARK(ReadBase)->Name("read_capacity/base");
BENCHMARK(Lookup<kv::ReadSceneId>)->Name("scene_lookup_first")->Arg(0);
// The last name is shadowed by its prefix one position earlier.
BENCHMARK(Lookup<kv::ReadSceneId>)->Name("scene_lookup_last")->Arg(KV_SCENE_COUNT - 1);
BENCHMARK(Lookup<kv::ReadSceneId>)->Name("scene_lookup_at")->DenseRange(0, KV_SCENE_COUNT - 1);
BENCHMARK(Lookup<kv::WriteSceneId>)->Name("scene_exact_lookup_first")->Arg(0);
BENCHMARK(Lookup<kv::WriteSceneId>)->Name("scene_exact_lookup_last")->Arg(KV_SCENE_COUNT - 1);
