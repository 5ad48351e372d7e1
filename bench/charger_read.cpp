// A scene read through the entry point beside a bare open/read/close of the
// same node file, with log lines discarded; and the read lookup at the two
// ends of the scene table.
#include <android/log.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_root.h"
#include "charger_interface.h"
#include "core/kv_scene.h"
#include "core/scene_table.h"

namespace {

constexpr char kCapacity[] = "/sys/class/power_supply/battery/capacity";

void DiscardLine(const __android_log_message *) {}

// A device root holding the capacity node, removed when the program ends.
class BenchRoot {
  public:
    BenchRoot() {
        std::string tmpl = (BenchTempDir() / "charger-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root_ = tmpl;
        node_ = root_ + kCapacity;
        std::filesystem::create_directories(std::filesystem::path(node_).parent_path());
        std::ofstream(node_) << "87\n";
        setenv("CHARGER_DEVICE_ROOT", root_.c_str(), 1);
        __android_log_set_logger(DiscardLine);
    }
    ~BenchRoot() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::string &Node() const { return node_; }

  private:
    std::string root_;
    std::string node_;
};

const BenchRoot &Root() {
    static const BenchRoot root;
    return root;
}

void ReadOurs(benchmark::State &state) {
    Root();
    char result[CHARGER_RESULT_BUFFER_SIZE] = {};
    for (auto _ : state) {
        int rc = KvCommGetPowerState("capacity", result);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
}

void ReadBase(benchmark::State &state) {
    const char *node = Root().Node().c_str();
    char result[CHARGER_RESULT_SIZE] = {};
    for (auto _ : state) {
        int fd = OpenLikeHostRoot(node, O_RDONLY);
        ssize_t n = read(fd, result, sizeof(result));
        close(fd);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
}

// The lookup of one rule (find) for the name at the table position given as
// the benchmark's argument.
template <int32_t (*Find)(const char *)>
void Lookup(benchmark::State &state) {
    const char *name = kKvSceneTable[state.range(0)].name;
    for (auto _ : state) {
        benchmark::DoNotOptimize(name);
        int32_t id = Find(name);
        benchmark::DoNotOptimize(id);
    }
}

}  // namespace

BENCHMARK(ReadOurs)->Name("read_capacity/ours");
BENCHMARK(ReadBase)->Name("read_capacity/base");
BENCHMARK(Lookup<KvFindReadScene>)->Name("scene_lookup_first")->Arg(0);
// The last name is shadowed by its prefix one position earlier.
BENCHMARK(Lookup<KvFindReadScene>)->Name("scene_lookup_last")->Arg(KV_SCENE_COUNT - 1);
BENCHMARK(Lookup<KvFindReadScene>)->Name("scene_lookup_at")->DenseRange(0, KV_SCENE_COUNT - 1);
BENCHMARK(Lookup<KvFindWriteScene>)->Name("scene_exact_lookup_first")->Arg(0);
BENCHMARK(Lookup<KvFindWriteScene>)->Name("scene_exact_lookup_last")->Arg(KV_SCENE_COUNT - 1);
