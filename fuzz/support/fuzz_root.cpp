// The fuzzers' device roots (copies of the phone made by the simulated
// world's root builder), file-system guard, service and sleep stand-ins.
// The guard replaces the C library's file functions in the fuzz program
// (which exports them, so the platform stand-ins' calls land here too) and
// goes on with the raw system calls.
#undef _FORTIFY_SOURCE
#include "fuzz/support/fuzz_root.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include <android/log.h>

#include "catalog/nodes.h"
#include "catalog/sources.h"
#include "charger_interface.h"
#include "sim/world/device_root.h"
#include "sim/world/soh_service.h"

namespace fuzz_root {
namespace {

namespace fs = std::filesystem;

// The two copies and their files as staged, by path relative to the copy.
struct Copy {
    sim_world::DeviceRoot root;
    std::map<std::string, std::string> files;
};
Copy gCopies[2];  // [0] service stopped, [1] running

// The copy of the call that runs, or null between calls; the paths changed.
const Copy *gActive = nullptr;
std::set<std::string> gChanged;
// Set when a call may have left the library in hiz: "hiz" sets its
// process-wide state, then writes the charge-path switch.
bool gMayBeInHiz = false;

// The state-of-health service, answering as the input of the call says.
android::sp<sim_world::SohService> gService;

void Stage(Copy *copy, const char *tag, bool running) {
    Require(copy->root.Create(tag) && copy->root.CopyPhone());
    if (running) Require(copy->root.SetProperty(kv::kSohServiceProperty, kv::kSohRunning));
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(copy->root.Path())) {
        if (e.is_regular_file()) copy->files[e.path().string()] = sim_world::ReadHostFile(e.path());
    }
}

int RawOpen(const char *path, int flags, mode_t mode) {
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

// The path that dir and name stand for; empty for an empty name, which
// names no file (the call fails with ENOENT).
std::string PathAt(int dir, const char *name) {
    if (name[0] == '\0') return {};
    if (name[0] == '/' || dir == AT_FDCWD) return name;
    char link[64];
    char target[4096];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", dir);
    ssize_t n = readlink(link, target, sizeof(target) - 1);
    if (n <= 0) return std::string("?/") + name;
    return std::string(target, static_cast<size_t>(n)) + "/" + name;
}

// A change of path while a call runs: it must lie within the copy in use.
// (A thermal reason without a reason file is written to the empty path.)
void Changing(const std::string &path) {
    if (gActive == nullptr || path.empty()) return;
    const std::string &root = gActive->root.Path();
    Require(path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
            path[root.size()] == '/' && path.find("/..") == std::string::npos);
    gChanged.insert(path);
    const std::string sw = root + kv::NodePath(KvNode::kEnableCharger);
    if (path.compare(0, sw.size(), sw) == 0) gMayBeInHiz = true;
}

bool Writes(int flags) { return (flags & (O_ACCMODE | O_CREAT | O_TRUNC)) != O_RDONLY; }

}  // namespace

std::string Input::Text(size_t limit) {
    std::string text;
    while (at_ < size_ && data_[at_] != 0) {
        if (text.size() < limit) text.push_back(static_cast<char>(data_[at_]));
        ++at_;
    }
    if (at_ < size_) ++at_;  // the zero byte
    return text;
}

std::string Input::Rest() {
    std::string rest(reinterpret_cast<const char *>(data_ + at_), size_ - at_);
    at_ = size_;
    return rest;
}

void SetUp() {
    if (sim_world::StagedPhone().empty()) {
        fprintf(stderr, "fuzz_root: no simulated phone (the build's, or data/sim/phone)\n");
        abort();
    }
    Stage(&gCopies[0], "charger-fuzz-stopped", false);
    Stage(&gCopies[1], "charger-fuzz-running", true);
    // Its transactions are not kept: a run makes millions of them.
    gService = sim_world::SohService::Scripted();
    gService->keepCalls = false;
    Require(sim_world::RegisterSohService(gService) == android::OK);
    __android_log_set_logger([](const __android_log_message *) {});
}

Call::Call(bool serviceRunning, std::optional<std::string> serviceReply, bool failTransaction) {
    gService->reply = std::move(serviceReply);
    gService->status = failTransaction ? android::UNKNOWN_ERROR : android::OK;
    gActive = &gCopies[serviceRunning ? 1 : 0];
    gActive->root.Use();
    // Out of hiz, as the phone starts: after a call that may have entered it,
    // the library's process-wide hiz state is reset through its own write
    // (its pause returns at once here); the nodes it writes are put back with
    // the others when this call ends.
    if (gMayBeInHiz) {
        KvCommSetPowerState("hiz", "0");
        gMayBeInHiz = false;
    }
}

Call::~Call() {
    const Copy *copy = gActive;
    gActive = nullptr;
    for (const std::string &path : gChanged) {
        auto it = copy->files.find(path);
        if (it == copy->files.end()) {
            syscall(SYS_unlinkat, AT_FDCWD, path.c_str(), 0);
            continue;
        }
        int fd = RawOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        Require(fd >= 0 && write(fd, it->second.data(), it->second.size()) ==
                               static_cast<ssize_t>(it->second.size()));
        close(fd);
    }
    gChanged.clear();
}

void Require(bool holds) {
    if (!holds) __builtin_trap();
}

ResultBuffer::ResultBuffer() : buf_(static_cast<char *>(calloc(CHARGER_RESULT_BUFFER_SIZE, 1))) {
    Require(buf_ != nullptr);
}

ResultBuffer::~ResultBuffer() { free(buf_); }

bool ResultBuffer::Untouched() const {
    for (size_t i = 0; i < CHARGER_RESULT_BUFFER_SIZE; ++i) {
        if (buf_[i] != 0) return false;
    }
    return true;
}

void ResultBuffer::RequireReadResult(int code) const {
    Require(code >= 0 && code <= 3);
    Require(buf_[CHARGER_RESULT_SIZE] == '\0');
    if (code == 1) Require(memcmp(buf_, "null", 5) == 0);
    if (code == 2 || code == 3) Require(Untouched());
}

bool IsDocumentedCode(int code) { return code >= -1 && code <= 3; }

}  // namespace fuzz_root

// ---------------------------------------------------------------- stand-ins

using fuzz_root::Changing;
using fuzz_root::PathAt;
using fuzz_root::Writes;

// Every sleep of the library returns at once.
extern "C" __attribute__((visibility("default"))) unsigned int sleep(unsigned int) { return 0; }

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_root::SetUp();
    return 0;
}

// The mode argument of open and openat, there only for a file they may create.
#define CREATION_MODE(flags, last, mode)                                  \
    do {                                                                  \
        if (((flags)&O_CREAT) != 0 || ((flags)&O_TMPFILE) == O_TMPFILE) { \
            va_list ap;                                                   \
            va_start(ap, last);                                           \
            mode = static_cast<mode_t>(va_arg(ap, int));                  \
            va_end(ap);                                                   \
        }                                                                 \
    } while (0)

namespace {
int GuardedOpenAt(int dir, const char *path, int flags, mode_t mode) {
    if (Writes(flags)) Changing(PathAt(dir, path));
    return static_cast<int>(syscall(SYS_openat, dir, path, flags, mode));
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int open(const char *path, int flags, ...) {
    mode_t mode = 0;
    CREATION_MODE(flags, flags, mode);
    return GuardedOpenAt(AT_FDCWD, path, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int openat(int dir, const char *path, int flags,
                                                             ...) {
    mode_t mode = 0;
    CREATION_MODE(flags, flags, mode);
    return GuardedOpenAt(dir, path, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int renameat(int fromDir, const char *from,
                                                               int toDir, const char *to) {
    Changing(PathAt(fromDir, from));
    Changing(PathAt(toDir, to));
    return static_cast<int>(syscall(SYS_renameat2, fromDir, from, toDir, to, 0));
}

extern "C" __attribute__((visibility("default"))) int rename(const char *from, const char *to) {
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

extern "C" __attribute__((visibility("default"))) int unlinkat(int dir, const char *path,
                                                               int flags) {
    Changing(PathAt(dir, path));
    return static_cast<int>(syscall(SYS_unlinkat, dir, path, flags));
}

extern "C" __attribute__((visibility("default"))) int unlink(const char *path) {
    return unlinkat(AT_FDCWD, path, 0);
}

extern "C" __attribute__((visibility("default"))) int mkdirat(int dir, const char *path,
                                                              mode_t mode) {
    Changing(PathAt(dir, path));
    return static_cast<int>(syscall(SYS_mkdirat, dir, path, mode));
}

extern "C" __attribute__((visibility("default"))) int mkdir(const char *path, mode_t mode) {
    return mkdirat(AT_FDCWD, path, mode);
}
