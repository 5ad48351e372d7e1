#include "host_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace charger_host {

namespace {

// Attempts at a fresh temporary name before a replace gives up (a name is
// taken only when something else created it in the meantime).
constexpr int kNameAttempts = 8;

constexpr char kTmpMark[] = ".tmp.";

bool WriteAll(int fd, const char *p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// A name no other writer uses: "<name>.tmp.<pid>.<random>".
bool TemporaryName(const char *name, char *out, size_t outSize) {
    static std::atomic<uint64_t> counter{0};
    uint64_t salt = 0;
    if (getrandom(&salt, sizeof(salt), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(salt))) {
        salt = 0;
    }
    salt ^= counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull;
    int n = snprintf(out, outSize, "%s%s%d.%016llx", name, kTmpMark, static_cast<int>(getpid()),
                     static_cast<unsigned long long>(salt));
    return n > 0 && static_cast<size_t>(n) < outSize;
}

// Removes every "<name>.tmp.*" of the folder. Only the holder of the folder
// writes temporary files, so whatever is found was left by a killed writer.
// The entries are read with one stack buffer: the stand-ins' record writes
// allocate nothing, as the platform's do not.
void RemoveStaleTemporaries(int folder, const char *name) {
    if (lseek(folder, 0, SEEK_SET) != 0) return;
    const size_t nameLen = strlen(name);
    alignas(dirent64) char entries[4096];
    ssize_t n;
    while ((n = getdents64(folder, entries, sizeof(entries))) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(entries + at);
            at += entry->d_reclen;
            if (strncmp(entry->d_name, name, nameLen) == 0 &&
                strncmp(entry->d_name + nameLen, kTmpMark, sizeof(kTmpMark) - 1) == 0) {
                unlinkat(folder, entry->d_name, 0);
            }
        }
    }
}

}  // namespace

int OpenRootFile(int folder, const char *path, int flags) {
    const int fd = openat(folder, path, flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    int fl = -1;
    if (fstat(fd, &st) != 0 || (fl = fcntl(fd, F_GETFL)) < 0) {
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISDIR(st.st_mode)) {
        close(fd);
        errno = ENXIO;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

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

ReplacingFolder::~ReplacingFolder() {
    if (fd_ >= 0) close(fd_);  // releases the lock
}

bool ReplacingFolder::Open(const char *relative, bool create) {
    char path[4096];
    if (fd_ >= 0 || !RootedPath(relative, path, sizeof(path))) return false;
    const bool named = relative[0] != '\0';
    if (named && create) mkdir(path, 0755);  // an existing folder is fine
    // The root is the caller's choice and may be a link; a folder in it not.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (named ? O_NOFOLLOW : 0);
    int fd = open(path, flags);
    if (fd < 0) return false;
    int locked;
    do {
        locked = flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool ReplacingFolder::Replace(const char *name, const void *data, size_t size) {
    if (fd_ < 0 || name == nullptr || name[0] == '\0' || strchr(name, '/') != nullptr) return false;
    RemoveStaleTemporaries(fd_, name);
    char tmp[256];
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        if (!TemporaryName(name, tmp, sizeof(tmp))) return false;
        fd = openat(fd_, tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = WriteAll(fd, static_cast<const char *>(data), size) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || renameat(fd_, tmp, fd_, name) != 0) {
        unlinkat(fd_, tmp, 0);
        return false;
    }
    return true;
}

}  // namespace charger_host
