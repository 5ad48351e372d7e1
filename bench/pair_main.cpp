// Driver of the paired benchmark program. Every row is measured in rounds of
// four blocks, A B B A (A our call, B its peer), each block a few
// milliseconds of back-to-back calls, the whole run pinned to one CPU. A
// round's ratio is A's two blocks over B's two; the table shows the median
// and quartiles of the rounds' ratios beside the row's goal.
//
//   bench_pairs [--rounds N] [--ms M] [--filter TEXT] [--cpu C]
//
// The exit status is 1 when a row misses its goal.
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/pair.h"

namespace {

struct Options {
    int rounds = 31;
    double blockMs = 2.0;
    const char *filter = nullptr;
    int cpu = -1;
};

double Now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

double Time(pair::Work work, const pair::Args &args, size_t iterations) {
    double start = Now();
    work(args, iterations);
    return Now() - start;
}

// Iterations that make one block of our call last about ms milliseconds.
size_t Calibrate(const pair::Row &row, double ms) {
    size_t n = 16;
    row.ours(row.args, n);
    row.base(row.args, n);
    for (;;) {
        double t = Time(row.ours, row.args, n);
        if (t >= ms * 1e6 || n > (size_t{1} << 40)) {
            double scaled = static_cast<double>(n) * ms * 1e6 / (t > 0 ? t : 1);
            return scaled < 1 ? 1 : static_cast<size_t>(scaled);
        }
        n *= t < ms * 1e5 ? 8 : 2;
    }
}

// Nearest-rank quantile of sorted values.
double Quantile(const std::vector<double> &sorted, double q) {
    size_t i = static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[i];
}

struct Result {
    double oursNs, baseNs, q1, median, q3;
};

Result Measure(const pair::Row &row, const Options &opt) {
    size_t n = Calibrate(row, opt.blockMs);
    std::vector<double> ratios, ours, base;
    for (int r = 0; r < opt.rounds; ++r) {
        double a1 = Time(row.ours, row.args, n);
        double b1 = Time(row.base, row.args, n);
        double b2 = Time(row.base, row.args, n);
        double a2 = Time(row.ours, row.args, n);
        ratios.push_back((a1 + a2) / (b1 + b2));
        ours.push_back((a1 + a2) / (2.0 * static_cast<double>(n)));
        base.push_back((b1 + b2) / (2.0 * static_cast<double>(n)));
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(ours.begin(), ours.end());
    std::sort(base.begin(), base.end());
    return {Quantile(ours, 0.5), Quantile(base, 0.5), Quantile(ratios, 0.25), Quantile(ratios, 0.5),
            Quantile(ratios, 0.75)};
}

bool ParseOptions(int argc, char **argv, Options &opt) {
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        const char *v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (v == nullptr) return false;
        if (strcmp(a, "--rounds") == 0) {
            opt.rounds = atoi(v);
        } else if (strcmp(a, "--ms") == 0) {
            opt.blockMs = atof(v);
        } else if (strcmp(a, "--filter") == 0) {
            opt.filter = v;
        } else if (strcmp(a, "--cpu") == 0) {
            opt.cpu = atoi(v);
        } else {
            return false;
        }
        ++i;
    }
    return opt.rounds > 0 && opt.blockMs > 0;
}

// One CPU for the whole run: the given one, else the one the program is on.
int Pin(int cpu) {
    if (cpu < 0) cpu = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
        std::perror("sched_setaffinity");
        return -1;
    }
    return cpu;
}

}  // namespace

int main(int argc, char **argv) {
    Options opt;
    if (!ParseOptions(argc, argv, opt)) {
        std::fprintf(stderr, "usage: %s [--rounds N] [--ms M] [--filter TEXT] [--cpu C]\n",
                     argv[0]);
        return 2;
    }
    std::vector<pair::Row> rows;
    pair::AddBoundedRows(rows);
    pair::AddDeviceRows(rows);
    // The namespace comes before the pinning: both hold for the whole process.
    const char *deviceMissing = pair::PrepareDeviceNode();
    int cpu = Pin(opt.cpu);
    if (cpu < 0) return 2;
    std::printf("cpu %d, %d rounds of A B B A, blocks of %.1f ms; ratio = ours / peer\n", cpu,
                opt.rounds, opt.blockMs);
    std::printf("%-44s %-16s %9s %9s %7s %7s %7s %6s  %s\n", "row", "peer", "ours ns", "peer ns",
                "q1", "median", "q3", "goal", "verdict");
    int missed = 0;
    for (const pair::Row &row : rows) {
        if (opt.filter != nullptr && strstr(row.name, opt.filter) == nullptr &&
            strstr(row.peer, opt.filter) == nullptr) {
            continue;
        }
        if (row.device && deviceMissing != nullptr) {
            std::printf("%-44s %-16s skipped: %s\n", row.name, row.peer, deviceMissing);
            continue;
        }
        Result r = Measure(row, opt);
        const char *verdict = "";
        std::string goal = "-";
        if (row.goal > 0) {
            char g[16];
            std::snprintf(g, sizeof g, "%.2f", row.goal);
            goal = g;
            verdict = r.median <= row.goal ? "met" : "MISSED";
            if (r.median > row.goal) ++missed;
        }
        std::printf("%-44s %-16s %9.2f %9.2f %7.3f %7.3f %7.3f %6s  %s\n", row.name, row.peer,
                    r.oursNs, r.baseNs, r.q1, r.median, r.q3, goal.c_str(), verdict);
        std::fflush(stdout);
    }
    std::printf("%d row(s) missed their goal\n", missed);
    return missed == 0 ? 0 : 1;
}
