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

bool WriteAll(int fd, const char *p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

extern "C" int rmt_oeminfo_read(int id, int length, void *buffer) {
    if (id < 0 || length <= 0 || buffer == nullptr) return -1;
    char path[PATH_MAX];
    if (!RecordPath(id, path, sizeof(path))) return -1;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == length &&
              ReadAll(fd, static_cast<char *>(buffer), static_cast<size_t>(length));
    close(fd);
    return ok ? 0 : -1;
}

extern "C" int rmt_oeminfo_write(int id, int length, const void *buffer) {
    if (id < 0 || length <= 0 || buffer == nullptr) return -1;
    char path[PATH_MAX];
    char tmp[PATH_MAX];
    if (!RecordPath(id, path, sizeof(path))) return -1;
    if (snprintf(tmp, sizeof(tmp), "%s.tmp.%d", path, static_cast<int>(getpid())) >=
        static_cast<int>(sizeof(tmp))) {
        return -1;
    }
    char dir[PATH_MAX];
    if (charger_host::RootedPath("oeminfo", dir, sizeof(dir))) mkdir(dir, 0755);  // first record
    int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    bool ok = WriteAll(fd, static_cast<const char *>(buffer), static_cast<size_t>(length)) &&
              fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp, path) != 0) {
        unlink(tmp);
        return -1;
    }
    return 0;
}
