// Benchmark main shared by the benchmark programs. Benchmarks come in pairs
// named "<case>/ours" and "<case>/base" (the C library's or a bare system-call
// counterpart, measured in the same run); after the run a table prints each
// case's time ratio ours/base, using the median when repetitions are asked for.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) continue;
            bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            if (!aggregate && sawAggregate_) continue;
            if (aggregate && !sawAggregate_) {
                sawAggregate_ = true;
                times_.clear();
            }
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            size_t slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            std::string side = name.substr(slash + 1);
            std::string key = name.substr(0, slash);
            if (side != "ours" && side != "base") {
                // "<case>/ours/<arg>": move the argument into the case name.
                size_t inner = key.rfind('/');
                if (inner == std::string::npos) continue;
                std::string innerSide = key.substr(inner + 1);
                if (innerSide != "ours" && innerSide != "base") continue;
                key = key.substr(0, inner) + "/" + side;
                side = innerSide;
            }
            times_[key][side] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (times_.empty()) return;
        std::printf("\n%-48s %12s %12s %8s\n", "case", "ours", "base", "ratio");
        for (const auto &[key, sides] : times_) {
            auto ours = sides.find("ours");
            auto base = sides.find("base");
            if (ours == sides.end() || base == sides.end() || base->second <= 0) continue;
            std::printf("%-48s %12.2f %12.2f %8.3f\n", key.c_str(), ours->second, base->second,
                        ours->second / base->second);
        }
        std::fflush(stdout);
    }

  private:
    bool sawAggregate_ = false;
    std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
