// Every device path the library opens goes through one seam that places it
// below CHARGER_DEVICE_ROOT in host builds.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>

#include "core/device_root.h"
#include "core/kv_node.h"
#include "host_root.h"
#include "support/device_root_fixture.h"

extern char **environ;

namespace {

class DeviceRootSeamTest : public charger_test::DeviceRootTest {};

std::string ReadFd(int fd) {
    char buf[64] = {};
    ssize_t n = read(fd, buf, sizeof(buf));
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

TEST_F(DeviceRootSeamTest, OpensBelowTheRootWithCloseOnExec) {
    WriteNode("/sys/class/power_supply/battery/capacity", "87\n");
    int fd = KvOpenNode("/sys/class/power_supply/battery/capacity", O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadFd(fd), "87\n");
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    close(fd);
}

TEST_F(DeviceRootSeamTest, RootIsReadAtEveryCall) {
    WriteNode("/proc/node", "first");
    std::string firstRoot = Root();
    std::string second = firstRoot + "/second";
    charger_test::WriteHostFile(second + "/proc/node", "second");

    int fd = KvOpenNode("/proc/node", O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadFd(fd), "first");
    close(fd);

    setenv("CHARGER_DEVICE_ROOT", (second + "//").c_str(), 1);  // trailing slashes are fine
    fd = KvOpenNode("/proc/node", O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadFd(fd), "second");
    close(fd);
}

TEST_F(DeviceRootSeamTest, UnsetOrEmptyRootMeansTheRealPath) {
    char out[PATH_MAX];
    for (const char *value : {static_cast<const char *>(nullptr), ""}) {
        if (value)
            setenv("CHARGER_DEVICE_ROOT", value, 1);
        else
            unsetenv("CHARGER_DEVICE_ROOT");
        ASSERT_EQ(KvResolveNodePath("/dev/dsm", out, sizeof(out)), 0);
        EXPECT_STREQ(out, "/dev/dsm");
    }
}

TEST_F(DeviceRootSeamTest, RefusesPathsThatDoNotFitAndNullArguments) {
    std::string longPath = "/sys/" + std::string(PATH_MAX, 'a');
    errno = 0;
    EXPECT_EQ(KvOpenNode(longPath.c_str(), O_RDONLY), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    char small[8];
    EXPECT_EQ(KvResolveNodePath("/sys/x", small, sizeof(small)), -1);
    EXPECT_EQ(KvResolveNodePath(nullptr, small, sizeof(small)), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(KvOpenNode(nullptr, O_RDONLY), -1);
}

TEST_F(DeviceRootSeamTest, NeverCreatesNodes) {
    EXPECT_EQ(KvOpenNode("/sys/class/kv_power/interface/iin", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(NodeExists("/sys/class/kv_power/interface/iin"));
}

TEST_F(DeviceRootSeamTest, WriteOpensReplaceTheValueLikeAnAttribute) {
    WriteNode("/sys/class/kv_power/interface/iin", "1850\n");
    int fd = KvOpenNode("/sys/class/kv_power/interface/iin", O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "0", 1), 1);
    EXPECT_EQ(ReadNode("/sys/class/kv_power/interface/iin"), "1850\n");  // until the close
    EXPECT_EQ(KvCloseNode(fd, 1), 0);
    EXPECT_EQ(ReadNode("/sys/class/kv_power/interface/iin"), "0");
    fd = KvOpenNode("/sys/class/kv_power/interface/iin", O_RDONLY);  // reads leave it alone
    ASSERT_GE(fd, 0);
    EXPECT_EQ(KvCloseNode(fd, 0), 0);
    EXPECT_EQ(ReadNode("/sys/class/kv_power/interface/iin"), "0");
}

// The simulated node behaves as an attribute's store: each write replaces
// the value whole, so with two writers and a reader on one node the reader
// sees one of the written values, never a mix of them or an empty node.
TEST_F(DeviceRootSeamTest, ConcurrentWritesReplaceTheValueWhole) {
    constexpr char kNode[] = "/sys/class/kv_power/charger/charge_data/iin_rt_current";
    constexpr int kRounds = 2000;
    const std::vector<std::string> values = {"1500", "7"};
    WriteNode(kNode, values[0]);
    std::atomic<int> writing{2};
    std::atomic<int> failedWrites{0};
    auto writer = [&](const std::string &value) {
        for (int i = 0; i < kRounds; ++i) {
            if (KvPwrWriteStr(kNode, value.c_str(), KV_NODE_READ_WRITE) != 0) ++failedWrites;
        }
        --writing;
    };
    int reads = 0;
    int broken = 0;                 // reads of anything but a whole value
    std::vector<std::string> seen;  // the first few of them
    std::thread first(writer, values[0]);
    std::thread second(writer, values[1]);
    while (writing.load() > 0 || reads < kRounds) {
        char buf[KV_NODE_TEXT_SIZE + 1] = {};
        const int code = KvPwrRead(kNode, buf);
        ++reads;
        if (code != 0 || (buf != values[0] && buf != values[1])) {
            if (++broken <= 5) seen.push_back(std::to_string(code) + " \"" + buf + "\"");
        }
    }
    first.join();
    second.join();
    EXPECT_EQ(failedWrites.load(), 0);
    EXPECT_EQ(broken, 0) << "of " << reads << " reads, first: " << testing::PrintToString(seen);
    const std::optional<std::string> last = ReadNode(kNode);
    EXPECT_TRUE(last == values[0] || last == values[1]) << last.value_or("(none)");
}

// The names in the node's folder other than the node itself.
std::vector<std::string> Beside(const std::string &hostNode) {
    std::vector<std::string> names;
    const std::filesystem::path node(hostNode);
    for (const auto &entry : std::filesystem::directory_iterator(node.parent_path())) {
        if (entry.path() != node) names.push_back(entry.path().filename().string());
    }
    return names;
}

// Runs a program (a full path) with its arguments, stdout and stderr the
// test's; the exit status, 128 + the signal that ended it, or -1. Unused in a
// build without the writer program.
[[maybe_unused]] int RunProgram(const std::vector<std::string> &command) {
    std::vector<char *> argv;
    for (const std::string &a : command) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Why a writer cannot run as pid 1 of a pid namespace of its own here (as
// root, with unshare --pid --fork and the writer program of the CMake build,
// not a cross one), or empty when it can.
std::string NoPidNamespace() {
#if defined(HOST_ROOT_WRITER) && defined(UNSHARE)
    if (geteuid() != 0) return "a pid namespace of its own (unshare --pid) needs root";
    if (const int status = RunProgram({UNSHARE, "--pid", "--fork", "true"}); status != 0) {
        return "unshare --pid --fork fails here, exit status " + std::to_string(status);
    }
    return "";
#else
    return "no host_root_writer or unshare in this build";
#endif
}

// host_root_writer writing value to node as pid 1 of a pid namespace of its
// own: its exit status (the primitive's code).
int WriteInPidNamespace(const char *node, const char *value) {
#if defined(HOST_ROOT_WRITER) && defined(UNSHARE)
    return RunProgram({UNSHARE, "--pid", "--fork", HOST_ROOT_WRITER, node, value});
#else
    (void)node;
    (void)value;
    return -1;
#endif
}

// A FIFO, a socket or another non-file at a node's place would block an open
// or a read forever; it is refused at once, for reads and writes alike.
TEST_F(DeviceRootSeamTest, RefusesAFifoWithoutBlocking) {
    constexpr char kNode[] = "/sys/class/power_supply/battery/capacity";
    MakeFifo(kNode);
    for (int flags : {O_RDONLY, O_WRONLY, O_RDWR}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(charger_test::ForkedStatus([&] {
                      errno = 0;
                      const int fd = KvOpenNode(kNode, flags);
                      return fd == -1 && errno == ENXIO ? 0 : 1;
                  }),
                  0);
    }
    EXPECT_EQ(charger_test::ForkedStatus([&] {
                  char buf[KV_NODE_TEXT_SIZE] = {};
                  int32_t value = 0;
                  return KvPwrRead(kNode, buf) * 10 + KvPwrReadInt(kNode, &value);
              }),
              11);
    EXPECT_EQ(
        charger_test::ForkedStatus([&] { return KvPwrWriteStr(kNode, "1", KV_NODE_WRITE_ONLY); }),
        1);
}

// A writer killed after its open, before or after its write, leaves the old
// value; the next write of the node removes what it left.
TEST_F(DeviceRootSeamTest, AKilledWriterLeavesTheOldValue) {
    constexpr char kNode[] = "/sys/class/kv_power/interface/vterm_dec";
    for (bool wrote : {false, true}) {
        SCOPED_TRACE(wrote);
        WriteNode(kNode, "4400\n");
        EXPECT_EQ(charger_test::ForkedStatus([&] {
                      const int fd = KvOpenNode(kNode, O_RDWR);
                      if (fd < 0) return 1;
                      if (wrote && write(fd, "50", 2) != 2) return 2;
                      raise(SIGKILL);
                      return 3;
                  }),
                  128 + SIGKILL);
        EXPECT_EQ(ReadNode(kNode), "4400\n");
        EXPECT_EQ(Beside(HostPath(kNode)).size(), 1u);  // the killed writer's file
        EXPECT_EQ(KvPwrWriteStr(kNode, "50", KV_NODE_READ_WRITE), 0);
        EXPECT_EQ(ReadNode(kNode), "50");
        EXPECT_TRUE(Beside(HostPath(kNode)).empty())
            << testing::PrintToString(Beside(HostPath(kNode)));
    }
}

// A write that fails, or one closed without keeping it, changes nothing and
// leaves nothing behind; the node keeps its permissions across a write.
TEST_F(DeviceRootSeamTest, ADroppedWriteChangesNothing) {
    constexpr char kNode[] = "/sys/class/kv_power/interface/iin";
    WriteNode(kNode, "1850\n");
    ASSERT_EQ(chmod(HostPath(kNode).c_str(), 0640), 0);
    int fd = KvOpenNode(kNode, O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "7", 1), 1);
    EXPECT_EQ(KvCloseNode(fd, 0), 0);
    EXPECT_EQ(ReadNode(kNode), "1850\n");
    EXPECT_TRUE(Beside(HostPath(kNode)).empty());
    EXPECT_EQ(KvPwrWrite(kNode, 7), 0);
    struct stat st {};
    ASSERT_EQ(stat(HostPath(kNode).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadNode(kNode), "7");
}

// A write below the root acts as a kernel attribute file takes it: a write
// of zero bytes leaves the node as it was; the node keeps its owner, group
// and permission bits, without setuid or setgid; a node its writer may write
// in a folder it may not (or one whose owner it may not give a new file) is
// written in place, cut to the new value. Each row writes in a child of its
// own, as the test's user or as nobody (rows that need root are skipped
// without it).
TEST_F(DeviceRootSeamTest, WritesActAsTheKernelsFilesDo) {
    constexpr char kNode[] = "/sys/class/kv_power/interface/iin";
    constexpr uid_t kNobody = 65534;
    constexpr uid_t kSelf = static_cast<uid_t>(-1);
    struct Case {
        const char *name;
        mode_t nodeMode;
        uid_t nodeOwner;  // kSelf: the test's user (also the group)
        mode_t folderMode;
        uid_t writer;  // kSelf or kNobody
        const char *value;
        int code;
        const char *after;
        mode_t modeAfter;
    };
    const Case cases[] = {
        {"zero bytes", 0644, kSelf, 0755, kSelf, "", 0, "1850\n", 0644},
        {"a value", 0640, kSelf, 0755, kSelf, "7", 0, "7", 0640},
        {"setuid and setgid", 06755, kSelf, 0755, kSelf, "7", 0, "7", 0755},
        {"a node of nobody's", 0664, kNobody, 0755, kSelf, "7", 0, "7", 0664},
        {"a folder nobody may not write", 0666, kSelf, 0755, kNobody, "7", 0, "7", 0666},
        {"a read-only folder, zero bytes", 0666, kSelf, 0755, kNobody, "", 0, "1850\n", 0666},
        {"a node of root's in nobody's folder", 0666, kSelf, 0777, kNobody, "7", 0, "7", 0666},
        {"a node nobody may not write", 0644, kSelf, 0755, kNobody, "7", 1, "1850\n", 0644},
    };
    ASSERT_EQ(chmod(Root().c_str(), 0755), 0);  // nobody's rows reach into the root
    const std::string folder = std::filesystem::path(HostPath(kNode)).parent_path().string();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if ((c.nodeOwner != kSelf || c.writer != kSelf) && geteuid() != 0) {
            std::printf("skipped '%s': a node or writer of another user needs root\n", c.name);
            continue;
        }
        if (std::filesystem::exists(folder)) chmod(folder.c_str(), 0755);  // the row before
        WriteNode(kNode, "1850\n");
        const uid_t owner = c.nodeOwner == kSelf ? geteuid() : c.nodeOwner;
        const gid_t group = c.nodeOwner == kSelf ? getegid() : static_cast<gid_t>(c.nodeOwner);
        ASSERT_EQ(chown(HostPath(kNode).c_str(), owner, group), 0);
        ASSERT_EQ(chmod(HostPath(kNode).c_str(), c.nodeMode), 0);  // chown cleared setuid
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        EXPECT_EQ(charger_test::ForkedStatus([&] {
                      if (c.writer != kSelf && (setresgid(c.writer, c.writer, c.writer) != 0 ||
                                                setresuid(c.writer, c.writer, c.writer) != 0)) {
                          return 99;
                      }
                      return KvPwrWriteStr(kNode, c.value, KV_NODE_READ_WRITE);
                  }),
                  c.code);
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        EXPECT_EQ(ReadNode(kNode), c.after);
        struct stat st {};
        ASSERT_EQ(stat(HostPath(kNode).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.modeAfter);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_TRUE(Beside(HostPath(kNode)).empty())
            << testing::PrintToString(Beside(HostPath(kNode)));
    }
}

// Files that killed writers left under names a live process has (the test's
// own pid, and pid 1 for a writer that is pid 1 in a pid namespace of its
// own, as in a container), with the counters a writer starts from: the write
// goes on, and the leftovers, which no writer holds, are removed.
TEST_F(DeviceRootSeamTest, LeftoversNamedWithALivePidDoNotBlockAWrite) {
    constexpr char kNode[] = "/sys/class/kv_power/interface/iin";
    auto leave = [&](long pid) {
        for (int n = 0; n < 64; ++n) {
            char name[64];
            std::snprintf(name, sizeof(name), ".kvtmp.%ld.%x", pid, n);
            std::ofstream(HostPath(kNode) + name) << "left";
        }
    };
    WriteNode(kNode, "1850\n");
    leave(static_cast<long>(getpid()));
    EXPECT_EQ(KvPwrWriteStr(kNode, "7", KV_NODE_READ_WRITE), 0);
    EXPECT_EQ(ReadNode(kNode), "7");
    EXPECT_TRUE(Beside(HostPath(kNode)).empty()) << Beside(HostPath(kNode)).size() << " left";

    if (const std::string why = NoPidNamespace(); !why.empty()) GTEST_SKIP() << why;
    leave(1);
    EXPECT_EQ(WriteInPidNamespace(kNode, "8"), 0);
    EXPECT_EQ(ReadNode(kNode), "8");
    EXPECT_TRUE(Beside(HostPath(kNode)).empty()) << Beside(HostPath(kNode)).size() << " left";
}

// A live writer's file is locked: a writer in another pid namespace, to which
// the live writer's pid means nothing, leaves it, and the live write lands.
TEST_F(DeviceRootSeamTest, AWriterInAnotherPidNamespaceKeepsALiveWritersFile) {
    if (const std::string why = NoPidNamespace(); !why.empty()) GTEST_SKIP() << why;
    constexpr char kNode[] = "/sys/class/kv_power/interface/iin";
    WriteNode(kNode, "1850\n");
    const int fd = KvOpenNode(kNode, O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "7", 1), 1);
    EXPECT_EQ(WriteInPidNamespace(kNode, "8"), 0);
    EXPECT_EQ(ReadNode(kNode), "8");
    EXPECT_EQ(Beside(HostPath(kNode)).size(), 1u) << "the live writer's file";
    EXPECT_EQ(KvCloseNode(fd, 1), 0);
    EXPECT_EQ(ReadNode(kNode), "7");
    EXPECT_TRUE(Beside(HostPath(kNode)).empty());
}

// 100 writers of one process at once, each holding its write open a while:
// every write succeeds (the 65th and later wait for an earlier one to close).
TEST_F(DeviceRootSeamTest, HundredConcurrentWritersAllSucceed) {
    constexpr int kWriters = 100;
    auto node = [](int i) {
        return "/sys/class/kv_power/interface/test_node_" + std::to_string(i);
    };
    for (int i = 0; i < kWriters; ++i) WriteNode(node(i), "0");
    std::atomic<int> failed{0};
    std::latch start(kWriters);
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.emplace_back([&, i] {
            start.arrive_and_wait();
            const std::string path = node(i);
            const std::string value = std::to_string(i + 1);
            const int fd = KvOpenNode(path.c_str(), O_RDWR);
            const bool wrote = fd >= 0 && write(fd, value.data(), value.size()) ==
                                              static_cast<ssize_t>(value.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // all open at once
            if (fd < 0 || KvCloseNode(fd, wrote ? 1 : 0) != 0 || !wrote) ++failed;
        });
    }
    for (std::thread &t : writers) t.join();
    EXPECT_EQ(failed.load(), 0) << "of " << kWriters << " writers";
    for (int i = 0; i < kWriters; ++i) EXPECT_EQ(ReadNode(node(i)), std::to_string(i + 1)) << i;
}

}  // namespace
