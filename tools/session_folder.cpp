#include "session_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace chargerctl {
namespace {

namespace fs = std::filesystem;

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string_view> Components(std::string_view relative) {
    std::vector<std::string_view> parts;
    while (!relative.empty()) {
        const size_t slash = relative.find('/');
        parts.push_back(relative.substr(0, slash));
        if (slash == std::string_view::npos) break;
        relative.remove_prefix(slash + 1);
    }
    return parts;
}

}  // namespace

bool IsPlainRelativePath(std::string_view relative) {
    if (relative.empty() || relative.front() == '/' || relative.back() == '/') return false;
    for (std::string_view part : Components(relative)) {
        if (part.empty() || part == "." || part == "..") return false;
        if (part.find('\0') != std::string_view::npos) return false;
    }
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::optional<SafeFolder> SafeFolder::Open(const std::string &path, std::string &error) {
    const int fd = open(path.c_str(), kDirFlags);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    return SafeFolder(fd, path);
}

SafeFolder::SafeFolder(SafeFolder &&other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

SafeFolder::~SafeFolder() {
    if (fd_ >= 0) close(fd_);
}

int SafeFolder::OpenParent(std::string_view relative, bool create, std::string &name) const {
    if (!IsPlainRelativePath(relative)) {
        errno = EINVAL;
        return -1;
    }
    std::vector<std::string_view> parts = Components(relative);
    name = std::string(parts.back());
    parts.pop_back();
    int at = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (at < 0) return -1;
    for (std::string_view part : parts) {
        const std::string component(part);
        int next = openat(at, component.c_str(), kDirFlags);
        if (next < 0 && errno == ENOENT && create) {
            if (mkdirat(at, component.c_str(), 0755) != 0 && errno != EEXIST) {
                const int saved = errno;
                close(at);
                errno = saved;
                return -1;
            }
            next = openat(at, component.c_str(), kDirFlags);
        }
        const int saved = errno;
        close(at);
        if (next < 0) {
            errno = saved;
            return -1;
        }
        at = next;
    }
    return at;
}

int SafeFolder::CreateNew(std::string_view relative) const {
    std::string name;
    const int parent = OpenParent(relative, true, name);
    if (parent < 0) return -1;
    const int fd =
        openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const int saved = errno;
    close(parent);
    errno = saved;
    return fd;
}

bool SafeFolder::Replace(std::string_view relative, std::string_view bytes) const {
    std::string name;
    const int parent = OpenParent(relative, true, name);
    if (parent < 0) return false;
    // The new file's name is the node's own with a suffix of this process, so
    // that two replays never share one.
    const std::string temporary = "." + name + ".replay-" + std::to_string(getpid());
    unlinkat(parent, temporary.c_str(), 0);  // what a killed replay left
    int fd = openat(parent, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0644);
    bool ok = fd >= 0 && WriteAll(fd, bytes);
    int saved = errno;
    if (fd >= 0 && close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok) {
        // A stand-in folder in the node's place goes first: rename does not
        // replace a folder with a file.
        struct stat st {};
        if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            unlinkat(parent, name.c_str(), AT_REMOVEDIR);
        }
        if (renameat(parent, temporary.c_str(), parent, name.c_str()) != 0) {
            ok = false;
            saved = errno;
        }
    }
    if (!ok && fd >= 0) unlinkat(parent, temporary.c_str(), 0);
    close(parent);
    errno = saved;
    return ok;
}

bool SafeFolder::Remove(std::string_view relative) const {
    std::string name;
    const int parent = OpenParent(relative, false, name);
    if (parent < 0) return errno == ENOENT;
    struct stat st {};
    bool ok = true;
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        ok = unlinkat(parent, name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) == 0;
    } else {
        ok = errno == ENOENT;
    }
    const int saved = errno;
    close(parent);
    errno = saved;
    return ok;
}

bool SafeFolder::ReplaceWithFolder(std::string_view relative) const {
    std::string name;
    const int parent = OpenParent(relative, true, name);
    if (parent < 0) return false;
    struct stat st {};
    bool ok = true;
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISDIR(st.st_mode))
            ok = unlinkat(parent, name.c_str(), 0) == 0;
        else {
            close(parent);
            return true;  // a folder already
        }
    }
    if (ok) ok = mkdirat(parent, name.c_str(), 0755) == 0;
    const int saved = errno;
    close(parent);
    errno = saved;
    return ok;
}

SafeFolder::Entry SafeFolder::Look(std::string_view relative, std::string *bytes,
                                   size_t limit) const {
    std::string name;
    const int parent = OpenParent(relative, false, name);
    if (parent < 0) return errno == ENOENT ? Entry::kMissing : Entry::kOther;
    struct stat st {};
    Entry entry = Entry::kOther;
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        entry = errno == ENOENT ? Entry::kMissing : Entry::kOther;
    } else if (S_ISDIR(st.st_mode)) {
        entry = Entry::kFolder;
    } else if (S_ISREG(st.st_mode)) {
        entry = Entry::kFile;
        if (bytes != nullptr) {
            bytes->clear();
            const int fd =
                openat(parent, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                entry = Entry::kOther;
            } else {
                char buf[4096];
                for (;;) {
                    const ssize_t n = read(fd, buf, sizeof(buf));
                    if (n < 0 && errno == EINTR) continue;
                    if (n < 0 || bytes->size() + static_cast<size_t>(n) > limit) {
                        entry = Entry::kOther;
                        break;
                    }
                    if (n == 0) break;
                    bytes->append(buf, static_cast<size_t>(n));
                }
                close(fd);
            }
        }
    }
    close(parent);
    return entry;
}

int OpenEmptyFolder(const std::string &path, std::string &why) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            why = std::string("cannot be read: ") + std::strerror(errno);
            return -1;
        }
        if (mkdir(path.c_str(), 0755) != 0) {
            why = std::string("cannot be made: ") + std::strerror(errno);
            return -1;
        }
    } else if (S_ISLNK(st.st_mode)) {
        why = "is a symbolic link: name the directory itself";
        return -1;
    } else if (!S_ISDIR(st.st_mode)) {
        why = "exists and is not a directory";
        return -1;
    }
    // Whatever stood at path a moment ago, from here on only this folder counts.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &st) != 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return -1;
    }
    char refused[96] = {};
    if (st.st_uid != geteuid()) {
        std::snprintf(refused, sizeof(refused), "is owned by another user (uid %u, not %u)",
                      static_cast<unsigned>(st.st_uid), static_cast<unsigned>(geteuid()));
    } else if ((st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0) {
        std::snprintf(refused, sizeof(refused),
                      "may be written by other users and has no sticky bit (mode %04o)",
                      static_cast<unsigned>(st.st_mode & 07777));
    }
    if (refused[0] != '\0') {
        why = refused;
        close(fd);
        return -1;
    }
    const int listing = dup(fd);
    DIR *folder = listing >= 0 ? fdopendir(listing) : nullptr;
    if (folder == nullptr) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        if (listing >= 0) close(listing);
        close(fd);
        return -1;
    }
    bool empty = true;
    while (const dirent *entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    closedir(folder);
    if (!empty) {
        why = "exists and is not empty";
        close(fd);
        return -1;
    }
    return fd;
}

bool PathWithin(const std::string &path, const std::string &folder) {
    std::error_code ec;
    const fs::path f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return false;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue;
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

}  // namespace chargerctl
