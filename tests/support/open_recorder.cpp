// Stands in for the C library's open() (through open_hook): the library's
// KvOpenNode lands here; the call goes on as a raw openat.
#include "support/open_recorder.h"

#include <fcntl.h>
#include <string.h>

#include "support/open_hook.h"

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

int OnOpen(const char *path, int flags, mode_t mode) {
    if (const char *relative = charger_test::BelowDeviceRoot(path)) {
        std::lock_guard<std::mutex> lock(write_test::gLock);
        write_test::gRootCalls.push_back({path, flags & O_ACCMODE});
        // Device nodes: the property stand-in keeps its own file in the root.
        if (strcmp(relative, "/properties") != 0) {
            write_test::gCalls.push_back({path, flags & O_ACCMODE});
        }
    }
    return charger_test::RawOpen(path, flags, mode);
}
