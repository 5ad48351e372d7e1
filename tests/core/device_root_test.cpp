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
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "core/device_root.h"
#include "core/kv_node.h"
#include "host_root.h"
#include "support/device_root_fixture.h"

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

}  // namespace
