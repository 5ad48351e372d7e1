// Preloaded into chargerctl (LD_PRELOAD): every write(2) to a file whose name
// holds CAPTURE_SLOW_WRITE pauses 200 microseconds and then writes at most
// 256 bytes, as a slow or busy disk does, so that a signal sent while such a
// file is written finds it half done. Other writes go to the kernel as they
// are.
#undef _FORTIFY_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr size_t kMostBytes = 256;
constexpr long kPauseNanos = 200 * 1000;

bool Slow(int fd) {
    const char *pattern = getenv("CAPTURE_SLOW_WRITE");
    if (pattern == nullptr || pattern[0] == '\0') return false;
    char link[64];
    char path[4096];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof(path) - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    const char *name = strrchr(path, '/');
    return strstr(name != nullptr ? name + 1 : path, pattern) != nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void *data,
                                                                size_t size) {
    if (size > 0 && Slow(fd)) {
        const int saved = errno;
        timespec pause = {0, kPauseNanos};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {}
        errno = saved;
        if (size > kMostBytes) size = kMostBytes;
    }
    return syscall(SYS_write, fd, data, size);
}
