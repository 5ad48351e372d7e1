// The one seam through which the library opens device files. Host builds
// (CHARGER_HOST_BUILD) prefix every absolute path with CHARGER_DEVICE_ROOT,
// read at every call; device builds open the path as given.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// open(2) of a device path (no creation flags); O_CLOEXEC is always added.
// Below a host device root a regular file behaves as an attribute's store
// until the descriptor is closed: a write open waits until no other caller
// has the file open through here, then truncates it, and a read open waits
// for a writer to close, so a write replaces the value whole and a reader
// sees the old or the new value.
// Returns the descriptor, or -1 with errno set.
int KvOpenNode(const char *path, int flags);

// open(2) of a device file that may be created: flags are passed as given
// (O_CREAT, O_EXCL, O_NOFOLLOW, ...) and nothing is added but O_CLOEXEC;
// no truncation below a host device root either. mode applies on creation.
// Returns the descriptor, or -1 with errno set.
int KvCreateNode(const char *path, int flags, unsigned mode);

// Writes the file-system path that stands for the device path into out.
// Returns 0, or -1 when it does not fit (errno ENAMETOOLONG) or an argument
// is null (errno EINVAL).
int KvResolveNodePath(const char *path, char *out, size_t outSize);

#ifdef __cplusplus
}
#endif
