#include "host_root.h"

#include <cstdlib>
#include <cstring>

namespace charger_host {

bool RootedPath(const char *relative, char *out, size_t outSize) {
    const char *root = getenv("CHARGER_DEVICE_ROOT");
    if (root == nullptr || root[0] == '\0' || relative == nullptr) return false;
    size_t rootLen = strlen(root);
    while (rootLen > 1 && root[rootLen - 1] == '/') --rootLen;
    while (relative[0] == '/') ++relative;
    size_t relLen = strlen(relative);
    if (rootLen + 1 + relLen + 1 > outSize) return false;
    memcpy(out, root, rootLen);
    out[rootLen] = '/';
    memcpy(out + rootLen + 1, relative, relLen + 1);
    return true;
}

}  // namespace charger_host
