// The one exported open() of a test program that stands in for it: a
// program links open_hook.cpp (CMake: charger_open_hook) and defines
// OnOpen(), which sees every open(2) of the process with its mode already
// taken from the arguments. Calls go on with RawOpen, which never comes back
// here.
#pragma once

#include <sys/types.h>

int OnOpen(const char *path, int flags, mode_t mode);

namespace charger_test {

// openat(2) as a raw system call.
int RawOpen(const char *path, int flags, mode_t mode = 0);
// The rest of path after CHARGER_DEVICE_ROOT ("/sys/...", or "" for the root
// itself), or null when no root is set or path is not below it.
const char *BelowDeviceRoot(const char *path);
// The root's own files, which are no device nodes: the properties file and
// the OEM-information records. relative is a BelowDeviceRoot() result.
bool IsRootBookkeeping(const char *relative);

}  // namespace charger_test
