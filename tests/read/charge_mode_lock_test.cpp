// Concurrent charge_mode_types reads share the process-wide charge-mode table.
// Eight threads each read their own device root, whose test times give an
// answer of their own; every answer must be the one a single read gives.
//
// The device root is read from the environment at every call, and the
// environment is process-wide; so this program stands in for getenv(): a
// thread with a root of its own sees that root as CHARGER_DEVICE_ROOT.
#include <android/log.h>
#include <gtest/gtest.h>
#include <string.h>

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
#include "support/discard_line.h"

extern char **environ;

namespace {
thread_local const char *tThreadRoot = nullptr;
}  // namespace

extern "C" __attribute__((visibility("default"))) char *getenv(const char *name) {
    if (tThreadRoot != nullptr && strcmp(name, "CHARGER_DEVICE_ROOT") == 0) {
        return const_cast<char *>(tThreadRoot);
    }
    const size_t len = strlen(name);
    for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (strncmp(*entry, name, len) == 0 && (*entry)[len] == '=') return *entry + len + 1;
    }
    return nullptr;
}

namespace {

constexpr char kTimes[] = "/sys/class/kv_power/interface/rt_test_time";
constexpr int kThreads = 8;
constexpr int kReadsPerThread = 1500;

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
        char result[CHARGER_RESULT_BUFFER_SIZE] = {};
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

    __android_log_set_logger(
        charger_test::DiscardLine);  // keeps the capture from growing by the thousand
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
