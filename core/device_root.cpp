// The device side of the seam: every path is the device's own. Host builds
// link platform/common/host_root.cpp in place of this file.
#include "core/device_root.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" int KvOpenNode(const char *path, int flags) {
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return open(path, flags | O_CLOEXEC);
}

extern "C" int KvCloseNode(int fd, int keep) {
    (void)keep;  // a kernel attribute takes the write as it is made
    close(fd);
    return 0;
}

extern "C" int KvCreateNode(const char *path, int flags, unsigned mode) {
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return open(path, flags | O_CLOEXEC, static_cast<mode_t>(mode));
}
