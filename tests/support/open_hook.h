// The one exported open() of a test program that stands in for it: a
// program links open_hook.cpp (CMake: charger_open_hook) and defines
// OnOpen(), which sees every open(2) of the process with its mode already
// taken from the arguments. Calls go on with RawOpen, which never comes back
// here.
//
// A test can also plan, per device path, a pause before every open of the
// path and an error that every open of it then fails with: the planned
// error is returned before OnOpen() is reached, so OnOpen() never sees
// those opens.
#pragma once

#include <stddef.h>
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

// Every open of devicePath below the root ("/sys/...", "/oeminfo/12") whose
// access mode is accessMode (-1: any) first sleeps pauseMicros, then fails
// with error (0: goes on). A new plan for the same path and mode replaces the
// old one; a few paths can be planned at once.
void PlanOpen(const char *devicePath, int accessMode, unsigned pauseMicros, int error);
// Forgets every plan and the count below.
void ClearOpenPlans();
// Opens failed by a planned error since the last clear.
size_t PlannedFailures();

}  // namespace charger_test
