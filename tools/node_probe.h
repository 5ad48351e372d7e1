// The tool's own look at a device file, below the device root in force as the
// library resolves it (a host build), or at the device's own path: what a
// failed read's reason names (the file and the system's error) and what
// check reads.
#pragma once

#include <string>

#include "catalog/scenes.h"

namespace chargerctl {

struct FileRead {
    int error;         // the errno of the open or read; 0 when it was read
    std::string text;  // at most kMaxFileRead bytes
};

inline constexpr size_t kMaxFileRead = 64 * 1024;

// The file that stands for a device path: below the device root, as the
// library's host seam places it (a host build), or the device's own path.
// False with errno set when it does not fit out.
bool ResolveDevicePath(const char *devicePath, char *out, size_t outSize);

// Opens the device file for reading without blocking (a FIFO gives no data
// and never waits) and reads it.
FileRead ReadDeviceFile(const char *devicePath);

// "PATH: MESSAGE" for each file that a read of the scene opens, joined by
// "; " (a scene read as another one: that one's files), when none of them
// can be read; empty when one can be read or the scene reads no file.
std::string UnreadFiles(const kv::Scene &scene);

}  // namespace chargerctl
