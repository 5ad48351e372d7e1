#include "core/device_root.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#if CHARGER_HOST_BUILD
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The device root that applies to path, or null: host builds only, absolute
// paths only, and only while CHARGER_DEVICE_ROOT names something.
const char *RootFor(const char *path) {
#if CHARGER_HOST_BUILD
    if (path[0] == '/') {
        const char *root = getenv("CHARGER_DEVICE_ROOT");
        if (root != nullptr && root[0] != '\0') return root;
    }
#else
    (void)path;
#endif
    return nullptr;
}

int Resolve(const char *path, const char *root, char *out, size_t outSize) {
    size_t rootLen = root != nullptr ? strlen(root) : 0;
    while (rootLen > 0 && root[rootLen - 1] == '/') --rootLen;
    size_t pathLen = strlen(path);
    if (rootLen + pathLen + 1 > outSize) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (rootLen > 0) memcpy(out, root, rootLen);
    memcpy(out + rootLen, path, pathLen + 1);
    return 0;
}

#if CHARGER_HOST_BUILD
// Below a device root the nodes are regular files, which by themselves give
// neither of an attribute's guarantees: a write replaces the value whole, and
// a reader sees the old value or the new one. The open descriptor therefore
// holds a lock until it is closed (each primitive closes right after its one
// read or write): shared for reading, exclusive for writing, and a write open
// truncates only once it holds its lock. Other files (the /dev/full of an
// unwritable node, a directory) are left as they are.
bool HoldAsAttribute(int fd, int flags) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return true;
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    int locked;
    do {
        locked = flock(fd, writing ? LOCK_EX : LOCK_SH);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) return false;
    return !writing || ftruncate(fd, 0) == 0;
}
#endif

}  // namespace

extern "C" int KvResolveNodePath(const char *path, char *out, size_t outSize) {
    if (path == nullptr || out == nullptr || outSize == 0) {
        errno = EINVAL;
        return -1;
    }
    return Resolve(path, RootFor(path), out, outSize);
}

extern "C" int KvOpenNode(const char *path, int flags) {
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    char resolved[PATH_MAX];
    const char *root = RootFor(path);
    if (Resolve(path, root, resolved, sizeof(resolved)) != 0) return -1;
    int fd = open(resolved, flags | O_CLOEXEC);
#if CHARGER_HOST_BUILD
    if (fd >= 0 && root != nullptr && !HoldAsAttribute(fd, flags)) {
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
#endif
    return fd;
}

extern "C" int KvCreateNode(const char *path, int flags, unsigned mode) {
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    char resolved[PATH_MAX];
    if (Resolve(path, RootFor(path), resolved, sizeof(resolved)) != 0) return -1;
    return open(resolved, flags | O_CLOEXEC, static_cast<mode_t>(mode));
}
