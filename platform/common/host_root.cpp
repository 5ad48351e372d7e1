#include "host_root.h"

#include "core/device_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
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
// none of an attribute's guarantees. A write open of one follows the rules in
// host_root.h: a new file beside the node, "<node>.kvtmp.<pid>.<random>.<n>",
// locked by its writer from its creation on and renamed over the node by the
// close; the node itself, written in place, where no such file can be made.
constexpr char kNodeTmpMark[] = ".kvtmp.";

enum class PendingKind { kReplacement, kInPlace };

// Write opens between open and close, found by descriptor. A slot is taken
// by setting fd from -1 to kClaiming, and given back (-1) before the
// descriptor is closed, so a descriptor number is never looked up stale.
// A writer that finds every slot taken waits until one is given back: the
// library holds one write open at a time in a thread, so the holders go on.
constexpr int kPendingSlots = 64;
constexpr int kClaiming = -2;
struct PendingWrite {
    std::atomic<int> fd{-1};
    PendingKind kind;
    size_t nodeLen;  // tmp begins with the node's path
    char tmp[PATH_MAX];
};
PendingWrite gPending[kPendingSlots];
std::atomic<int> gPendingCount{0};
std::atomic<unsigned> gSlotsFreed{0};  // counts the slots given back, for waiters

PendingWrite &ClaimSlot() {
    for (;;) {
        const unsigned freed = gSlotsFreed.load(std::memory_order_acquire);
        for (PendingWrite &pending : gPending) {
            int expected = -1;
            if (pending.fd.compare_exchange_strong(expected, kClaiming)) return pending;
        }
        gSlotsFreed.wait(freed, std::memory_order_acquire);
    }
}

void FreeSlot(PendingWrite &pending) {
    pending.fd.store(-1, std::memory_order_release);
    gSlotsFreed.fetch_add(1, std::memory_order_acq_rel);
    gSlotsFreed.notify_all();
}

void CloseKeepingErrno(int fd) {
    const int saved = errno;
    close(fd);
    errno = saved;
}

// The random part of this process's replacement names, drawn once per
// process (again in a forked child): with the pid and a counter it makes a
// name no other writer uses, in this pid namespace or another.
uint64_t ProcessRandom() {
    static std::atomic<pid_t> drawnBy{0};
    static std::atomic<uint64_t> drawn{0};
    const pid_t pid = getpid();
    if (drawnBy.load(std::memory_order_acquire) != pid) {
        uint64_t value = 0;
        if (getrandom(&value, sizeof(value), GRND_NONBLOCK) !=
            static_cast<ssize_t>(sizeof(value))) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            value = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ static_cast<uint64_t>(now.tv_sec) ^
                    reinterpret_cast<uintptr_t>(&now);
        }
        drawn.store(value, std::memory_order_relaxed);
        drawnBy.store(pid, std::memory_order_release);
    }
    return drawn.load(std::memory_order_relaxed);
}

bool SameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes name, a replacement file of the folder dir, when no writer holds
// it: its lock is taken (so no live writer, in any process or pid namespace,
// has it) and the name still stands for the file locked. A file that cannot
// be opened to take its lock is left alone.
void RemoveIfUnheld(int dir, const char *name) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openat(dir, name, O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES) fd = openat(dir, name, O_WRONLY | kFlags);
    if (fd < 0) return;
    struct stat held, named;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named)) {
        unlinkat(dir, name, 0);
    }
    close(fd);
}

// Removes the node's replacement files that no writer holds, left by writers
// that were killed. Entries are read into one stack buffer: the charger paths
// allocate nothing.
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
            if (strncmp(entry->d_name, name, nameLen) == 0 &&
                strncmp(entry->d_name + nameLen, kNodeTmpMark, sizeof(kNodeTmpMark) - 1) == 0) {
                RemoveIfUnheld(dir, entry->d_name);
            }
        }
    }
    close(dir);
}

// The name of the next replacement file of node in tmp; false (ENAMETOOLONG)
// when it does not fit.
bool ReplacementName(const char *node, char (&tmp)[PATH_MAX]) {
    static std::atomic<unsigned long> counter{0};
    const int len =
        snprintf(tmp, sizeof(tmp), "%s%s%d.%016llx.%lx", node, kNodeTmpMark,
                 static_cast<int>(getpid()), static_cast<unsigned long long>(ProcessRandom()),
                 counter.fetch_add(1, std::memory_order_relaxed));
    if (len <= 0 || static_cast<size_t>(len) >= sizeof(tmp)) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

// The replacement made unnamed in the node's folder (O_TMPFILE) and locked
// before it gets its name, so no cleanup ever sees it unlocked. -1 where the
// file system or the kernel cannot (the named way below is taken then).
int CreateLockedThenNamed(const char *node, char (&tmp)[PATH_MAX]) {
    const char *slash = strrchr(node, '/');
    if (slash == nullptr || slash == node) return -1;
    char folder[PATH_MAX];
    const size_t folderLen = static_cast<size_t>(slash - node);
    memcpy(folder, node, folderLen);
    folder[folderLen] = '\0';
    const int fd = openat(AT_FDCWD, folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {  // nobody else has it
        close(fd);
        return -1;
    }
    char self[64];
    snprintf(self, sizeof(self), "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        if (!ReplacementName(node, tmp)) break;
        if (linkat(fd, "", AT_FDCWD, tmp, AT_EMPTY_PATH) == 0 ||
            linkat(AT_FDCWD, self, AT_FDCWD, tmp, AT_SYMLINK_FOLLOW) == 0) {
            return fd;
        }
        if (errno != EEXIST) break;
    }
    close(fd);
    return -1;
}

// A new replacement file beside node, its path in tmp, locked before any
// cleanup can take it: made unnamed and locked first where the system can,
// else created by name and locked, a file that a cleanup took between its
// creation and the lock passed over (the cleanup removes it), and so is a
// name taken already. Returns the descriptor, or -1 with errno set.
int CreateReplacement(const char *node, char (&tmp)[PATH_MAX]) {
    if (const int fd = CreateLockedThenNamed(node, tmp); fd >= 0) return fd;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        if (!ReplacementName(node, tmp)) return -1;
        const int fd =
            openat(AT_FDCWD, tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // A file system without locks lets no cleanup take the file either.
        const bool held = flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        struct stat mine, named;
        if (held && fstat(fd, &mine) == 0 && mine.st_nlink > 0 && lstat(tmp, &named) == 0 &&
            SameFile(mine, named)) {
            return fd;
        }
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Gives the replacement file fd the node's owner, group and permission bits
// (setuid, setgid and sticky bits never). False when the writer may not.
bool TakeNodeOwnership(int fd, const struct stat &node) {
    struct stat mine;
    if (fstat(fd, &mine) != 0) return false;
    if ((mine.st_uid != node.st_uid || mine.st_gid != node.st_gid) &&
        fchown(fd, node.st_uid, node.st_gid) != 0) {
        return false;
    }
    return fchmod(fd, node.st_mode & 0777) == 0;
}

// Why a replacement file could not be made beside the node, when the node is
// then written in place: a folder the writer may not write, a read-only file
// system, a name too long for the folder.
bool WritesInPlace(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

// Registers nodeFd, the write open of node, for KvCloseNode: turned into the
// descriptor of a new replacement file where one can be made with the node's
// owner and group, else kept as the node's own, written in place. The
// descriptor number stays the one the open gave, so whoever follows it from
// open to close sees one descriptor. On failure nodeFd is closed.
int OpenNodeWrite(int nodeFd, const char *node, const struct stat &st) {
    RemoveStaleReplacements(node);
    PendingWrite &pending = ClaimSlot();
    pending.nodeLen = strlen(node);
    pending.kind = PendingKind::kReplacement;
    const int fd = CreateReplacement(node, pending.tmp);
    bool failed = false;
    if (fd < 0) {
        if (WritesInPlace(errno)) {
            pending.kind = PendingKind::kInPlace;
        } else {
            failed = true;
        }
    } else if (!TakeNodeOwnership(fd, st)) {
        CloseKeepingErrno(fd);
        unlink(pending.tmp);
        pending.kind = PendingKind::kInPlace;
    } else {
        failed = dup3(fd, nodeFd, O_CLOEXEC) < 0;
        CloseKeepingErrno(fd);
        if (failed) unlink(pending.tmp);
    }
    if (failed) {
        CloseKeepingErrno(nodeFd);
        FreeSlot(pending);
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
    return S_ISREG(st.st_mode) ? OpenNodeWrite(fd, resolved, st) : fd;
}

extern "C" int KvCloseNode(int fd, int keep) {
    using namespace charger_host;
    if (fd >= 0 && gPendingCount.load(std::memory_order_relaxed) > 0) {
        for (PendingWrite &pending : gPending) {
            if (pending.fd.load(std::memory_order_acquire) != fd) continue;
            char tmp[PATH_MAX];
            char node[PATH_MAX];
            const PendingKind kind = pending.kind;
            memcpy(tmp, pending.tmp, sizeof(tmp));
            memcpy(node, pending.tmp, pending.nodeLen);
            node[pending.nodeLen] = '\0';
            gPendingCount.fetch_sub(1, std::memory_order_relaxed);
            FreeSlot(pending);
            int rc = 0;
            if (kind == PendingKind::kInPlace) {
                // Cut to what this write wrote; nothing written, nothing cut.
                const off_t written = keep != 0 ? lseek(fd, 0, SEEK_CUR) : 0;
                if (written > 0 && ftruncate(fd, written) != 0) rc = -1;
            } else {
                struct stat st;
                if (keep != 0 && fstat(fd, &st) == 0 && st.st_size == 0) keep = 0;  // zero bytes
                if (keep != 0 && rename(tmp, node) != 0) rc = -1;
                if (keep == 0 || rc != 0) {
                    const int saved = errno;
                    unlink(tmp);
                    errno = saved;
                }
            }
            if (close(fd) != 0 && rc == 0 && keep != 0) rc = -1;  // releases the file's lock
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
