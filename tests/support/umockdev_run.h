// A program of this build run under umockdev-run, which fakes device files
// at their own paths, without a device root: /sys wholly (a path it was not
// given does not exist), /proc and /dev file by file over the real ones.
// Its preload library intercepts the C library's file calls (open, openat,
// stat, opendir, ...) of a dynamically linked program; a static program or
// a raw system call sees the real files.
#pragma once

#include <string>
#include <vector>

#include "support/subprocess.h"

namespace tools_test {

// One faked device file: an absolute path under /sys/class/CLASS/DEVICE/,
// /sys/devices/BUS/DEVICE/, /proc/ or /dev/, and its bytes.
struct FakeNode {
    std::string path;
    std::string content;
};

// The device description (umockdev-record's format) of the /sys nodes: one
// device for each /sys/class/CLASS/DEVICE (under /devices/virtual/CLASS,
// subsystem CLASS) and each /sys/devices/BUS/DEVICE (subsystem BUS), the
// rest of the path its attribute, the bytes in hex ("H:"). Nodes outside
// /sys are left out. Empty when a /sys path has no attribute after its device
// (a test failure).
std::string UmockdevDescription(const std::vector<FakeNode> &nodes);

// Runs program with args under umockdevRun (the path of umockdev-run), with
// CHARGER_DEVICE_ROOT unset: the description of nodes is written to workDir,
// and the /proc and /dev nodes are put in the test bed before the program
// starts. Under a sanitizer the preload library comes before the
// sanitizer's runtime; the runtime is told not to refuse that.
RunResult RunUnderUmockdev(const std::string &umockdevRun, const std::string &workDir,
                           const std::vector<FakeNode> &nodes, const std::string &program,
                           const std::vector<std::string> &args);

}  // namespace tools_test
