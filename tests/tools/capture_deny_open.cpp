// Preloaded into chargerctl (LD_PRELOAD): every open of the path named by
// CAPTURE_DENY_OPEN fails with EACCES, as an SELinux denial fails it on a
// device, whoever runs the program. Other opens go to the kernel as they are.
#undef _FORTIFY_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool Denied(const char *path) {
    const char *denied = getenv("CAPTURE_DENY_OPEN");
    return path != nullptr && denied != nullptr && denied[0] != '\0' && strcmp(path, denied) == 0;
}

int OpenAt(int folder, const char *path, int flags, mode_t mode) {
    if (Denied(path)) {
        errno = EACCES;
        return -1;
    }
    return static_cast<int>(syscall(SYS_openat, folder, path, flags, mode));
}

mode_t ModeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int open(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt(AT_FDCWD, path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt(AT_FDCWD, path, flags, mode);
}

__attribute__((visibility("default"))) int openat(int folder, const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt(folder, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int folder, const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt(folder, path, flags, mode);
}

__attribute__((visibility("default"))) int __open_2(const char *path, int flags) {
    return OpenAt(AT_FDCWD, path, flags, 0);
}

__attribute__((visibility("default"))) int __open64_2(const char *path, int flags) {
    return OpenAt(AT_FDCWD, path, flags, 0);
}

}  // extern "C"
