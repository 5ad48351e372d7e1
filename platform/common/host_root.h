// The host platform side of a device root: the host implementation of the
// library's device-file seam (KvOpenNode, KvCloseNode, KvCreateNode, declared
// by core/device_root.h), the path resolution that chargerctl shares with it,
// and the root lookup of the stand-ins that keep files (properties, OEM
// records). Not part of any platform interface; device builds have none of it.
//
// A write of a node below a root acts as a kernel attribute file takes one:
// - The value replaces the node whole: a write open gives a new file beside
//   the node, "<node>.kvtmp.<pid>.<random>.<n>" (the pid, a random part drawn
//   once per process, a counter; a name taken already is passed over), which
//   KvCloseNode renames over the node. A reader sees the old value or the new
//   one; a writer killed at any point leaves the old one.
// - The writer holds a lock (flock) on its file from its creation until the
//   rename or the drop; where the system can, the file is made unnamed
//   (O_TMPFILE) and locked before it gets its name. The cleanup at each write open removes a node's
//   leftover only when it can take that lock: never a live writer's file, in
//   any process or pid namespace, always a killed writer's, whatever its pid.
// - A write of zero bytes leaves the node as it was.
// - The node keeps its owner, group and permission bits; setuid, setgid and
//   sticky bits are never carried over.
// - Where the new file cannot be made beside the node (a folder the writer
//   may not write, a read-only file system, a name too long) or be given the
//   node's owner and group (a writer that is not root), the node, which the
//   open found writable, is written in place: opened without truncation, cut
//   by the close to what the write wrote, so a failed or empty write leaves it
//   as it was. Only such a write can be seen half done by a reader.
// - Any number of writes may be open at once: past 64 at a time in one
//   process, a write open waits for one of them to close; it never fails for
//   that.
#pragma once

#include <cstddef>

extern "C" {
// Writes the file-system path that stands for the device path into out: the
// path below CHARGER_DEVICE_ROOT (read at every call) when it is absolute and
// the variable names a folder, else the path itself. Returns 0, or -1 when it
// does not fit (errno ENAMETOOLONG) or an argument is null (errno EINVAL).
int KvResolveNodePath(const char *path, char *out, size_t outSize);
}

namespace charger_host {

// The most a stand-in reads of one of the root's own files; a larger file
// (a link to /dev/zero, say) is a failed read, never an endless one.
inline constexpr size_t kMaxRootFileSize = 64 * 1024;

// openat(2) of a file the stand-ins keep in the root, which must never block:
// opened with O_NONBLOCK, then refused with ENXIO unless it is a regular
// file, a character device or a directory (a FIFO would wait for a writer
// forever), and handed back without O_NONBLOCK. O_CLOEXEC is added.
// mode applies when flags create the file.
// Returns the descriptor, or -1 with errno set.
int OpenRootFile(int folder, const char *path, int flags, unsigned mode = 0);

// Writes "<CHARGER_DEVICE_ROOT>/<relative>" into out. Returns false when the
// variable is unset or empty, or when the path does not fit.
bool RootedPath(const char *relative, char *out, size_t outSize);

// A folder of the device root in which files are replaced whole. While an
// instance holds the folder, every other writer through this class, in any
// process or thread, waits for it, so a read-modify-write loses no update.
class ReplacingFolder {
  public:
    ReplacingFolder() = default;
    ~ReplacingFolder();
    ReplacingFolder(const ReplacingFolder &) = delete;
    ReplacingFolder &operator=(const ReplacingFolder &) = delete;

    // Opens and locks <root>/<relative>, or the root itself for "". With
    // create, a missing folder is made first. A named folder that is a
    // symbolic link is refused, so that no write is led out of the root.
    bool Open(const char *relative, bool create);

    // The folder's descriptor, for reading its files (openat).
    int fd() const { return fd_; }

    // Replaces the file name with size bytes of data: written to a new
    // temporary file (created exclusively, links not followed), flushed and
    // renamed over name, so a reader sees the old file or the new one and a
    // link planted at name is replaced, not followed. Temporary files of name
    // left by a writer that was killed are removed first.
    bool Replace(const char *name, const void *data, size_t size);

  private:
    int fd_ = -1;
};

}  // namespace charger_host
