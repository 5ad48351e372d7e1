// Host stand-in for liboeminfo: record N is the file <device root>/oeminfo/N.
#include <oeminfo.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "host_root.h"

namespace {

bool RecordPath(int id, char *out, size_t size) {
    char relative[32];
    snprintf(relative, sizeof(relative), "oeminfo/%d", id);
    return charger_host::RootedPath(relative, out, size);
}

bool ReadAll(int fd, char *p, size_t n) {
    while (n > 0) {
        ssize_t r = read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

}  // namespace

extern "C" int rmt_oeminfo_read(int id, int length, void *buffer) {
    if (id < 0 || length <= 0 || buffer == nullptr) return -1;
    char path[PATH_MAX];
    if (!RecordPath(id, path, sizeof(path))) return -1;
    int fd = charger_host::OpenRootFile(AT_FDCWD, path, O_RDONLY);
    if (fd < 0) return -1;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == length &&
              ReadAll(fd, static_cast<char *>(buffer), static_cast<size_t>(length));
    close(fd);
    return ok ? 0 : -1;
}

// Writers take turns on the oeminfo folder, each replacing its record through
// a temporary file of its own (see charger_host::ReplacingFolder).
extern "C" int rmt_oeminfo_write(int id, int length, const void *buffer) {
    if (id < 0 || length <= 0 || buffer == nullptr) return -1;
    char name[16];
    snprintf(name, sizeof(name), "%d", id);
    charger_host::ReplacingFolder folder;
    if (!folder.Open("oeminfo", /*create=*/true)) return -1;  // made for the first record
    return folder.Replace(name, buffer, static_cast<size_t>(length)) ? 0 : -1;
}
