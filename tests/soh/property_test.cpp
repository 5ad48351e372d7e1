// The running check as property_get sees it, a failing property read, and
// the paths that do not reach the service making no heap allocation. This
// program's property_get replaces the platform's for the library.
#include <android/log.h>
#include <cutils/properties.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "soh/soh.h"
#include "support/alloc_counter.h"
#include "support/device_root_fixture.h"
#include "support/discard_line.h"
#include "support/log_lines.h"

namespace {

// What property_get answers, and what it was handed (fixed storage: the
// allocation count must see only the library).
struct PropertyCall {
    char key[PROPERTY_KEY_MAX];
    bool defaultNull;
    bool zeroFilled;  // all PROPERTY_VALUE_MAX bytes of the value buffer
};
int gResult = 0;
const char *gValue = "";
// Keeps the first four calls only; gCallCount goes on counting past them.
PropertyCall gCalls[4];
size_t gCallCount = 0;

}  // namespace

// Default visibility keeps the symbol exported, which the dynamic linker needs to bind the
// library's calls here. The arguments are recorded before value is written, because zeroFilled
// must see the buffer as the caller left it.
extern "C" __attribute__((visibility("default"))) int property_get(const char *key, char *value,
                                                                   const char *default_value) {
    if (gCallCount < sizeof(gCalls) / sizeof(gCalls[0])) {
        PropertyCall &call = gCalls[gCallCount];
        snprintf(call.key, sizeof(call.key), "%s", key ? key : "(null)");
        call.defaultNull = default_value == nullptr;
        call.zeroFilled = true;
        for (int i = 0; i < PROPERTY_VALUE_MAX; ++i) call.zeroFilled &= value[i] == '\0';
    }
    ++gCallCount;
    snprintf(value, PROPERTY_VALUE_MAX, "%s", gValue);  // written even when failing
    return gResult;
}

namespace {

using charger_test::text::Logged;
using charger_test::text::SohE;
using charger_test::text::SohI;

constexpr char kVterm[] = "/sys/class/kv_power/interface/vterm_dec";

class SohPropertyTest : public charger_test::DeviceRootTest {
  protected:
    // Restarts the count, so the next call lands in gCalls[0]. value is kept as a pointer and must
    // outlive the calls that read it; the tests pass literals.
    void Answer(int result, const char *value) {
        gResult = result;
        gValue = value;
        gCallCount = 0;
    }
};

// Global because the captureless lambdas in the case table, which convert to plain function
// pointers, can reach only static storage.
char gBuf[CHARGER_RESULT_SIZE];

// The value buffer says "start" in each case, so only the result tells them apart: 5 counts as
// success and gives 1, -1 gives 0 and the error line. The other entry points must then behave as
// if the service were not running.
TEST_F(SohPropertyTest, FailedPropertyReadMeansNotRunning) {
    const std::string failed = SohE("Get vendor.soh_service failed in IsSohServiceStart\n");
    const struct {
        const char *name;
        int result;  // of property_get, which leaves "start" in the buffer
        int (*call)();
        int code;
        std::vector<std::string> logs;
        // Content of the kVterm node after the call; "" means nothing was written, since the loop
        // empties the node first.
        std::string node;
        const char *read;  // what lands in the read buffer
    } cases[] = {
        {"running", 5, [] { return IsSohServiceStart(); }, 1, {}, "", ""},
        {"check", -1, [] { return IsSohServiceStart(); }, 0, {failed}, "", ""},
        {"read",
         -1,
         [] { return SohRead("smart_charge_enable", gBuf, 1023); },
         0,
         {failed, SohI("smart_charge_enable use default value 1\n")},
         "",
         "1"},
        {"write", -1, [] { return SohWrite("batt_status", "1"); }, 1, {failed}, "", ""},
        {"compatible write",
         -1,
         [] { return KvPwrWriteCompatible("vterm_dec", kVterm, "5"); },
         0,
         {failed},
         "hidl 5",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteNode(kVterm, "");
        memset(gBuf, 0, sizeof(gBuf));
        Answer(c.result, "start");
        Logs().Clear();
        EXPECT_EQ(c.call(), c.code);
        EXPECT_EQ(Logged(Logs()), c.logs);
        EXPECT_EQ(ReadNode(kVterm), c.node);
        EXPECT_STREQ(gBuf, c.read);
        // Fatal on purpose: Answer does not erase gCalls, so without a new call the checks below
        // would read the record of an earlier case.
        ASSERT_EQ(gCallCount, 1u);
        EXPECT_STREQ(gCalls[0].key, "vendor.soh_service");
        EXPECT_TRUE(gCalls[0].defaultNull);
        EXPECT_TRUE(gCalls[0].zeroFilled);
    }
}

TEST_F(SohPropertyTest, NoHeapOffTheServicePaths) {
    if (!charger_test::AllocCountingAvailable()) GTEST_SKIP() << "allocator owned by a sanitizer";
    WriteNode(kVterm, "");
    __android_log_set_logger(charger_test::DiscardLine);  // the capture itself allocates
    // Built before any scope opens, because a string of 27 characters may itself allocate.
    const std::string v27(27, 'v');
    // Three answers that must all mean not running: an empty value, a failed read despite "start",
    // and a successful read whose text merely begins with "start".
    const struct {
        int result;
        const char *value;
    } answers[] = {{0, ""}, {-1, "start"}, {7, "started"}};
    for (const auto &a : answers) {
        SCOPED_TRACE(a.value);
        Answer(a.result, a.value);
        // Opened after SCOPED_TRACE, which may allocate for its message. The EXPECT_EQ lines run
        // inside the scope, so one that fails and builds a message can raise the count as well;
        // look at the first failure before blaming the library.
        charger_test::AllocScope scope;
        memset(gBuf, 0, sizeof(gBuf));
        EXPECT_EQ(IsSohServiceStart(), 0);
        EXPECT_EQ(SohRead("smart_charging", gBuf, 1023), 0);
        EXPECT_EQ(SohRead("kvouc_config", gBuf, 1023), 0);
        EXPECT_EQ(SohRead("SMART_CHARGING", gBuf, 1023), 3);
        EXPECT_EQ(SohWrite("batt_status", "1"), 1);
        EXPECT_EQ(KvPwrWriteCompatible("vterm_dec", kVterm, "5"), 0);
        EXPECT_EQ(KvPwrWriteCompatible("vterm_dec", kVterm, v27.c_str()), 1);
        EXPECT_EQ(scope.Count(), 0u);
    }
}

}  // namespace
