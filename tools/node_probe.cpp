#include "node_probe.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "catalog/nodes.h"
#include "scene_forms.h"

#if CHARGER_HOST_BUILD
#include "host_root.h"
#endif

namespace chargerctl {

bool ResolveDevicePath(const char *devicePath, char *out, size_t outSize) {
#if CHARGER_HOST_BUILD
    return KvResolveNodePath(devicePath, out, outSize) == 0;
#else
    const size_t length = std::strlen(devicePath);
    if (length >= outSize) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(out, devicePath, length + 1);
    return true;
#endif
}

FileRead ReadDeviceFile(const char *devicePath) {
    char path[PATH_MAX];
    if (!ResolveDevicePath(devicePath, path, sizeof(path))) return {errno, ""};
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {errno, ""};
    // As the library's seam: a node is a regular file, a character device or
    // a directory; anything else is refused as a node that does not open.
    struct stat st {};
    if (fstat(fd, &st) != 0 ||
        !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode) || S_ISDIR(st.st_mode))) {
        close(fd);
        return {ENXIO, ""};
    }
    FileRead result{0, ""};
    char buffer[4096];
    while (result.text.size() < kMaxFileRead) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = errno;
            break;
        }
        if (n == 0) break;
        result.text.append(buffer, static_cast<size_t>(n));
    }
    if (result.text.size() > kMaxFileRead) result.text.resize(kMaxFileRead);
    close(fd);
    return result;
}

std::string UnreadFiles(const kv::Scene &scene) {
    const kv::Scene *reads = ReadsAs(scene);
    const KvSceneId id = (reads != nullptr ? reads : &scene)->id;
    std::string out;
    bool anyRead = false;
    for (const kv::NodeRow &row : kv::kNodeRows) {
        if (row.direction != KvNodeDirection::kRead && row.direction != KvNodeDirection::kBoth) {
            continue;
        }
        bool opened = false;
        for (size_t i = 0; i < row.sceneCount; ++i) opened = opened || row.scenes[i] == id;
        if (!opened) continue;
        const FileRead read = ReadDeviceFile(row.path);
        anyRead = anyRead || read.error == 0;
        if (read.error == 0) continue;
        out += (out.empty() ? "" : "; ") + std::string(row.path) + ": " + strerror(read.error);
    }
    // A scene of several files that reads one of them may fail for another
    // reason: the files are named only when none can be read.
    return anyRead ? std::string() : out;
}

}  // namespace chargerctl
