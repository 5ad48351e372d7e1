// The writes that carry parameters or do more than one write: the SOC
// control, ship mode and its marker file, the standby and ACR running tests,
// and the two repair states of the battery record.
#include <android/log.h>
#include <binder/Binder.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "charger_interface.h"
#include "sim/world/soh_service.h"
#include "support/device_root_fixture.h"
#include "support/sleep_stub.h"
#include "tests/write/test_writes_stand_ins.h"
#include "write/kv_write.h"

namespace {

namespace fs = std::filesystem;
using test_writes::kReadFails;
using test_writes::OemCall;

constexpr char kStrategy[] = "/sys/class/kv_power/soc_control/strategy";
constexpr char kControl[] = "/sys/class/kv_power/soc_control/control";
constexpr char kShipmode[] = "/sys/class/kv_power/charger/charge_data/enable_shipmode";
constexpr char kStandby[] = "/sys/class/kv_power/charger/charge_data/rt_standby_test";
constexpr char kAcr[] = "/sys/class/kv_power/charger/acr/acr_rt_detect";
constexpr char kMarkerDir[] = "/data/vendor/log/reliability";
constexpr char kMarker[] = "/data/vendor/log/reliability/shipmode_shutdown";
// Put into a node before the call under test, so that reading it back proves that the call wrote
// nothing there.
constexpr char kUntouched[] = "untouched";

// Flattens a log entry into one string, "priority/tag: message", so that a whole log can be
// compared as a vector of strings. A null tag is spelled "(null)", which keeps an untagged line
// distinct from one with a tag: E("x") is "6/(null): x", and I("x") starts with 4.
std::string Line(int priority, const std::optional<std::string> &tag, const std::string &message) {
    return std::to_string(priority) + "/" + tag.value_or("(null)") + ": " + message;
}
std::string E(const std::string &message) { return Line(ANDROID_LOG_ERROR, std::nullopt, message); }
std::string I(const std::string &message) { return Line(ANDROID_LOG_INFO, std::nullopt, message); }

// The states of the service that Start sets up. The property decides whether the service is asked
// at all; the registration and the scripted status decide what comes of asking.
enum class Soh {
    kNotRunning,  // the property does not say "start"
    kNoService,   // "start", nothing registered
    kAccepts,     // "start", the service takes the write
    kRefuses,     // "start", the service fails the transaction
};

// A battery record whose every byte is known: a pattern, and the two repair
// states at their offsets.
std::string BatteryRecord(int32_t aux2State, int32_t boardState) {
    // The two states fill the last eight of the 260 bytes: 252 to 255 and 256 to 259.
    std::string bytes(260, '\0');
    // Each byte depends on its index: byte 0 is 11, byte 1 is 48, and byte 7 is 270, cut to 14. As
    // 37 is odd, no value repeats within 256 bytes, so a write that shifts, clears or truncates
    // the neighbours of a state shows up in a byte-for-byte comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37 + 11);
    std::memcpy(&bytes[252], &aux2State, 4);
    std::memcpy(&bytes[256], &boardState, 4);
    return bytes;
}

// The second int exists so that a case can set it while the first stays 0, and so prove that only
// the first one is looked at.
std::string RuntimeRecord(int32_t boardRuntime, int32_t other = 0) {
    std::string bytes(8, '\0');
    std::memcpy(&bytes[0], &boardRuntime, 4);
    std::memcpy(&bytes[4], &other, 4);
    return bytes;
}

// The accesses that the repair tests expect, as write flag, record id and size. They are compared
// in order with what was recorded, so an extra read or a write too many fails a case just as a
// missing one does.
const OemCall kRead12{false, 12, 260};
const OemCall kWrite12{true, 12, 260};
const OemCall kRead164{false, 164, 8};

class TestWritesTest : public charger_test::DeviceRootTest {
  protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        test_writes::ResetStandIns();
    }

    // Removes the service that Start may have registered, so that a later test does not find it,
    // and then undoes SetUp in reverse order.
    void TearDown() override {
        android::hostRemoveService(android::String16("soh.service"));
        test_writes::ResetStandIns();
        DeviceRootTest::TearDown();
    }

    struct Outcome {
        int code;
        std::vector<std::string> lines;  // after the entry lines
    };

    // The write through the entry point, with what it logged after the entry
    // point's line (and KvSetPwrState's, for an integer-valued scene).
    Outcome Set(const char *scene, const std::string &value) {
        // Old log lines and sleeps are dropped first, so that what is compared afterwards belongs
        // to this one call. Log lines left by Start or by preparing the nodes do not count.
        Logs().Clear();
        charger_test::ResetSleepCalls();
        const int code = KvCommSetPowerState(scene, value.c_str());
        std::vector<std::string> lines;
        size_t index = 0;
        for (const charger_test::LogLine &l : Logs().Lines()) {
            // Entry lines are skipped only in the first two positions. The same text logged later
            // stays in the result and makes the comparison fail, so a second pass through the
            // entry point cannot go unnoticed.
            const bool entry = l.message.starts_with("[KvCommSetPowerState] testScene: ") ||
                               l.message.starts_with("[KvSetPwrState] testScene: ");
            if (!(entry && index < 2)) lines.push_back(Line(l.priority, l.tag, l.message));
            ++index;
        }
        return {code, lines};
    }

    // Brings the property and the service registry into the given state, whatever the previous
    // case left. Returns the registered service, so that the caller can look at the calls it got,
    // or null where nothing was registered.
    android::sp<sim_world::SohService> Start(Soh state) {
        ClearProperties();
        android::hostRemoveService(android::String16("soh.service"));
        if (state == Soh::kNotRunning) return nullptr;
        SetProperty("vendor.soh_service", "start");
        if (state == Soh::kNoService) return nullptr;
        android::sp<sim_world::SohService> service = sim_world::SohService::Scripted();
        // The service still receives and records the transaction, but answers with an error. This
        // tells a refusal apart from a service that was never reached.
        if (state == Soh::kRefuses) service->status = android::UNKNOWN_ERROR;
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so
        // compiles only in functions that return void.
        EXPECT_EQ(sim_world::RegisterSohService(service), android::OK);
        return service;
    }

    void WriteRecord(int id, const std::string &bytes) {
        WriteOemRecord(id, bytes.data(), bytes.size());
    }
};

// What is wrong with a node before the write. A missing node fails when it is opened and an
// unwritable one when it is written, and the expected log lines differ in just that word.
enum class Fault {
    kNone,
    kStrategyMissing,
    kStrategyUnwritable,
    kControlMissing,
    kControlUnwritable
};

struct SocCase {
    const char *label;
    Soh service;
    std::string value;
    Fault fault;
    int code;
    // nullopt stands for a node that cannot be read back, which is what a missing or unwritable
    // node gives; kUntouched stands for one that was there and was left alone.
    std::optional<std::string> strategy;  // the nodes afterwards
    std::optional<std::string> control;
    std::vector<std::string> lines;
};

// With the property at "start" the text goes to the service unparsed, and a failure there does not
// fall back to the nodes. Otherwise the value is parsed into three numbers. The strategy node gets
// the first; the control node gets a flag and the other two, where the flag is 1 if the third
// number is below 100 and 0 if not. So "-3 0 99" gives "hidl -3" and "hidl 1 0 99".
TEST_F(TestWritesTest, SocControlGoesToTheServiceOrToBothNodes) {
    // The message repeats the value, so this line fits only the rows whose value is "1 40 60".
    const std::string fail = E("write 1 40 60 to soc_control fail\n");
    const std::string invalid = "KvPwrSocControl invalid input value ";
    // The two nodes are written independently: when the strategy fails, the control is still
    // written, yet the call returns 1. The general failure line comes after the line of the node
    // that failed.
    const SocCase cases[] = {
        {"service takes it", Soh::kAccepts, "1 40 60", Fault::kNone, 0, kUntouched, kUntouched, {}},
        {"service takes any text", Soh::kAccepts, "x", Fault::kNone, 0, kUntouched, kUntouched, {}},
        {"service refuses",
         Soh::kRefuses,
         "1 40 60",
         Fault::kNone,
         1,
         kUntouched,
         kUntouched,
         {fail}},
        {"service missing",
         Soh::kNoService,
         "1 40 60",
         Fault::kNone,
         1,
         kUntouched,
         kUntouched,
         {Line(ANDROID_LOG_ERROR, "SOH_OPERATION", "client can't find soh service\n"), fail}},
        {"enabled below 100",
         Soh::kNotRunning,
         "1 40 60",
         Fault::kNone,
         0,
         "hidl 1",
         "hidl 1 40 60",
         {}},
        {"disabled at 100",
         Soh::kNotRunning,
         "0 20 100",
         Fault::kNone,
         0,
         "hidl 0",
         "hidl 0 20 100",
         {}},
        {"signed numbers",
         Soh::kNotRunning,
         "-3 0 99",
         Fault::kNone,
         0,
         "hidl -3",
         "hidl 1 0 99",
         {}},
        {"two numbers",
         Soh::kNotRunning,
         "1 2",
         Fault::kNone,
         1,
         kUntouched,
         kUntouched,
         {E(invalid + "1 2\n")}},
        {"empty",
         Soh::kNotRunning,
         "",
         Fault::kNone,
         1,
         kUntouched,
         kUntouched,
         {E(invalid + "\n")}},
        {"words",
         Soh::kNotRunning,
         "a b c",
         Fault::kNone,
         1,
         kUntouched,
         kUntouched,
         {E(invalid + "a b c\n")}},
        {"strategy missing: control still written",
         Soh::kNotRunning,
         "1 40 60",
         Fault::kStrategyMissing,
         1,
         std::nullopt,
         "hidl 1 40 60",
         {E(std::string("KvPwrWriteStr open: ") + kStrategy + " err; 2\n"), fail}},
        {"strategy write fails: control still written",
         Soh::kNotRunning,
         "1 40 60",
         Fault::kStrategyUnwritable,
         1,
         std::nullopt,
         "hidl 1 40 60",
         {E(std::string("KvPwrWriteStr write: ") + kStrategy + " err; 2\n"), fail}},
        {"control missing",
         Soh::kNotRunning,
         "1 40 60",
         Fault::kControlMissing,
         1,
         "hidl 1",
         std::nullopt,
         {E(std::string("KvPwrWriteStr open: ") + kControl + " err; 2\n"), fail}},
        {"control write fails",
         Soh::kNotRunning,
         "1 40 60",
         Fault::kControlUnwritable,
         1,
         "hidl 1",
         std::nullopt,
         {E(std::string("KvPwrWriteStr write: ") + kControl + " err; 2\n"), fail}},
    };
    for (const SocCase &c : cases) {
        SCOPED_TRACE(c.label);
        android::sp<sim_world::SohService> service = Start(c.service);
        // Both nodes are rewritten before a fault is applied. This undoes the fault of the
        // previous row, and in the other order the write would disturb the fault just made.
        WriteNode(kStrategy, kUntouched);
        WriteNode(kControl, kUntouched);
        if (c.fault == Fault::kStrategyMissing) MakeMissing(kStrategy);
        if (c.fault == Fault::kStrategyUnwritable) MakeUnwritable(kStrategy);
        if (c.fault == Fault::kControlMissing) MakeMissing(kControl);
        if (c.fault == Fault::kControlUnwritable) MakeUnwritable(kControl);
        const Outcome out = Set("soc_control", c.value);
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(out.lines, c.lines);
        EXPECT_EQ(ReadNode(kStrategy), c.strategy);
        EXPECT_EQ(ReadNode(kControl), c.control);
        // Start returns a service for the accepting and the refusing state alike, so in both the
        // single transaction has to carry the scene name and the unchanged value.
        if (service != nullptr) {
            // Fatal, because the lines below index the first call and must not run on an empty
            // list.
            ASSERT_EQ(service->calls.size(), 1u);
            EXPECT_EQ(service->calls[0].code, 2u);
            EXPECT_EQ(
                service->calls[0].strings,
                (std::vector<android::String8>{android::String8("soc_control"),
                                               android::String8(c.value.data(), c.value.size())}));
        }
    }
}

// Each of the three numbers is a whole decimal int: one beyond the int range
// or with letters glued to it is refused with nothing written, not wrapped
// or read as far as it goes. The ends of the int range are taken.
TEST_F(TestWritesTest, SocControlTakesOnlyWholeIntsWithinTheIntRange) {
    struct Case {
        const char *value;
        std::optional<std::string> strategy;  // nullopt: refused, nothing written
        std::optional<std::string> control;
    };
    // The refused numbers are picked so that a wrapped or partial read would look plausible:
    // 4294967396 is 2^32 + 100 and would wrap to 100, and "60abc" would read as 60. Among those
    // taken, "060" is 60 and not octal, any blanks may separate the numbers, and whatever follows
    // the third number is ignored, even letters.
    const Case cases[] = {
        {"1 40 4294967295", std::nullopt, std::nullopt},
        {"1 40 4294967396", std::nullopt, std::nullopt},
        {"1 40 2147483648", std::nullopt, std::nullopt},
        {"1 -2147483649 60", std::nullopt, std::nullopt},
        {"99999999999999999999 40 60", std::nullopt, std::nullopt},
        {"1 40 60abc", std::nullopt, std::nullopt},
        {"1x 40 60", std::nullopt, std::nullopt},
        {"1 40 -", std::nullopt, std::nullopt},
        {"1 40 0x10", std::nullopt, std::nullopt},
        {"1 40 2147483647", "hidl 1", "hidl 0 40 2147483647"},
        {"1 -2147483648 60", "hidl 1", "hidl 1 -2147483648 60"},
        {"-2147483648 0 0", "hidl -2147483648", "hidl 1 0 0"},
        {"+1 40 060", "hidl 1", "hidl 1 40 60"},
        {" 1\t40\n60\n", "hidl 1", "hidl 1 40 60"},
        {"1 2 3 4", "hidl 1", "hidl 1 2 3"},
        {"1 2 3 abc", "hidl 1", "hidl 1 2 3"},
    };
    // Once is enough for all rows, since nothing in the loop changes the property. The returned
    // pointer is null here and not needed.
    Start(Soh::kNotRunning);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        WriteNode(kStrategy, kUntouched);
        WriteNode(kControl, kUntouched);
        const Outcome out = Set("soc_control", c.value);
        // The strategy alone tells whether a row is refused, so a row must leave both of its
        // optionals empty or fill both.
        if (!c.strategy.has_value()) {
            EXPECT_EQ(out.code, 1);
            EXPECT_EQ(out.lines,
                      std::vector<std::string>{
                          E(std::string("KvPwrSocControl invalid input value ") + c.value + "\n")});
            // Both nodes are checked because the numbers are parsed before the first write: a bad
            // third number must not leave a new strategy behind.
            EXPECT_EQ(ReadNode(kStrategy), kUntouched);
            EXPECT_EQ(ReadNode(kControl), kUntouched);
        } else {
            EXPECT_EQ(out.code, 0);
            EXPECT_TRUE(out.lines.empty());
            EXPECT_EQ(ReadNode(kStrategy), c.strategy);
            EXPECT_EQ(ReadNode(kControl), c.control);
        }
    }
}

// The line that KvConverseShipmodeValue logs for the two fields it split off. It is compared
// character by character, so the spelling here has to follow the logged text.
std::string Shipmode(int module, int delay) {
    return I("[KvConverseShipmodeValue] Shipmode set_moudle:" + std::to_string(module) +
             " delay_time:" + std::to_string(delay) + "\n");
}

// The counterpart for KvConverseStandbyTestValue. It shows the fields as they were read, so it is
// expected even where the pair is refused afterwards and -1 is written.
std::string Standby(int enable, int time) {
    return I("[KvConverseStandbyTestValue] standby_test enable_test:" + std::to_string(enable) +
             " test_time:" + std::to_string(time) + "\n");
}

// One value for one of the two scenes, with the text its node must hold afterwards and the lines
// logged on the way.
struct ValueCase {
    const char *scene;
    std::string value;
    std::string written;
    std::vector<std::string> lines;
};

// Ship mode writes the delay, the standby test the time (or 0 for "0#0");
// a malformed value writes -1, which the kernel refuses. Ship mode then
// creates its marker.
TEST_F(TestWritesTest, HashJoinedValuesWriteTheirNumberOrMinusOne) {
    // The loop tells the scenes apart by comparing pointers with this variable. Rows must
    // therefore name ship or standby and not repeat the literal, whose address may differ.
    const char *ship = "enable_shipmode";
    const char *standby = "rt_standby_test";
    const std::string shipTooLong = I("[KvConverseShipmodeValue] FW set Shipmode wrong param\n");
    const std::string shipField = I("[KvConverseShipmodeValue] Shipmode wrong param\n");
    const std::string apk = I("[KvConverseStandbyTestValue] APK set standby_test wrong param\n");
    const std::string standbyTooLong =
        I("[KvConverseStandbyTestValue]set standby_test wrong param\n");
    const std::string standbyField = I("[KvConverseStandbyTestValue] standby_test wrong param\n");
    // Length is checked before the fields: ship mode takes 9 characters in all and 4 in a field,
    // the standby test 15 and 7. The standby pair must then be 0 and 0, or 1 with a time above 0.
    // So "1" reads as 1 and 0 and gives -1, while the empty text reads as 0 and 0 and gives 0.
    const ValueCase cases[] = {
        {ship, "1#30", "30", {Shipmode(1, 30)}},
        {ship, "5", "0", {Shipmode(5, 0)}},
        {ship, "1234#5678", "5678", {Shipmode(1234, 5678)}},  // 9 characters, fields of 4
        {ship, "1234##5678", "-1", {shipTooLong}},            // 10 characters
        {ship, "1234567890", "-1", {shipTooLong}},
        {ship, "12345#1", "-1", {shipField}},  // a field of 5
        {ship, "1#12345", "-1", {shipField}},
        {ship, "#1##30#", "30", {Shipmode(1, 30)}},  // empty fields are skipped
        {ship, "##", "0", {Shipmode(0, 0)}},
        {ship, "", "0", {Shipmode(0, 0)}},
        {ship, "1#30#7", "30", {Shipmode(1, 30)}},  // later fields are ignored
        {ship, "1#3#12345", "-1", {shipField}},     // but keep the limit
        {ship, "x#-2", "-2", {Shipmode(0, -2)}},    // fields read as atoi reads them
        {standby, "1#600", "600", {Standby(1, 600)}},
        {standby, "0#0", "0", {Standby(0, 0)}},
        {standby, "1#0", "-1", {Standby(1, 0), apk}},
        {standby, "2#5", "-1", {Standby(2, 5), apk}},
        {standby, "1", "-1", {Standby(1, 0), apk}},
        {standby, "1#-5", "-1", {Standby(1, -5), apk}},
        {standby, "", "0", {Standby(0, 0)}},
        {standby, "#1#600", "600", {Standby(1, 600)}},             // empty fields are skipped
        {standby, "0000001#0000600", "600", {Standby(1, 600)}},    // 15 characters, fields of 7
        {standby, "0000001##0000600", "-1", {standbyTooLong}},     // 16 characters
        {standby, "1#1234567", "1234567", {Standby(1, 1234567)}},  // a field of 7
        {standby, "1#12345678", "-1", {standbyField}},             // a field of 8
        {standby, "12345678#1", "-1", {standbyField}},
        {standby, "1#600#9", "600", {Standby(1, 600)}},     // later fields are ignored
        {standby, "1#600#12345678", "-1", {standbyField}},  // but keep the limit
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " \"" + c.value + "\"");
        const bool isShip = c.scene == ship;
        const char *node = isShip ? kShipmode : kStandby;
        WriteNode(node, kUntouched);
        // The marker of an earlier row is removed, so that finding one afterwards means that this
        // row created it.
        MakeMissing(kMarker);
        // The write does not make the directory itself, so without this line no row could produce
        // a marker.
        fs::create_directories(HostPath(kMarkerDir));
        const Outcome out = Set(c.scene, c.value);
        // Zero even for the rows that write -1: the node is a plain file here and takes any text,
        // so the write itself succeeds.
        EXPECT_EQ(out.code, 0);
        EXPECT_EQ(out.lines, c.lines);
        EXPECT_EQ(ReadNode(node), c.written);
        // The marker depends on the node write having succeeded and not on the value being well
        // formed, so ship-mode rows that write -1 have one too. A standby row must not have one.
        EXPECT_EQ(NodeExists(kMarker), isShip);
    }
}

// A node fault for one of the two scenes, with the return code and the line of the split fields
// that comes before the failure.
struct WriteFailure {
    const char *scene;
    bool missing;  // else the write fails
    int code;
    std::string fields;
};

TEST_F(TestWritesTest, FailedShipmodeOrStandbyWriteCreatesNoMarker) {
    // The code depends on the scene as well as on the fault: ship mode gives 1 for both faults,
    // whereas the standby test gives 1 for a failed open and 3 for a failed write.
    const WriteFailure cases[] = {
        {"enable_shipmode", true, 1, Shipmode(1, 30)},
        {"enable_shipmode", false, 1, Shipmode(1, 30)},
        {"rt_standby_test", true, 1, Standby(1, 30)},
        {"rt_standby_test", false, 3, Standby(1, 30)},
    };
    fs::create_directories(HostPath(kMarkerDir));
    for (const WriteFailure &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.missing ? " node missing" : " write fails"));
        // Compared by content, because the scenes in this table are separate literals and share no
        // pointer.
        const char *node = std::strcmp(c.scene, "enable_shipmode") == 0 ? kShipmode : kStandby;
        if (c.missing) {
            MakeMissing(node);
        } else {
            MakeUnwritable(node);
        }
        const Outcome out = Set(c.scene, "1#30");
        EXPECT_EQ(out.code, c.code);
        const std::string failed =
            std::string("KvPwrWrite ") + (c.missing ? "open: " : "write: ") + node + " err; 2\n";
        // The order matters: the value is split and logged first, and only then is the node
        // opened.
        EXPECT_EQ(out.lines, (std::vector<std::string>{c.fields, E(failed)}));
        EXPECT_FALSE(NodeExists(kMarker));
    }
}

TEST_F(TestWritesTest, ShipmodeMarkerIsCreatedSafelyAndNeverRewritten) {
    const std::string createFailed = E("KvCommSetPowerState: creat Shipmode_shutdown file fail\n");
    // The mask takes bits away from the mode of a new file: 0644 stays 0644 under 022 but would
    // become 0600 under 077. It belongs to the whole process, so the old one is kept and put back
    // at the end of the test.
    const mode_t oldMask = umask(022);
    WriteNode(kShipmode, "");
    fs::create_directories(HostPath(kMarkerDir));

    // Created with mode 0644, read-write, never truncated, link not followed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Clears the recorded opens, so that each round counts its own two. The first round
        // creates the marker and the second meets an existing one.
        test_writes::ResetStandIns();
        EXPECT_EQ(Set("enable_shipmode", "1#30").lines, std::vector<std::string>{Shipmode(1, 30)});
        EXPECT_EQ(ReadNode(kMarker), "");
        struct stat st {};
        ASSERT_EQ(stat(HostPath(kMarker).c_str(), &st), 0);
        // The mask 07777 drops the file type and keeps the permission, set-id and sticky bits, so
        // an unexpected special bit would fail too.
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        std::vector<test_writes::OpenCall> opens = test_writes::OpenCalls();
        // One open for the node and one for the marker, in that order. The check is fatal because
        // opens[1] is used below.
        ASSERT_EQ(opens.size(), 2u);
        EXPECT_EQ(opens[1].path, kMarker);
        // Only the listed flags are compared. O_TRUNC is in the mask but not in the expected
        // value, which is what proves that no truncation is asked for.
        EXPECT_EQ(opens[1].flags & (O_ACCMODE | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_TRUNC),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC);
        EXPECT_EQ(opens[1].mode, 0644u);
    }

    // An existing marker keeps its bytes.
    WriteNode(kMarker, "shutdown at 03:12\n");
    EXPECT_EQ(Set("enable_shipmode", "1#30").code, 0);
    EXPECT_EQ(ReadNode(kMarker), "shutdown at 03:12\n");

    // A link planted in its place is refused: nothing is created or touched
    // at its target.
    WriteNode("/data/vendor/log/other", "other file\n");
    // The first target exists and could be modified; the second does not, and an open with O_CREAT
    // that followed the link would create it.
    for (const char *target : {"/data/vendor/log/other", "/data/vendor/log/new"}) {
        SCOPED_TRACE(target);
        // Removes the marker or the link left from before, since create_symlink fails on a name
        // that is already taken.
        MakeMissing(kMarker);
        fs::create_symlink(HostPath(target), HostPath(kMarker));
        const Outcome out = Set("enable_shipmode", "1#30");
        // A marker that cannot be created is only logged. The node has been written by then, and
        // the call still reports success.
        EXPECT_EQ(out.code, 0);
        EXPECT_EQ(out.lines, (std::vector<std::string>{Shipmode(1, 30), createFailed}));
        // The link has to survive as a link: it is neither replaced by a file nor removed to make
        // room for one.
        EXPECT_TRUE(fs::is_symlink(HostPath(kMarker)));
    }
    EXPECT_EQ(ReadNode("/data/vendor/log/other"), "other file\n");
    EXPECT_FALSE(NodeExists("/data/vendor/log/new"));

    // A missing directory is not made.
    MakeMissing(kMarkerDir);
    const Outcome out = Set("enable_shipmode", "2#60");
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.lines, (std::vector<std::string>{Shipmode(2, 60), createFailed}));
    EXPECT_FALSE(NodeExists(kMarkerDir));
    // The delay arrived although the marker failed, which shows that the node write does not
    // depend on the marker.
    EXPECT_EQ(ReadNode(kShipmode), "60");
    umask(oldMask);
}

// A scripted run of the ACR test, with the number of one-second sleeps it must take.
struct AcrCase {
    const char *label;
    std::vector<std::string> reads;  // what the node answers, read by read
    int code;
    size_t sleeps;
    std::vector<std::string> lines;
};

// The scene value is written to start the detection, and the same node is then read for a result.
// A zero means not finished yet: sleep one second and read again, up to eight reads. Any other
// number, a negative one included, ends the run and is logged; a failed read ends it with code 1.
TEST_F(TestWritesTest, AcrPollsAtMostEightTimesOneSecondApart) {
    auto finish = [](int result) {
        return I("KvSetPwrState acr runningtest detect finish, acr_result: " +
                 std::to_string(result) + "\n");
    };
    const std::string readFailed = E("KvSetPwrState acr runningtest detect read result fail\n");
    const std::vector<std::string> sevenZeros(7, "0\n");
    std::vector<std::string> eighth = sevenZeros;
    eighth.push_back("9\n");
    std::vector<std::string> eightZeros = sevenZeros;
    eightZeros.insert(eightZeros.end(), {"0\n", "4\n"});  // a ninth read would see 4
    // A sleep follows every zero read, the eighth included, so eight zeros cost eight sleeps while
    // a result on the eighth read costs seven. Running out of reads still returns 0 and logs no
    // finish line.
    const AcrCase cases[] = {
        {"result on the first read", {"7\n"}, 0, 0, {finish(7)}},
        {"three zeros, then 5", {"0\n", "0\n", "0\n", "5\n"}, 0, 3, {finish(5)}},
        {"result on the eighth read", eighth, 0, 7, {finish(9)}},
        {"eight zero reads", eightZeros, 0, 8, {}},
        {"a negative result", {"-3\n"}, 0, 0, {finish(-3)}},
        {"read fails on the third read", {"0\n", "0\n", kReadFails}, 1, 2, {readFailed}},
    };
    for (const AcrCase &c : cases) {
        SCOPED_TRACE(c.label);
        WriteNode(kAcr, kUntouched);
        // The node answers from the script instead of its file, which lets the result change from
        // one read to the next.
        test_writes::ScriptReads(kAcr, c.reads);
        const Outcome out = Set("acr_rt_detect", "2");
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(out.lines, c.lines);
        // The constructor with parentheses takes a count and a value: three sleeps compare with
        // {1, 1, 1}. This checks both how many sleeps there were and that each lasted one second.
        EXPECT_EQ(charger_test::SleepCalls(), std::vector<unsigned>(c.sleeps, 1));
        const std::vector<std::string> saw = test_writes::ScriptedReadsSaw();
        // Fatal, because front() on an empty vector is undefined.
        ASSERT_FALSE(saw.empty());
        EXPECT_EQ(saw.front(), "2");  // the start write came first
        // Every scripted answer is used up except in the row with nine of them, where the reading
        // must stop after eight.
        EXPECT_EQ(saw.size(), std::min<size_t>(c.reads.size(), 8));
    }
}

TEST_F(TestWritesTest, AcrStartFailingPollsNothing) {
    MakeMissing(kAcr);
    const Outcome out = Set("acr_rt_detect", "1");
    EXPECT_EQ(out.code, 1);
    EXPECT_EQ(out.lines,
              (std::vector<std::string>{E(std::string("KvPwrWrite open: ") + kAcr + " err; 2\n"),
                                        E("KvSetPwrState acr runningtest detect fail\n")}));
    EXPECT_TRUE(charger_test::SleepCalls().empty());
    // The one open is the failed start write; a poll would have to open the node again and raise
    // the count.
    EXPECT_EQ(test_writes::OpenCalls().size(), 1u);
}

// The two records before a repair write, and what must be left of the battery record, the log and
// the list of record accesses after it.
struct RepairCase {
    const char *label;
    std::string value;
    std::optional<std::string> runtime;  // record 164; nullopt: missing
    std::optional<std::string> battery;  // record 12; nullopt: missing
    bool writeFails;
    int code;
    std::optional<std::string> batteryAfter;
    std::vector<std::string> lines;
    std::vector<OemCall> calls;
};

// Runs a table of repair cases against a scene, each on records built anew.
class RepairTest : public TestWritesTest {
  protected:
    void Run(const char *scene, const std::vector<RepairCase> &cases) {
        for (const RepairCase &c : cases) {
            SCOPED_TRACE(std::string(c.label) + " \"" + c.value + "\"");
            // Drops the recorded accesses and the write failure that an earlier case may have set.
            test_writes::ResetStandIns();
            // Takes away the records of the case before. Without this, a case that leaves a record
            // at nullopt would still find the old one.
            MakeMissing("/oeminfo");
            if (c.runtime) WriteRecord(164, *c.runtime);
            if (c.battery) WriteRecord(12, *c.battery);
            if (c.writeFails) test_writes::FailOemWrite(12);
            const Outcome out = Set(scene, c.value);
            EXPECT_EQ(out.code, c.code);
            EXPECT_EQ(out.lines, c.lines);
            EXPECT_EQ(test_writes::OemCalls(), c.calls);
            // Byte for byte: the one field changed, or nothing at all.
            EXPECT_EQ(ReadOemRecord(12), c.batteryAfter);
            // The runtime record is only ever an input, so it must come out as it went in, or
            // still be missing.
            EXPECT_EQ(ReadOemRecord(164), c.runtime);
        }
    }
};

// Only state 1 is changed, to 2; any other state is logged, left as it is and reported as success
// without a write. The text of the value has no influence.
TEST_F(RepairTest, FgAux2RepairMovesStateOneToTwo) {
    auto state = [](int s) {
        return I("KvPwrSetFgAux2Repair set repair, fg aux2 cali state " + std::to_string(s) + "\n");
    };
    // The board state of 5 is a bystander: it lies right behind the state being changed, and it
    // has to survive the rewrite of the whole record.
    const std::string one = BatteryRecord(1, 5);
    // A record cut to 256 bytes lacks the board state and counts as a failed read, just like a
    // missing one, and it must not be padded or replaced. A failed write leaves the old record,
    // although the state was already logged.
    const std::vector<RepairCase> cases = {
        {"state 1",
         "1",
         std::nullopt,
         one,
         false,
         0,
         BatteryRecord(2, 5),
         {state(1)},
         {kRead12, kWrite12}},
        {"value text unused",
         "anything",
         std::nullopt,
         one,
         false,
         0,
         BatteryRecord(2, 5),
         {state(1)},
         {kRead12, kWrite12}},
        {"state 2 kept",
         "1",
         std::nullopt,
         BatteryRecord(2, 5),
         false,
         0,
         BatteryRecord(2, 5),
         {state(2)},
         {kRead12}},
        {"state 0 kept",
         "1",
         std::nullopt,
         BatteryRecord(0, 5),
         false,
         0,
         BatteryRecord(0, 5),
         {state(0)},
         {kRead12}},
        {"state -1 kept",
         "1",
         std::nullopt,
         BatteryRecord(-1, 5),
         false,
         0,
         BatteryRecord(-1, 5),
         {state(-1)},
         {kRead12}},
        {"record missing",
         "1",
         std::nullopt,
         std::nullopt,
         false,
         -1,
         std::nullopt,
         {E("KvPwrSetFgAux2Repair read oeminfo fail\n")},
         {kRead12}},
        {"record of the wrong size",
         "1",
         std::nullopt,
         one.substr(0, 256),
         false,
         -1,
         one.substr(0, 256),
         {E("KvPwrSetFgAux2Repair read oeminfo fail\n")},
         {kRead12}},
        {"write fails",
         "1",
         std::nullopt,
         one,
         true,
         -1,
         one,
         {state(1), E("KvPwrSetFgAux2Repair write oeminfo fail\n")},
         {kRead12, kWrite12}},
    };
    Run("fg_aux2_repair", cases);
}

// The runtime record is read first, and a runtime of 0 ends the call with success before the
// battery record is touched. Otherwise the stored number is logged and compared, and the record is
// written only if the new one differs. That is why "already stored" expects two reads and no
// write.
TEST_F(RepairTest, BoardChangedStoresTheNumberOnceTheBoardHasRun) {
    auto stored = [](int s) {
        return I("KvPwrSetBoardChangedState set repair, main board changed state " +
                 std::to_string(s) + "\n");
    };
    auto storing = [](int s) {
        return I("KvPwrSetBoardChangedState set repair, boardChangedState " + std::to_string(s) +
                 "\n");
    };
    const std::string ran = RuntimeRecord(1);
    const std::string zero = BatteryRecord(1, 0);
    // Any runtime other than 0 counts as having run, as the row with -9 shows. The aux2 state
    // stays 1 throughout, since only the last four bytes of the record may change.
    const std::vector<RepairCase> cases = {
        {"stored 0",
         "1",
         ran,
         zero,
         false,
         0,
         BatteryRecord(1, 1),
         {stored(0), storing(1)},
         {kRead164, kRead12, kWrite12}},
        {"already stored",
         "1",
         ran,
         BatteryRecord(1, 1),
         false,
         0,
         BatteryRecord(1, 1),
         {stored(1)},
         {kRead164, kRead12}},
        {"back to 0",
         "0",
         ran,
         BatteryRecord(1, 1),
         false,
         0,
         zero,
         {stored(1), storing(0)},
         {kRead164, kRead12, kWrite12}},
        {"int minimum",
         "-2147483648",
         RuntimeRecord(-9),
         zero,
         false,
         0,
         BatteryRecord(1, INT_MIN),
         {stored(0), storing(INT_MIN)},
         {kRead164, kRead12, kWrite12}},
        {"int maximum with a sign",
         "+2147483647",
         ran,
         zero,
         false,
         0,
         BatteryRecord(1, INT_MAX),
         {stored(0), storing(INT_MAX)},
         {kRead164, kRead12, kWrite12}},
        {"board has not run",
         "1",
         RuntimeRecord(0),
         zero,
         false,
         0,
         zero,
         {I("boardRuntime = 0")},
         {kRead164}},
        {"only the first int of the runtime counts",
         "1",
         RuntimeRecord(0, 1),
         zero,
         false,
         0,
         zero,
         {I("boardRuntime = 0")},
         {kRead164}},
        {"runtime record missing",
         "1",
         std::nullopt,
         zero,
         false,
         -1,
         zero,
         {E("KvPwrSetBoardChangedState:rmt_oeminfo_read fail\n")},
         {kRead164}},
        {"battery record missing",
         "1",
         ran,
         std::nullopt,
         false,
         -1,
         std::nullopt,
         {E("KvPwrSetBoardChangedState read oeminfo fail\n")},
         {kRead164, kRead12}},
        {"write fails",
         "1",
         ran,
         zero,
         true,
         -1,
         zero,
         {stored(0), storing(1), E("KvPwrSetBoardChangedState write oeminfo fail\n")},
         {kRead164, kRead12, kWrite12}},
    };
    Run("board_changed", cases);
}

// A state that survives restarts takes only a number: anything else is
// refused before either record is read.
TEST_F(RepairTest, BoardChangedRefusesWhatIsNotANumber) {
    std::vector<RepairCase> cases;
    // Stricter than the SOC control, which takes blanks around its numbers: here " 1", "1 " and
    // "1\n" are refused as well. A sign needs digits after it, and the number has to fit an int.
    for (const char *value : {"", "abc", "1x", " 1", "1 ", "1\n", "+", "-", "--1", "0x1", "1.0",
                              "2147483648", "-2147483649", "99999999999999999999"}) {
        // The empty list of accesses is the point of these rows: the text is checked before the
        // first record is read, and the refusal has its own code, 3.
        cases.push_back(
            {"refused",
             value,
             RuntimeRecord(1),
             BatteryRecord(1, 0),
             false,
             3,
             BatteryRecord(1, 0),
             {E(std::string("KvPwrSetBoardChangedState invalid input value ") + value + "\n")},
             {}});
    }
    Run("board_changed", cases);
}

// The lines a splitting thread must log, and how many other lines came.
thread_local const std::string *tShipmodeLine = nullptr;
// Thread-local, so that the logger can tell by the calling thread which line is its own. Both
// pointers are null in a thread that expects nothing.
thread_local const std::string *tStandbyLine = nullptr;
// Atomic, because all the threads log, and so count, at the same time.
std::atomic<int> gOwnLines{0};
std::atomic<int> gStrayLines{0};

// Called in the thread that logs, and therefore sees that thread's expected lines. It only counts;
// the test judges the totals after the threads have ended. A line carrying another thread's fields
// matches neither pointer and counts as stray.
void CheckThreadLine(const __android_log_message *line) {
    const bool own = (tShipmodeLine != nullptr && *tShipmodeLine == line->message) ||
                     (tStandbyLine != nullptr && *tStandbyLine == line->message);
    ++(own ? gOwnLines : gStrayLines);
}

// Each thread splits its own values while the others split theirs, and gets
// its own fields: in the result and in the line that names them.
TEST_F(TestWritesTest, SplittingFromEightThreadsGivesEachItsOwnFields) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::atomic<int> wrong{0};
    gOwnLines = 0;
    gStrayLines = 0;
    // Installed before the first thread starts, so that no line of theirs escapes the count.
    __android_log_set_logger(CheckThreadLine);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The number t is captured by value because the loop goes on changing it; wrong is shared
        // by reference and outlives the threads, which are joined below.
        threads.emplace_back([t, &wrong] {
            // For t = 0 this is "#1##100" and the standby value is "1#1000#0". The empty and
            // surplus fields make the splitter do more work, and the differing numbers make a
            // mixed-up field visible.
            const std::string ship = "#" + std::to_string(t + 1) + "##" + std::to_string(100 + t);
            const std::string standby = "1#" + std::to_string(1000 + t) + "#" + std::to_string(t);
            const std::string shipLine =
                "[KvConverseShipmodeValue] Shipmode set_moudle:" + std::to_string(t + 1) +
                " delay_time:" + std::to_string(100 + t) + "\n";
            const std::string standbyLine =
                "[KvConverseStandbyTestValue] standby_test enable_test:1 test_time:" +
                std::to_string(1000 + t) + "\n";
            tShipmodeLine = &shipLine;
            tStandbyLine = &standbyLine;
            for (int round = 0; round < kRounds; ++round) {
                if (KvConverseShipmodeValue(ship.c_str()) != 100 + t) ++wrong;
                if (KvConverseStandbyTestValue(standby.c_str()) != 1000 + t) ++wrong;
            }
            // The pointers refer to strings local to this function, so they are cleared before
            // those strings go away.
            tShipmodeLine = nullptr;
            tStandbyLine = nullptr;
        });
    }
    // The counters are final only once every thread has been joined.
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // Each round makes two conversions and each logs one line: 2 * 8 * 20000 = 320000. Together
    // with the zero strays below, this rules out lost lines as well as mixed ones.
    EXPECT_EQ(gOwnLines.load(), 2 * kThreads * kRounds);
    EXPECT_EQ(gStrayLines.load(), 0);
}

}  // namespace
