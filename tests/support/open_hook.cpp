/*
 * Answers the process's calls to open() from a small table of planned pauses and errors, and hands
 * the rest to OnOpen(). PlanOpen() fills a slot, each open looks up its path below the device root
 * and its access mode, and ClearOpenPlans() empties the table for the next test. A mutex guards
 * the table, and a copy of the matching plan is carried out of it before any waiting.
 * _FORTIFY_SOURCE goes before the first header because a fortified <fcntl.h> brings its own inline
 * open(), which would clash with the definition here.
 */
#undef _FORTIFY_SOURCE
#include "support/open_hook.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace charger_test {

namespace {

struct OpenPlan {
    char devicePath[256];  // empty: a free slot
    int accessMode;
    unsigned pauseMicros;
    int error;
};

struct PlannedOpen {
    unsigned pauseMicros;
    int error;
};

std::mutex gPlanLock;
OpenPlan gPlans[8];
std::atomic<bool> gPlanned{false};  // spares the lock while nothing is planned
std::atomic<size_t> gPlannedFailures{0};

bool Matches(const OpenPlan &plan, const char *relative, int flags) {
    return plan.devicePath[0] != '\0' && strcmp(plan.devicePath, relative) == 0 &&
           (plan.accessMode < 0 || plan.accessMode == (flags & O_ACCMODE));
}

// The plan of this open, or pause 0 and error 0.
PlannedOpen PlanOf(const char *path, int flags) {
    if (!gPlanned.load()) return {};
    const char *relative = BelowDeviceRoot(path);
    if (relative == nullptr) return {};
    std::lock_guard<std::mutex> lock(gPlanLock);
    for (const OpenPlan &plan : gPlans) {
        // The lowest slot wins when a plan for any mode (-1) and one for a single mode both fit,
        // so the one planned first applies.
        if (Matches(plan, relative, flags)) return {plan.pauseMicros, plan.error};
    }
    return {};
}

// nanosleep, not sleep(): test programs replace sleep() with a recorder.
void Pause(unsigned micros) {
    timespec left = {static_cast<time_t>(micros / 1000000),
                     static_cast<long>(micros % 1000000) * 1000};
    // An interrupted nanosleep() writes the time still to go into left, so the loop resumes with
    // the remainder rather than starting over.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

}  // namespace

int RawOpen(const char *path, int flags, mode_t mode) {
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

const char *BelowDeviceRoot(const char *path) {
    const char *root = getenv("CHARGER_DEVICE_ROOT");
    const size_t rootLen = root != nullptr ? strlen(root) : 0;
    if (rootLen == 0 || strncmp(path, root, rootLen) != 0) return nullptr;
    return path + rootLen;
}

bool IsRootBookkeeping(const char *relative) {
    return strcmp(relative, "/properties") == 0 || strncmp(relative, "/oeminfo/", 9) == 0;
}

void PlanOpen(const char *devicePath, int accessMode, unsigned pauseMicros, int error) {
    std::lock_guard<std::mutex> lock(gPlanLock);
    OpenPlan *slot = nullptr;
    for (OpenPlan &plan : gPlans) {
        if (strcmp(plan.devicePath, devicePath) == 0 && plan.accessMode == accessMode) {
            slot = &plan;
            break;
        }
        if (slot == nullptr && plan.devicePath[0] == '\0') slot = &plan;
    }
    // More paths than a test needs, or a path longer than a device path.
    if (slot == nullptr || strlen(devicePath) >= sizeof(slot->devicePath)) abort();
    memcpy(slot->devicePath, devicePath, strlen(devicePath) + 1);
    slot->accessMode = accessMode;
    slot->pauseMicros = pauseMicros;
    slot->error = error;
    gPlanned.store(true);
}

void ClearOpenPlans() {
    std::lock_guard<std::mutex> lock(gPlanLock);
    for (OpenPlan &plan : gPlans) plan = {};
    gPlanned.store(false);
    gPlannedFailures.store(0);
}

size_t PlannedFailures() { return gPlannedFailures.load(); }

}  // namespace charger_test

extern "C" __attribute__((visibility("default"))) int open(const char *path, int flags, ...) {
    mode_t mode = 0;
    // O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared. A plain directory
    // open would pass a simple bit test, and va_arg would then read an argument that was not
    // passed.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    const charger_test::PlannedOpen plan = charger_test::PlanOf(path, flags);
    if (plan.pauseMicros > 0) charger_test::Pause(plan.pauseMicros);
    if (plan.error != 0) {
        charger_test::gPlannedFailures.fetch_add(1);
        // errno is set last, after the pause and the count, so the caller sees the planned error.
        errno = plan.error;
        return -1;
    }
    return OnOpen(path, flags, mode);
}
