// The paired benchmark program: two calls timed in alternating rounds on one
// CPU, so that the clock's drift between runs and between minutes of one run
// falls on both sides alike. Each row names the two calls and the ratio it
// must stay under.
#pragma once

#include <stddef.h>

#include <vector>

namespace pair {

// What a row's two sides work on: a block size and offsets for the copies
// and fills, unused elsewhere.
struct Args {
    size_t size;
    size_t offset;
    int value;
};

// Runs one side's call iterations times.
using Work = void (*)(const Args &args, size_t iterations);

struct Row {
    const char *name;
    const char *peer;  // what the other side is
    Work ours;
    Work base;
    Args args;
    double goal;  // the median ratio ours / base must not exceed it; 0: no goal
    bool device;  // needs the device node of PrepareDeviceNode
};

// The rows of the bounded family, and of the charger read on a device path.
void AddBoundedRows(std::vector<Row> &rows);
void AddDeviceRows(std::vector<Row> &rows);

// Sets up "/sys/class/power_supply/battery/capacity" as the library finds it
// on a device: in a private mount namespace, a memory file system over
// /sys/class holding the node, and no device root. Returns null when done,
// else why it could not be (it needs root).
const char *PrepareDeviceNode();

// Keeps v alive and opaque to the optimiser, and every store before it done.
template <class T>
inline void Keep(const T &v) {
    __asm__ __volatile__("" : : "r,m"(v) : "memory");
}

template <class T>
inline T Opaque(T v) {
    __asm__ __volatile__("" : "+r"(v));
    return v;
}

}  // namespace pair
