// The folders that record and replay write into, reached only through a
// descriptor of the folder the user named: every file and folder below it is
// opened relative to its parent's descriptor, without following a link
// (O_NOFOLLOW on each step), and a new file is made with O_EXCL, so nothing
// outside the folder is ever written, whatever links appear in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chargerctl {

// A path below a folder: components separated by '/', none empty, "." or "..".
bool IsPlainRelativePath(std::string_view relative);

// Writes all of bytes to fd; false with errno set.
bool WriteAll(int fd, std::string_view bytes);

class SafeFolder {
  public:
    // Opens path as a directory; a link at path is refused. Empty on failure,
    // with the system's message in error.
    static std::optional<SafeFolder> Open(const std::string &path, std::string &error);
    // Takes over fd, a folder's descriptor (OpenEmptyFolder's).
    static SafeFolder Adopt(int fd, std::string path) { return SafeFolder(fd, std::move(path)); }

    SafeFolder(SafeFolder &&other) noexcept;
    SafeFolder &operator=(SafeFolder &&) = delete;
    SafeFolder(const SafeFolder &) = delete;
    ~SafeFolder();

    const std::string &path() const { return path_; }

    // A descriptor of the folder that holds relative's last component (the
    // caller closes it), its folders made first when create is set; name
    // receives the last component. -1 with errno set on failure.
    int OpenParent(std::string_view relative, bool create, std::string &name) const;

    // A new file at relative (never there before), opened for writing.
    int CreateNew(std::string_view relative) const;

    // A new file with bytes, made beside relative and renamed over it, so a
    // reader sees the old entry or the whole new file.
    bool Replace(std::string_view relative, std::string_view bytes) const;

    // The entry at relative replaced by an empty folder, or removed (a file
    // or an empty folder); true when it was missing already.
    bool ReplaceWithFolder(std::string_view relative) const;
    bool Remove(std::string_view relative) const;

    // The bytes of the regular file at relative, at most limit; false when it
    // is missing, is no regular file, is larger or cannot be read.
    enum class Entry { kFile, kFolder, kMissing, kOther };
    Entry Look(std::string_view relative, std::string *bytes, size_t limit) const;

  private:
    SafeFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
};

// A folder that the user names for new contents (capture's and record's DIR,
// replay's ROOT), opened: made when it does not exist (its parent must), else
// it must be an empty folder. A link, a folder owned by another user and one
// that other users may write without the sticky bit are refused. The
// descriptor, or -1 with the reason ("exists and is not empty", ...) in why.
int OpenEmptyFolder(const std::string &path, std::string &why);

// Whether path lies in folder (both made absolute, links of existing parts
// resolved).
bool PathWithin(const std::string &path, const std::string &folder);

}  // namespace chargerctl
