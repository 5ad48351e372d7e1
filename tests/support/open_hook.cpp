#undef _FORTIFY_SOURCE
#include "support/open_hook.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace charger_test {

int RawOpen(const char *path, int flags, mode_t mode) {
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

const char *BelowDeviceRoot(const char *path) {
    const char *root = getenv("CHARGER_DEVICE_ROOT");
    const size_t rootLen = root != nullptr ? strlen(root) : 0;
    if (rootLen == 0 || strncmp(path, root, rootLen) != 0) return nullptr;
    return path + rootLen;
}

bool IsRootBookkeeping(const char *relative) {
    return strcmp(relative, "/properties") == 0 || strncmp(relative, "/oeminfo/", 9) == 0;
}

}  // namespace charger_test

extern "C" __attribute__((visibility("default"))) int open(const char *path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    return OnOpen(path, flags, mode);
}
