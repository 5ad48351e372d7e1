// The running-test result reads allocate nothing: with their nodes in place
// (passed and failed tests, parse failures, items appended), and with none.
#include <android/log.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "charger_interface.h"
#include "core/scene_table.h"
#include "read/kv_read.h"
#include "support/alloc_counter.h"
#include "support/device_root_fixture.h"
#include "support/discard_line.h"
#include "support/sleep_stub.h"

namespace {

using enum KvSceneId;

// Fourteen scenes over four node files: one for the mode times, one shared by the nine charge
// tests, one for fg_term and one shared by the three buck results.
constexpr KvSceneId kScenes[] = {
    kChargeModeTypes, kHvcResult,     kLvcResult,      kScResult,      kHscResult,
    kMainscResult,    kMainhscResult, kAuxscResult,    kAuxhscResult,  kBuckscResult,
    kFgTerm,          kAllbuckResult, kMainbuckResult, kAuxbuckResult,
};

class TestResultsAllocTest : public charger_test::DeviceRootTest {
  protected:
    size_t ReadAll() {
        // The sleep stand-in records into a vector: give it room beforehand.
        for (int i = 0; i < 32; ++i) sleep(0);
        // Empties the list again, so that SleepCalls() afterwards holds just the pauses of the
        // counted reads.
        charger_test::ResetSleepCalls();
        char result[CHARGER_RESULT_BUFFER_SIZE];
        charger_test::AllocScope scope;
        for (KvSceneId id : kScenes) {
            // The charge-mode read appends to text it finds in the buffer, so each read starts
            // from a zeroed one.
            memset(result, 0, sizeof(result));
            KvGetPwrState(static_cast<uint32_t>(KvIdNumber(id)), result);
        }
        memset(result, 0, sizeof(result));
        // Three direct calls beside the routed ones: a charge-test scene looked up in the buck
        // file, a position one past the last, and a null buffer. The last two are refused, and a
        // refusal must not allocate either.
        KvGetBuckTestResult(KvIdNumber(kScResult), result);
        KvGetBuckTestResult(KV_SCENE_COUNT, result);
        KvGetBuckTestResult(0, nullptr);
        return scope.Count();
    }
};

TEST_F(TestResultsAllocTest, ResultReadsDoNotAllocate) {
    if (!charger_test::AllocCountingAvailable()) GTEST_SKIP() << "allocator owned by a sanitizer";
    // Covers named modes, an unnamed one (xyz) and a time of 0, which is left out, so the append
    // path runs for three items.
    WriteNode("/sys/class/kv_power/interface/rt_test_time", "sc 60\nlvc 30\nxyz 2\nhvc 0\n");
    WriteNode("/sys/class/kv_power/interface/rt_test_result",
              "lvc 0\nsc 15\nhsc 19\nmainsc -1\nhvc 33\n");
    WriteNode("/sys/class/kv_power/interface/fg_term", "fg_x 1\nfg 3\n");
    WriteNode("/sys/class/kv_power/charger/charge_data/buck_test_result",
              "allbuck 0\nmainbuck -2\nsc 4\n");
    WriteNode("/sys/class/kv_power/adsp_log/dump_log", "dumped\n");
    __android_log_set_logger(charger_test::DiscardLine);  // the capture itself allocates
    EXPECT_EQ(ReadAll(), 0u);
    // The other two lines cause no pause: lvc has code 0 and passed, and the -1 of mainsc is
    // skipped.
    EXPECT_EQ(charger_test::SleepCalls().size(), 3u);  // sc, hsc and hvc failed

    // Parse failures in every file.
    for (const char *node :
         {"/sys/class/kv_power/interface/rt_test_time",
          "/sys/class/kv_power/interface/rt_test_result", "/sys/class/kv_power/interface/fg_term",
          "/sys/class/kv_power/charger/charge_data/buck_test_result"}) {
        // A single word cannot be split into a name and a value, so each parser takes its error
        // path, which builds a message.
        WriteNode(node, "word\n");
    }
    EXPECT_EQ(ReadAll(), 0u);

    // Comes last because it removes the nodes that the two earlier passes need.
    MakeMissing("/sys");
    EXPECT_EQ(ReadAll(), 0u);
}

}  // namespace
