// Stands in for the C library's open(), write() and close(): exported from the
// test program, so the library's calls land here and go on as raw system calls.
#undef _FORTIFY_SOURCE
#include "tests/write/node_journal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <utility>

#include "support/open_hook.h"
#include "support/sleep_stub.h"

namespace write_test {
namespace {

// write() is given only a descriptor, so the node and access mode are remembered from the open for
// use in the event.
struct OpenNode {
    std::string node;
    int accessMode;
};

// Guards the four containers below. Record() does not take it, so its callers must hold it
// already.
std::mutex gLock;
std::vector<NodeEvent> gEvents;
std::map<std::pair<std::string, int>, Fault> gFaults;
std::map<std::string, int> gOpens;
std::map<int, OpenNode> gOpenNodes;

// The device path of a host path below the root, or empty for any other file
// (the root's properties and OEM records included).
std::string DeviceNode(const char *path) {
    const char *relative = charger_test::BelowDeviceRoot(path);
    // A remainder without a leading slash is not a path below the root, so it counts as any other
    // file.
    if (relative == nullptr || relative[0] != '/' || charger_test::IsRootBookkeeping(relative)) {
        return "";
    }
    return relative;
}

void Record(const std::string &node, int accessMode, Outcome outcome, std::string bytes) {
    // The sleep count is taken at the moment of the event, which later lets Steps() put sleeps and
    // events in one order.
    gEvents.push_back(
        {node, accessMode, outcome, std::move(bytes), charger_test::SleepCalls().size()});
}

}  // namespace

void PlanFault(const std::string &node, int ordinal, Fault fault) {
    std::lock_guard<std::mutex> lock(gLock);
    // Planning the same node and ordinal again replaces the earlier fault.
    gFaults[{node, ordinal}] = fault;
}

void ResetNodeJournal() {
    std::lock_guard<std::mutex> lock(gLock);
    gEvents.clear();
    gFaults.clear();
    // gOpenNodes stays as it is: a descriptor still open across a reset keeps its node, so its
    // later writes are recorded.
    gOpens.clear();
}

std::vector<NodeEvent> NodeEvents() {
    std::lock_guard<std::mutex> lock(gLock);
    return gEvents;
}

std::vector<std::string> Steps() {
    const std::vector<NodeEvent> events = NodeEvents();
    const std::vector<unsigned> sleeps = charger_test::SleepCalls();
    std::vector<std::string> steps;
    size_t slept = 0;
    // Emits the sleeps not yet listed, up to count. With events at 0 and 2 sleeps and three sleeps
    // in all, the result is event, sleep, sleep, event, sleep. The second bound keeps the index
    // inside the sleep list.
    auto sleepUntil = [&](size_t count) {
        for (; slept < count && slept < sleeps.size(); ++slept)
            steps.push_back("sleep " + std::to_string(sleeps[slept]));
    };
    for (const NodeEvent &e : events) {
        sleepUntil(e.sleepsBefore);
        switch (e.outcome) {
            case Outcome::kWritten:
                steps.push_back(e.node + " <- " + e.bytes);
                break;
            case Outcome::kRefused:
                steps.push_back(e.node + " <- " + e.bytes + " refused");
                break;
            case Outcome::kMissing:
                steps.push_back(e.node + " missing");
                break;
            case Outcome::kOpenedForReading:
                steps.push_back(e.node + " read");
                break;
        }
    }
    // Sleeps after the last event have no event to bring them in.
    sleepUntil(sleeps.size());
    return steps;
}

}  // namespace write_test

using write_test::gLock;

int OnOpen(const char *path, int flags, mode_t mode) {
    const std::string node = write_test::DeviceNode(path);
    if (node.empty()) return charger_test::RawOpen(path, flags, mode);

    std::lock_guard<std::mutex> lock(gLock);
    const int accessMode = flags & O_ACCMODE;
    // Failed opens count too. With a fault planned for ordinal 2, the second open fails and the
    // third goes through.
    const int ordinal = ++write_test::gOpens[node];
    auto planned = write_test::gFaults.find({node, ordinal});
    int fd;
    if (planned == write_test::gFaults.end()) {
        fd = charger_test::RawOpen(path, flags, mode);
    } else if (planned->second == write_test::Fault::kMissing) {
        errno = ENOENT;
        fd = -1;
    } else {
        // The open succeeds and writes then fail with ENOSPC. The access mode is kept, and O_CREAT
        // is dropped because the device exists.
        fd = charger_test::RawOpen("/dev/full", flags & ~O_CREAT);
    }
    if (fd < 0) {
        // Recording allocates memory and may change errno, which the caller reads after a failed
        // open.
        const int saved = errno;
        write_test::Record(node, accessMode, write_test::Outcome::kMissing, "");
        errno = saved;
        return fd;
    }
    // Assignment, not insertion, so a reused descriptor number takes the new node.
    write_test::gOpenNodes[fd] = {node, accessMode};
    // An open that allows writing leaves no event of its own; it shows through its writes.
    if (accessMode == O_RDONLY)
        write_test::Record(node, accessMode, write_test::Outcome::kOpenedForReading, "");
    return fd;
}

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void *data,
                                                                size_t length) {
    const ssize_t n = syscall(SYS_write, fd, data, length);
    const int saved = errno;
    {
        std::lock_guard<std::mutex> lock(gLock);
        auto open = write_test::gOpenNodes.find(fd);
        if (open != write_test::gOpenNodes.end()) {
            // The event holds all the bytes given, even if the system call accepted fewer.
            write_test::Record(
                open->second.node, open->second.accessMode,
                n < 0 ? write_test::Outcome::kRefused : write_test::Outcome::kWritten,
                std::string(static_cast<const char *>(data), length));
        }
    }
    errno = saved;
    return n;
}

extern "C" __attribute__((visibility("default"))) int close(int fd) {
    {
        std::lock_guard<std::mutex> lock(gLock);
        // Erased before the system call. Once closed, the number can be handed to another thread's
        // open, and erasing then would drop that new entry.
        write_test::gOpenNodes.erase(fd);
    }
    return static_cast<int>(syscall(SYS_close, fd));
}
