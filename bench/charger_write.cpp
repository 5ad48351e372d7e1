// A scene write through the entry point beside a bare open/write/close of
// the same node file, with log lines discarded.
#include <android/log.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench/bench_root.h"
#include "charger_interface.h"

namespace {

constexpr char kIin[] = "/sys/class/kv_power/charger/charge_data/iin_rt_current";
constexpr char kValue[] = "1500";

void DiscardLine(const __android_log_message *) {}

// A device root holding the iin node, removed when the program ends.
class WriteRoot {
  public:
    WriteRoot() {
        std::string tmpl = (BenchTempDir() / "charger-wbench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root_ = tmpl;
        node_ = root_ + kIin;
        std::filesystem::create_directories(std::filesystem::path(node_).parent_path());
        std::ofstream(node_) << "0";
    }
    ~WriteRoot() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::string &Root() const { return root_; }
    const std::string &Node() const { return node_; }

  private:
    std::string root_;
    std::string node_;
};

const WriteRoot &Root() {
    static const WriteRoot root;
    return root;
}

// Points the library at this program's root for one benchmark run and puts
// back what was there, so other benchmarks in the program keep their root.
class RootScope {
  public:
    RootScope() {
        if (const char *old = getenv("CHARGER_DEVICE_ROOT")) old_ = old;
        setenv("CHARGER_DEVICE_ROOT", Root().Root().c_str(), 1);
        __android_log_set_logger(DiscardLine);
    }
    ~RootScope() {
        if (old_) {
            setenv("CHARGER_DEVICE_ROOT", old_->c_str(), 1);
        } else {
            unsetenv("CHARGER_DEVICE_ROOT");
        }
    }

  private:
    std::optional<std::string> old_;
};

void WriteOurs(benchmark::State &state) {
    RootScope scope;
    for (auto _ : state) {
        int rc = KvCommSetPowerState("iin", kValue);
        benchmark::DoNotOptimize(rc);
    }
    if (KvCommSetPowerState("iin", kValue) != 0) state.SkipWithError("iin write failed");
}

void WriteBase(benchmark::State &state) {
    const char *node = Root().Node().c_str();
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
