#include "core/device_root.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

extern "C" int KvResolveNodePath(const char *path, char *out, size_t outSize) {
    if (path == nullptr || out == nullptr || outSize == 0) {
        errno = EINVAL;
        return -1;
    }
    const char *root = nullptr;
#if CHARGER_HOST_BUILD
    if (path[0] == '/') {
        root = getenv("CHARGER_DEVICE_ROOT");
        if (root != nullptr && root[0] == '\0') root = nullptr;
    }
#endif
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

extern "C" int KvOpenNode(const char *path, int flags) {
    char resolved[PATH_MAX];
    if (KvResolveNodePath(path, resolved, sizeof(resolved)) != 0) return -1;
    return open(resolved, flags | O_CLOEXEC);
}
