// Stands in for the C library's open(): exported from the test program, so
// the library's KvOpenNode lands here; the call goes on as a raw openat.
#undef _FORTIFY_SOURCE
#include "support/open_recorder.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>

namespace write_test {
namespace {
std::mutex gLock;
std::vector<OpenCall> gCalls;
std::vector<OpenCall> gRootCalls;
}  // namespace

std::vector<OpenCall> OpenCalls() {
    std::lock_guard<std::mutex> lock(gLock);
    return gCalls;
}

std::vector<OpenCall> RootOpenCalls() {
    std::lock_guard<std::mutex> lock(gLock);
    return gRootCalls;
}

void ClearOpenCalls() {
    std::lock_guard<std::mutex> lock(gLock);
    gCalls.clear();
    gRootCalls.clear();
}

}  // namespace write_test

extern "C" __attribute__((visibility("default"))) int open(const char *path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    const char *root = getenv("CHARGER_DEVICE_ROOT");
    const size_t rootLen = root != nullptr ? strlen(root) : 0;
    if (rootLen > 0 && strncmp(path, root, rootLen) == 0) {
        std::lock_guard<std::mutex> lock(write_test::gLock);
        write_test::gRootCalls.push_back({path, flags & O_ACCMODE});
        // Device nodes: the property stand-in keeps its own file in the root.
        if (strcmp(path + rootLen, "/properties") != 0) {
            write_test::gCalls.push_back({path, flags & O_ACCMODE});
        }
    }
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}
