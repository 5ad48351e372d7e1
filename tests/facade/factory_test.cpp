// Factory-test entries: parameter parsing, the factory-test check, and the
// battery identity read.
#include <android/log.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "charger_interface.h"
#include "facade/facade_internal.h"
#include "support/device_root_fixture.h"
#include "support/log_lines.h"

namespace {

using charger_test::records::Line;
using charger_test::records::Logged;

// Tables of inputs drive the factory-test functions, and each row states the return code, the log
// lines and, where there is one, the output buffer it expects. Split, Request, Extracted and
// Missing build the values that the rows are compared with. The FactoryTest cases share the
// fixture's log, so they clear it before each call; otherwise lines of an earlier row would count
// against the next. In these rows 0 means accepted, 2 a missing parameter or a node that cannot be
// read, and 3 an unknown name or a size that is too small.
constexpr int kInfo = ANDROID_LOG_INFO;
constexpr int kError = ANDROID_LOG_ERROR;

// Runs SplitValueForStr into a 128-byte item buffer; nullopt for none.
std::optional<std::string> Split(const std::string &value, const char *key, size_t itemSize = 128) {
    std::vector<char> item(itemSize, '\0');
    const char *found = SplitValueForStr(value.c_str(), key, item.data(), item.size());
    // No match and an empty value stay distinct: "testTimes=" gives an empty string, an absent key
    // gives nullopt.
    if (found == nullptr) return std::nullopt;
    // The value must live in the caller's buffer, so that it outlives the call.
    EXPECT_TRUE(found >= item.data() && found < item.data() + item.size());
    // The result is copied while item still exists, because found points into it.
    return std::string(found);
}

// Keys match without regard to case and only as a prefix of the item, so "maxLimitOld=1" answers
// for maxLimit and hides a later "maxLimit=2". The value starts after the first "=", which is why
// "key=a=b" gives "a=b". The first matching item decides: if it has no "=", later items are not
// tried.
TEST(SplitValueForStr, FindsTheFirstItemThatBeginsWithTheKey) {
    const std::string full = "testTimes=3,maxLimit=500,minLimit=100";
    struct Case {
        std::string value;
        const char *key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {full, "testTimes", "3"},
        {full, "maxLimit", "500"},
        {full, "minLimit", "100"},
        {"MINLIMIT=1,maxlimit=2", "minLimit", "1"},
        {"maxLimitOld=1,maxLimit=2", "maxLimit", "1"},
        {",,testTimes=5,,", "testTimes", "5"},
        {"testTimes=", "testTimes", ""},
        {"key=a=b", "key", "a=b"},
        {"testTimes,testTimes=4", "testTimes", std::nullopt},  // the first item has no "="
        {" testTimes=5", "testTimes", std::nullopt},           // items are not trimmed
        {"test=5", "testTimes", std::nullopt},
        {full, "other", std::nullopt},
        {"", "testTimes", std::nullopt},
        {",,,", "testTimes", std::nullopt},
        {std::string(123, 'x') + ",k=v", "k", "v"},           // 127 characters fit
        {std::string(124, 'x') + ",k=v", "k", std::nullopt},  // 128 do not
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("value \"" + c.value + "\" key " + c.key);
        EXPECT_EQ(Split(c.value, c.key), c.expected);
    }
    // "k=12345" has 7 characters, and a 4-byte buffer has room for 3 and the terminator.
    EXPECT_EQ(Split("k=12345", "k", 4), std::nullopt);  // an item that does not fit its buffer
    char item[128];
    // Split takes a std::string and cannot pass a null text, so this case calls the function
    // directly.
    EXPECT_EQ(SplitValueForStr(nullptr, "k", item, sizeof(item)), nullptr);
}

// No state is shared between calls: threads parsing different texts at once
// each get their own values.
TEST(SplitValueForStr, IsSafeFromConcurrentThreads) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it, while wrong is shared by
        // reference so that all threads add to one counter.
        threads.emplace_back([t, &wrong] {
            // Thread 3 expects "3", "33" and "333", so a value that leaks from another thread or
            // another key cannot pass for the right one.
            std::string n = std::to_string(t);
            std::string value =
                ",testTimes=" + n + ",,maxLimit=" + n + n + ",minLimit=" + n + n + n;
            // The keys are asked for in a different order from the text, so a lookup that carried
            // on from where the last one stopped would fail.
            const std::pair<const char *, std::string> keys[] = {
                {"minLimit", n + n + n}, {"testTimes", n}, {"maxLimit", n + n}};
            for (int r = 0; r < kRounds; ++r) {
                for (const auto &[key, expected] : keys) {
                    char item[128];
                    const char *found = SplitValueForStr(value.c_str(), key, item, sizeof(item));
                    if (found == nullptr || expected != found) wrong.fetch_add(1);
                }
            }
        });
    }
    // The joins must come before the counter is read, and before wrong goes out of scope under
    // threads that still use it.
    for (std::thread &th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Adds nothing to the base fixture; it gives these tests their suite name, the log and the node
// helpers.
class FactoryTest : public charger_test::DeviceRootTest {};

// The user is fixed as "mmi", so a test that compares with this line must pass that user.
Line Request(const std::string &testType) {
    return {kInfo, "[ZuSetFactoryTest] user: mmi testType: " + testType + "\n"};
}

// This line has error priority although it belongs to calls that succeed. Its order is times,
// maximum, minimum, whatever the order in the text.
Line Extracted(const std::string &times, const std::string &max, const std::string &min) {
    return {kError,
            "tmpTestTimes:" + times + ": tmpMaxLimit:" + max + " tmpMinLimit:" + min + "\n"};
}

// The same message covers an absent key, an item without "=" and a text that is too long.
Line Missing(const std::string &key) {
    return {kError, "ZuSetFactoryTest: parameters " + key + " null\n"};
}

// A factory test never reaches the write entry point: its parameters are
// taken apart and KvPowerTest decides.
TEST_F(FactoryTest, FactoryTestParametersAreParsed) {
    // The three items with their commas take 34 characters, so pad is 93 long and the whole text
    // has 127. One more "p" makes 128, and then even testTimes, which stands first, is not found.
    const std::string pad(127 - std::strlen("testTimes=1,maxLimit=2,minLimit=0,"), 'p');
    struct Case {
        const char *testType;
        std::string val;
        int rc;
        Line last;
    };
    // An empty value is accepted, as "testTimes=" shows; only a missing one is refused. With all
    // three missing, testTimes is the one reported.
    const Case cases[] = {
        {"rt_lcd_ldo_check", "testTimes=1,maxLimit=2,minLimit=0", 0, Extracted("1", "2", "0")},
        {"rt_lcd_ldo_check", "minLimit=0,maxLimit=2,testTimes=1", 0, Extracted("1", "2", "0")},
        {"RT_LCD_LDO_CHECK", "TESTTIMES=1,MAXLIMIT=2,MINLIMIT=0", 0, Extracted("1", "2", "0")},
        {"rt_leak_curr_check_extra", "testTimes=7,maxLimit=8,minLimit=9", 0,
         Extracted("7", "8", "9")},
        {"rt_front_cam_ldo_check", "testTimes=,maxLimitOld=1,maxLimit=2,minLimit=a=b", 0,
         Extracted("", "1", "a=b")},
        {"mmi_usb_speed_check", "testTimes=1,maxLimit=2,minLimit=0," + pad, 0,
         Extracted("1", "2", "0")},
        {"mmi_usb_speed_check", "testTimes=1,maxLimit=2,minLimit=0," + pad + "p", 2,
         Missing("testTimes")},
        {"rt_back_cam_ldo_check", "testTimes=1,maxLimit=2", 2, Missing("minLimit")},
        {"rt_back_cam_ldo_check", "testTimes=1,minLimit=2", 2, Missing("maxLimit")},
        {"rt_back_cam_ldo_check", "testTimes,maxLimit=2,minLimit=0", 2, Missing("testTimes")},
        {"rt_back_cam_ldo_check", "", 2, Missing("testTimes")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.testType) + " \"" + c.val + "\"");
        Logs().Clear();
        // The call uses the forwarder, yet the expected log names ZuSetFactoryTest, the function
        // it leads to.
        EXPECT_EQ(SetFactoryTest("mmi", c.testType, c.val.c_str()), c.rc);
        EXPECT_EQ(Logged(Logs()), (std::vector<Line>{Request(c.testType), c.last}));
    }
}

// "rt_lcd" is only the beginning of a factory-test name. The test type must start with the full
// name, so this one is passed on with its value unparsed, and the 3 is the write entry point's
// refusal.
TEST_F(FactoryTest, OtherTestTypesGoToTheWriteEntryPoint) {
    for (const char *testType : {"Chrg_enable", "rt_lcd"}) {
        SCOPED_TRACE(testType);
        Logs().Clear();
        EXPECT_EQ(ZuSetFactoryTest("mmi", testType, "testTimes=1"), 3);
        EXPECT_EQ(Logged(Logs()),
                  (std::vector<Line>{Request(testType),
                                     {kInfo, "[KvCommSetPowerState] testScene: " +
                                                 std::string(testType) + ", value: testTimes=1\n"},
                                     {kError, "KvCommSetPowerState: testScene error\n"}}));
    }
}

TEST(KvPowerTest, AcceptsOnlyFactoryTestNames) {
    struct Case {
        const char *testType;
        int rc;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {nullptr, 2, {{kError, "KvPowerTest: parameters null\n"}}},
        {"rt_leak_curr_check", 0, {}},
        {"mmi_usb_speed_check", 0, {}},
        {"rt_lcd_ldo_check", 0, {}},
        {"rt_back_cam_ldo_check", 0, {}},
        {"Rt_Front_Cam_Ldo_Check2", 0, {}},
        {"rt_lcd", 3, {{kError, "KvPowerTest: testScene error\n"}}},
        {"", 3, {{kError, "KvPowerTest: testScene error\n"}}},
        {"capacity", 3, {{kError, "KvPowerTest: testScene error\n"}}},
    };
    // Both names must have the same signature for this list to compile, and both must behave
    // alike.
    for (auto *fn : {KvPowerTest, power_test}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.testType ? c.testType : "null");
            charger_test::LogCapture logs;
            char result[32];
            // The fill character shows up any write: even an accepted name must leave the result
            // buffer alone.
            memset(result, '#', sizeof(result));
            EXPECT_EQ(fn(c.testType, result, nullptr, nullptr, nullptr), c.rc);
            EXPECT_EQ(Logged(logs), c.lines);
            EXPECT_EQ(std::string(result, sizeof(result)), std::string(sizeof(result), '#'));
        }
    }
}

TEST(FactoryConstantEntries, AnswerZero) {
    EXPECT_EQ(KvPwrTest(), 0);
    EXPECT_EQ(KvBuckOcpThreshold(), 0);
    EXPECT_EQ(BuckOcpThreshold(), 0);
}

constexpr char kBattId[] = "/sys/devices/platform/zunra_batt_info/batt_id";

// The first rows break several rules at once to fix the order of the checks: a null buffer with
// type 7 and size 0 reports only the buffer, and size 1023 with type 7 reports only the size.
TEST_F(FactoryTest, BatteryInfoChecksThenReadsTheIdentity) {
    // A missing node fails on open and an unreadable one opens but fails on read, so each has its
    // own message.
    enum Node { kPresent, kMissing, kUnreadable };
    struct Case {
        const char *what;
        Node node;
        bool nullBuffer;
        int32_t type;
        int32_t size;
        int rc;
        std::string bufStart;  // empty: buffer untouched
        std::vector<Line> lines;
    };
    const std::string open = std::string("KvPwrRead open: ") + kBattId + " err\n";
    const std::string read = std::string("KvPwrRead read: ") + kBattId + " err\n";
    // A successful read adds no terminator: the byte after "BATT_ID_42\n" must still be the fill
    // character, so a caller has to zero the buffer first. A failed read writes "null" with its
    // terminator, hence the explicit length of 5.
    const Case cases[] = {
        {"null buffer first",
         kPresent,
         true,
         7,
         0,
         2,
         "",
         {{kError, "KvGetBatteryInfo: parameters null\n"}}},
        {"size before type",
         kPresent,
         false,
         7,
         1023,
         3,
         "",
         {{kError, "KvGetBatteryInfo: buf size small, size = 1023\n"}}},
        {"negative size",
         kPresent,
         false,
         0,
         -1,
         3,
         "",
         {{kError, "KvGetBatteryInfo: buf size small, size = -1\n"}}},
        {"unknown type",
         kPresent,
         false,
         1,
         1024,
         3,
         "",
         {{kError, "KvGetBatteryInfo: type error\n"}}},
        {"identity read", kPresent, false, 0, 1024, 0, "BATT_ID_42\n", {}},
        {"node missing", kMissing, false, 0, 1024, 2, std::string("null\0", 5), {{kError, open}}},
        {"node unreadable",
         kUnreadable,
         false,
         0,
         1024,
         2,
         std::string("null\0", 5),
         {{kError, read}}},
    };
    for (auto *fn : {KvGetBatteryInfo, GetBatteryInfo}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            // The node is set up again for each row, because the second function starts after a
            // row that left it unreadable.
            if (c.node == kPresent) WriteNode(kBattId, "BATT_ID_42\n");
            if (c.node == kMissing) MakeMissing(kBattId);
            if (c.node == kUnreadable) MakeUnreadable(kBattId);
            Logs().Clear();
            std::string buf(CHARGER_RESULT_SIZE, '#');
            EXPECT_EQ(fn(c.type, c.nullBuffer ? nullptr : buf.data(), c.size), c.rc);
            EXPECT_EQ(Logged(Logs()), c.lines);
            std::string expected = c.bufStart + std::string(buf.size() - c.bufStart.size(), '#');
            EXPECT_EQ(buf, expected);
        }
    }
}

}  // namespace
