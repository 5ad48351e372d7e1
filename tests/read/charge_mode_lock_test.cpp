// Concurrent charge_mode_types reads share the process-wide charge-mode table.
// Eight threads each read their own device root, whose test times give an
// answer of their own; every answer must be the one a single read gives.
//
// The device root is process-wide, so this program stands in for open(): a
// thread with a root of its own has every node below the common root opened
// below its own instead.
#undef _FORTIFY_SOURCE
#include <android/log.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "charger_interface.h"
#include "core/scene_table.h"
#include "read/kv_read.h"
#include "support/device_root_fixture.h"

namespace {
thread_local const char *tThreadRoot = nullptr;
}  // namespace

extern "C" __attribute__((visibility("default"))) int open(const char *path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    const char *root = getenv("CHARGER_DEVICE_ROOT");
    const size_t rootLen = root != nullptr ? strlen(root) : 0;
    char own[PATH_MAX];
    if (tThreadRoot != nullptr && rootLen > 0 && strncmp(path, root, rootLen) == 0 &&
        snprintf(own, sizeof(own), "%s%s", tThreadRoot, path + rootLen) < PATH_MAX) {
        path = own;
    }
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

namespace {

constexpr char kTimes[] = "/sys/class/kv_power/interface/rt_test_time";
constexpr int kThreads = 8;
constexpr int kReadsPerThread = 1500;

void DiscardLine(const __android_log_message *) {}

// Test times per thread: different modes, two lines for one mode, an unnamed
// mode and a time of 0, so that a mixed-up table shows in the answer.
const char *const kThreadTimes[kThreads] = {
    "lvc 1\nsc 2\n",
    "mainsc 3\nhvc 4\n",
    "auxsc 5\n",
    "dcp_sc 6\nhsc 7\nmainhsc 8\n",
    "auxhsc 9\nother 10\n",
    "sc 11\nsc 12\nlvc 13\n",
    "hvc 0\nlvc 14\n",
    "xyz 15\nmainhsc 16\nsc 17\nauxsc 18\nhvc 19\n",
};

class ChargeModeLockTest : public charger_test::DeviceRootTest {
  protected:
    static std::string ReadModes(const std::string &root) {
        tThreadRoot = root.c_str();
        char result[CHARGER_RESULT_SIZE + 1] = {};
        int code =
            KvGetPwrState(static_cast<uint32_t>(KvIdNumber(KvSceneId::kChargeModeTypes)), result);
        tThreadRoot = nullptr;
        return std::to_string(code) + ":" + result;
    }
};

TEST_F(ChargeModeLockTest, ConcurrentReadsEachGiveASingleReadsAnswer) {
    std::vector<std::string> roots;
    for (int t = 0; t < kThreads; ++t) {
        roots.push_back(Root() + "/thread" + std::to_string(t));
        charger_test::WriteHostFile(roots.back() + kTimes, kThreadTimes[t]);
    }
    // What one read alone gives, for each root.
    std::vector<std::string> expected;
    for (const std::string &root : roots) expected.push_back(ReadModes(root));
    EXPECT_EQ(expected[0], "0:lvc,1;sc,2");
    EXPECT_EQ(expected[7], "0:sc,17;auxsc,18;mainhsc,16;hvc,19;xyz,15");
    EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), size_t{kThreads})
        << "every root must give its own answer";

    __android_log_set_logger(DiscardLine);  // keeps the capture from growing by the thousand
    std::atomic<int> wrong{0};
    std::vector<std::string> firstWrong(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kReadsPerThread; ++i) {
                std::string answer = ReadModes(roots[t]);
                if (answer == expected[t]) continue;
                wrong.fetch_add(1);
                if (firstWrong[t].empty()) firstWrong[t] = answer;
            }
        });
    }
    for (std::thread &th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(firstWrong[t], "") << "thread " << t << " expected " << expected[t];
    }
}

}  // namespace
