#include "host_root.h"

#include "core/device_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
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

// fd, opened with O_NONBLOCK added to flags, as a root file: refused with
// ENXIO (and closed) unless it is a regular file, a character device or a
// directory, and handed back with flags again.
int AsRootFile(int fd, int flags) {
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

}  // namespace

int OpenRootFile(int folder, const char *path, int flags, unsigned mode) {
    return AsRootFile(
        openat(folder, path, flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode)), flags);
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

namespace {

// The device root that applies to path, or null: absolute paths only, and
// only while CHARGER_DEVICE_ROOT names something.
const char *RootFor(const char *path) {
    if (path[0] != '/') return nullptr;
    const char *root = getenv("CHARGER_DEVICE_ROOT");
    return root != nullptr && root[0] != '\0' ? root : nullptr;
}

int Resolve(const char *path, const char *root, char *out, size_t outSize) {
    size_t rootLen = root != nullptr ? strlen(root) : 0;
    while (rootLen > 0 && root[rootLen - 1] == '/') --rootLen;
    const size_t pathLen = strlen(path);
    if (rootLen + pathLen + 1 > outSize) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (rootLen > 0) memcpy(out, root, rootLen);
    memcpy(out + rootLen, path, pathLen + 1);
    return 0;
}

// The file-system path that stands for a device path, and whether a root
// applies. False with errno set for a null path (EINVAL) or one that does
// not fit (ENAMETOOLONG).
bool ResolveNode(const char *path, char (&resolved)[PATH_MAX], bool *rooted) {
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    const char *root = RootFor(path);
    *rooted = root != nullptr;
    return Resolve(path, root, resolved, sizeof(resolved)) == 0;
}

// Below a device root the nodes are regular files, which by themselves give
// neither of an attribute's guarantees: a write replaces the value whole, and
// a reader sees the old value or the new one. A write open therefore hands
// out a new file beside the node, "<node>.kvtmp.<pid>.<n>", and the close
// renames it over the node; a writer killed before that leaves the node as it
// was and a file that the next write of the node removes.
constexpr char kNodeTmpMark[] = ".kvtmp.";

// Write opens between open and close, found by descriptor. A slot is taken
// by setting fd from -1 to kClaiming, and given back (-1) before the
// descriptor is closed, so a descriptor number is never looked up stale.
constexpr int kPendingSlots = 64;
constexpr int kClaiming = -2;
struct PendingWrite {
    std::atomic<int> fd{-1};
    size_t nodeLen;  // tmp begins with the node's path
    char tmp[PATH_MAX];
};
PendingWrite gPending[kPendingSlots];
std::atomic<int> gPendingCount{0};

void CloseKeepingErrno(int fd) {
    const int saved = errno;
    close(fd);
    errno = saved;
}

// The decimal number at text up to the next '.', or -1.
long PidIn(const char *text) {
    long pid = 0;
    const char *p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        pid = pid * 10 + (*p - '0');
        if (pid > INT_MAX) return -1;
    }
    return p != text && *p == '.' ? pid : -1;
}

// Removes the node's replacement files whose writer no longer runs. Entries
// are read into one stack buffer: the charger paths allocate nothing.
void RemoveStaleReplacements(const char *node) {
    const char *slash = strrchr(node, '/');
    if (slash == nullptr) return;
    char folder[PATH_MAX];
    const size_t folderLen = static_cast<size_t>(slash - node);
    if (folderLen == 0 || folderLen >= sizeof(folder)) return;
    memcpy(folder, node, folderLen);
    folder[folderLen] = '\0';
    const char *name = slash + 1;
    const size_t nameLen = strlen(name);
    const int dir = openat(AT_FDCWD, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    alignas(dirent64) char entries[4096];
    ssize_t n;
    while ((n = getdents64(dir, entries, sizeof(entries))) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(entries + at);
            at += entry->d_reclen;
            if (strncmp(entry->d_name, name, nameLen) != 0 ||
                strncmp(entry->d_name + nameLen, kNodeTmpMark, sizeof(kNodeTmpMark) - 1) != 0) {
                continue;
            }
            const long pid = PidIn(entry->d_name + nameLen + sizeof(kNodeTmpMark) - 1);
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
                unlinkat(dir, entry->d_name, 0);
            }
        }
    }
    close(dir);
}

// Turns nodeFd, the write open of node, into the descriptor of a new
// replacement file, registered for KvCloseNode. The descriptor number stays
// the one the open gave, so whoever follows it from open to close sees one
// descriptor. On failure nodeFd is closed.
int OpenReplacement(int nodeFd, const char *node, const struct stat &st) {
    static std::atomic<unsigned long> counter{0};
    RemoveStaleReplacements(node);
    int slot = 0;
    for (; slot < kPendingSlots; ++slot) {
        int expected = -1;
        if (gPending[slot].fd.compare_exchange_strong(expected, kClaiming)) break;
    }
    if (slot == kPendingSlots) {
        close(nodeFd);
        errno = EMFILE;
        return -1;
    }
    PendingWrite &pending = gPending[slot];
    pending.nodeLen = strlen(node);
    const int len = snprintf(pending.tmp, sizeof(pending.tmp), "%s%s%d.%lx", node, kNodeTmpMark,
                             static_cast<int>(getpid()), counter.fetch_add(1));
    int fd = -1;
    if (len > 0 && static_cast<size_t>(len) < sizeof(pending.tmp)) {
        fd = openat(AT_FDCWD, pending.tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    } else {
        errno = ENAMETOOLONG;
    }
    if (fd >= 0) {
        const bool moved = fchmod(fd, st.st_mode & 07777) == 0 && dup3(fd, nodeFd, O_CLOEXEC) >= 0;
        CloseKeepingErrno(fd);
        if (!moved) {
            CloseKeepingErrno(nodeFd);
            unlinkat(AT_FDCWD, pending.tmp, 0);
            fd = -1;
        }
    } else {
        CloseKeepingErrno(nodeFd);
    }
    if (fd < 0) {
        pending.fd.store(-1, std::memory_order_release);
        return -1;
    }
    gPendingCount.fetch_add(1, std::memory_order_relaxed);
    pending.fd.store(nodeFd, std::memory_order_release);
    return nodeFd;
}

}  // namespace

}  // namespace charger_host

// The seam for host builds. A path below a device root is opened as the
// stand-ins open the root's own files (never blocking, a FIFO refused), with
// open(2) itself, so that whatever stands in for it in a test sees the
// library's opens; a write open of a regular file goes to its replacement.

extern "C" int KvResolveNodePath(const char *path, char *out, size_t outSize) {
    if (path == nullptr || out == nullptr || outSize == 0) {
        errno = EINVAL;
        return -1;
    }
    return charger_host::Resolve(path, charger_host::RootFor(path), out, outSize);
}

extern "C" int KvOpenNode(const char *path, int flags) {
    using namespace charger_host;
    char resolved[PATH_MAX];
    bool rooted;
    if (!ResolveNode(path, resolved, &rooted)) return -1;
    if (!rooted) return open(resolved, flags | O_CLOEXEC);
    const int fd = AsRootFile(open(resolved, flags | O_NONBLOCK | O_CLOEXEC), flags);
    if (fd < 0 || (flags & O_ACCMODE) == O_RDONLY) return fd;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        CloseKeepingErrno(fd);
        return -1;
    }
    return S_ISREG(st.st_mode) ? OpenReplacement(fd, resolved, st) : fd;
}

extern "C" int KvCloseNode(int fd, int keep) {
    using namespace charger_host;
    if (fd >= 0 && gPendingCount.load(std::memory_order_relaxed) > 0) {
        for (PendingWrite &pending : gPending) {
            if (pending.fd.load(std::memory_order_acquire) != fd) continue;
            char tmp[PATH_MAX];
            char node[PATH_MAX];
            memcpy(tmp, pending.tmp, sizeof(tmp));
            memcpy(node, pending.tmp, pending.nodeLen);
            node[pending.nodeLen] = '\0';
            gPendingCount.fetch_sub(1, std::memory_order_relaxed);
            pending.fd.store(-1, std::memory_order_release);
            int rc = 0;
            if (keep != 0 && rename(tmp, node) != 0) rc = -1;
            if (keep == 0 || rc != 0) {
                const int saved = errno;
                unlink(tmp);
                errno = saved;
            }
            if (close(fd) != 0 && rc == 0 && keep != 0) rc = -1;
            return rc;
        }
    }
    close(fd);
    return 0;
}

extern "C" int KvCreateNode(const char *path, int flags, unsigned mode) {
    using namespace charger_host;
    char resolved[PATH_MAX];
    bool rooted;
    if (!ResolveNode(path, resolved, &rooted)) return -1;
    if (!rooted) return open(resolved, flags | O_CLOEXEC, static_cast<mode_t>(mode));
    return AsRootFile(open(resolved, flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode)),
                      flags);
}
