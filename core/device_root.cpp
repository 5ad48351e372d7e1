#include "core/device_root.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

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
    // Below a device root the nodes are regular files; truncating on a write
    // open gives them an attribute's store semantics (a write replaces the
    // value) instead of leaving the tail of a longer old text.
    if (root != nullptr && (flags & O_ACCMODE) != O_RDONLY) flags |= O_TRUNC;
    return open(resolved, flags | O_CLOEXEC);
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
