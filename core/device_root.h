// The one seam through which the library opens device files. A device build
// opens each path as given (core/device_root.cpp). A host build links the
// host platform's implementation instead (platform/common/host_root.cpp),
// which places every absolute path below CHARGER_DEVICE_ROOT, read at every
// call, and gives the files there an attribute's guarantees.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// open(2) of a device path (no creation flags); O_CLOEXEC is always added.
// Close the descriptor with KvCloseNode. Below a host device root a node
// must be a regular file, a character device or a directory: anything else
// (a FIFO, a socket) is refused with ENXIO without blocking. A regular file
// behaves as an attribute's store: a write open gives a new file beside the
// node that KvCloseNode puts in the node's place, so a write replaces the
// value whole, a reader sees the old or the new value, and a writer killed
// at any point leaves the old one; a write of zero bytes leaves the node as
// it was, the node keeps its owner, group and mode, and a node whose folder
// the writer may not write is written in place (the rules in full:
// platform/common/host_root.h).
// Returns the descriptor, or -1 with errno set.
int KvOpenNode(const char *path, int flags);

// Closes a descriptor of KvOpenNode. keep says whether a write open's value
// takes the node's place (nonzero, after a successful write) or is dropped.
// Returns 0, or -1 with errno set when the value could not be put in place.
int KvCloseNode(int fd, int keep);

// open(2) of a device file that may be created: flags are passed as given
// (O_CREAT, O_EXCL, O_NOFOLLOW, ...) and nothing is added but O_CLOEXEC;
// below a host device root the file is written in place, and a file that is
// no regular file, character device or directory is refused as by
// KvOpenNode. mode applies on creation. Close it with close(2).
// Returns the descriptor, or -1 with errno set.
int KvCreateNode(const char *path, int flags, unsigned mode);

#ifdef __cplusplus
}
#endif
