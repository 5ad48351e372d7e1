// The charger read of "capacity" as it runs on a device, beside the bare
// open/read/close of the same node: no device root, the node at its real
// path in a memory file system of a private mount namespace.
#include <android/log.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/pair.h"
#include "charger_interface.h"

namespace pair {
namespace {

// Sets up and times one row: the library's read of a battery node against plain system calls on
// the same path. PrepareDeviceNode builds the node and proves one library read before the driver
// times anything; ReadOurs and ReadBase then only loop and check no result. A reason string from
// the setup makes the driver skip the row.
constexpr char kCapacity[] = "/sys/class/power_supply/battery/capacity";
constexpr char kValue[] = "87\n";

void Discard(const __android_log_message *) {}

void ReadOurs(const Args &, size_t iterations) {
    char result[CHARGER_RESULT_BUFFER_SIZE] = {};
    for (size_t i = 0; i < iterations; ++i) {
        int rc = KvCommGetPowerState(Opaque("capacity"), result);
        Keep(rc);
    }
}

void ReadBase(const Args &, size_t iterations) {
    char result[CHARGER_RESULT_SIZE] = {};
    for (size_t i = 0; i < iterations; ++i) {
        int fd = open(Opaque(kCapacity), O_RDONLY | O_CLOEXEC);
        ssize_t n = read(fd, result, sizeof(result));
        close(fd);
        Keep(n);
    }
}

}  // namespace

void AddDeviceRows(std::vector<Row> &rows) {
    // The goal caps the median ratio: 1040 ns against 1000 ns gives 1.04 and is met, 1.06 is
    // missed.
    rows.push_back({"read \"capacity\", device path", "open/read/close", ReadOurs, ReadBase, Args{},
                    1.05, true});
}

const char *PrepareDeviceNode() {
    if (unshare(CLONE_NEWNS) != 0) return "no private mount namespace (needs root)";
    // A new namespace inherits shared propagation, so without this the mount below could spread to
    // the rest of the system.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return "the mounts could not be made private";
    }
    if (mount("tmpfs", "/sys/class", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=0755") != 0) {
        return "no memory file system over /sys/class";
    }
    if (mkdir("/sys/class/power_supply", 0755) != 0 ||
        mkdir("/sys/class/power_supply/battery", 0755) != 0) {
        return "the node's folders could not be made";
    }
    int fd = open(kCapacity, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "the node could not be made";
    // Three bytes go in, '8', '7' and the newline, without the terminator.
    bool written = write(fd, kValue, sizeof kValue - 1) == static_cast<ssize_t>(sizeof kValue - 1);
    close(fd);
    if (!written) return "the node could not be written";
    unsetenv("CHARGER_DEVICE_ROOT");
    __android_log_set_logger(Discard);
    char result[CHARGER_RESULT_BUFFER_SIZE] = {};
    // The newline must survive the read, since the comparison is with the whole of kValue.
    if (KvCommGetPowerState("capacity", result) != 0 || strcmp(result, kValue) != 0) {
        return "the library does not read the node";
    }
    return nullptr;
}

}  // namespace pair
