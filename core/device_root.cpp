#include "core/device_root.h"

#include "charger_bounded.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#if CHARGER_HOST_BUILD
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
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

// The file-system path that stands for a device path, and the root that
// applies (null: none). False with errno set for a null path (EINVAL) or one
// that does not fit (ENAMETOOLONG).
bool ResolveNode(const char *path, char (&resolved)[PATH_MAX], const char **root) {
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    *root = RootFor(path);
    return Resolve(path, *root, resolved, sizeof(resolved)) == 0;
}

#if CHARGER_HOST_BUILD
// Below a device root the nodes are regular files, which by themselves give
// neither of an attribute's guarantees: a write replaces the value whole, and
// a reader sees the old value or the new one. A write open therefore hands
// out a new file beside the node, "<node>.kvtmp.<pid>.<n>", and the close
// renames it over the node; a writer killed before that leaves the node as it
// was and a file that the next write of the node removes.
constexpr char kTmpMark[] = ".kvtmp.";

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

bool WithoutNonBlock(int fd) {
    const int fl = fcntl(fd, F_GETFL);
    return fl >= 0 && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0;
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
                strncmp(entry->d_name + nameLen, kTmpMark, sizeof(kTmpMark) - 1) != 0) {
                continue;
            }
            const long pid = PidIn(entry->d_name + nameLen + sizeof(kTmpMark) - 1);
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
    const int len =
        snprintf_s(pending.tmp, sizeof(pending.tmp), sizeof(pending.tmp) - 1, "%s%s%d.%lx", node,
                   kTmpMark, static_cast<int>(getpid()), counter.fetch_add(1));
    int fd = -1;
    if (len > 0) {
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

// What a descriptor opened below a device root stands for: a character
// device (the /dev/full of an unwritable node) or a directory as it is, a
// regular file as an attribute's store, anything else (a FIFO, a socket)
// refused before it could block.
// fd was opened with O_NONBLOCK added to flags; on success it has flags again
// and st describes it. On failure fd is closed.
bool KeepsAsNode(int fd, int flags, struct stat &st) {
    if (fstat(fd, &st) != 0) {
        CloseKeepingErrno(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISDIR(st.st_mode)) {
        close(fd);
        errno = ENXIO;
        return false;
    }
    if ((flags & O_NONBLOCK) == 0 && !WithoutNonBlock(fd)) {
        CloseKeepingErrno(fd);
        return false;
    }
    return true;
}

int AsNode(int fd, int flags, const char *resolved) {
    struct stat st;
    if (!KeepsAsNode(fd, flags, st)) return -1;
    if (!S_ISREG(st.st_mode) || (flags & O_ACCMODE) == O_RDONLY) return fd;
    return OpenReplacement(fd, resolved, st);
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
    char resolved[PATH_MAX];
    const char *root;
    if (!ResolveNode(path, resolved, &root)) return -1;
#if CHARGER_HOST_BUILD
    if (root != nullptr) {
        const int fd = open(resolved, flags | O_CLOEXEC | O_NONBLOCK);
        return fd < 0 ? -1 : AsNode(fd, flags, resolved);
    }
#endif
    return open(resolved, flags | O_CLOEXEC);
}

extern "C" int KvCloseNode(int fd, int keep) {
#if CHARGER_HOST_BUILD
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
#else
    (void)keep;
#endif
    close(fd);
    return 0;
}

extern "C" int KvCreateNode(const char *path, int flags, unsigned mode) {
    char resolved[PATH_MAX];
    const char *root;
    if (!ResolveNode(path, resolved, &root)) return -1;
#if CHARGER_HOST_BUILD
    if (root != nullptr) {
        const int fd = open(resolved, flags | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(mode));
        struct stat st;
        return fd >= 0 && KeepsAsNode(fd, flags, st) ? fd : -1;
    }
#endif
    return open(resolved, flags | O_CLOEXEC, static_cast<mode_t>(mode));
}
