// The node-information facade: argument checks in their order, the group of
// each function, and what reaches the entry points.
#include <android/log.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "support/device_root_fixture.h"
#include "support/log_lines.h"

namespace {

using charger_test::records::Line;
using charger_test::records::Logged;

// One table, kFacades, describes each function with its forwarder, its message label and the
// checks it makes, and the tests loop over it or pick a row with Find. Call chooses the right
// pointer, while RequestLine, EntryLine and EntryRefusal build the expected log. The log shows how
// far a call got: a refused argument leaves one line, a refused group leaves the request line and
// an error, and a call that is passed on shows the entry point's own line.
constexpr int kInfo = ANDROID_LOG_INFO;
constexpr int kError = ANDROID_LOG_ERROR;

using ReadFn = int (*)(const char *, const char *, char *);
using WriteFn = int (*)(const char *, const char *, const char *);

// A row fills either the read pair or the write pair, never both, and the helpers take a non-null
// read as the sign of a read function. Rows are initialised by position, so write rows start with
// two nulls.
struct Facade {
    const char *function;
    // The word printed before the name in the request line and in errors about the name, such as
    // "mode" in "[ZuGetChargeMode] user: app mode: iin_max".
    const char *label;
    ReadFn read = nullptr;  // read functions
    ReadFn readForwarder = nullptr;
    WriteFn write = nullptr;  // write functions
    WriteFn writeForwarder = nullptr;
    bool checksValue = true;  // false: a null val goes on to the write entry point
    // When false, an unknown name is not refused by the facade but by the entry point, which gives
    // a different log with the same return code 3.
    bool checksGroup = true;
};

const Facade kFacades[] = {
    {"ZuGetSmartChargeInfo", "type", ZuGetSmartChargeInfo, GetSmartChargeInfo},
    {"ZuSetSmartChargeInfo", "type", nullptr, nullptr, ZuSetSmartChargeInfo, SetSmartChargeInfo},
    {"ZuGetBattNodeInfo", "nodeName", ZuGetBattNodeInfo, GetBattNodeInfo},
    {"ZuGetChargeNodeInfo", "nodeName", ZuGetChargeNodeInfo, GetChargeNodeInfo},
    {"ZuGetChargeMode", "mode", ZuGetChargeMode, GetChargeMode},
    {"ZuSetChargeMode", "mode", nullptr, nullptr, ZuSetChargeMode, SetChargeMode},
    {"ZuSetChargeLimitCurrent", "currentType", nullptr, nullptr, ZuSetChargeLimitCurrent,
     SetChargeLimitCurrent},
    {"ZuGetFactoryTest", "mode", ZuGetFactoryTest, GetFactoryTest, nullptr, nullptr, true, false},
    // Any test type outside the factory tests goes on to the write entry point.
    {"ZuSetFactoryTest", "testType", nullptr, nullptr, ZuSetFactoryTest, SetFactoryTest, true,
     false},
    {"ZuSetChargeControlNodeInfo", "nodeName", nullptr, nullptr, ZuSetChargeControlNodeInfo,
     SetChargeControlNodeInfo, false},
    {"ZuGetChargeControlNodeInfo", "nodeName", ZuGetChargeControlNodeInfo,
     GetChargeControlNodeInfo},
};

// The reference points into the static table, so it stays valid for the whole run.
const Facade &Find(const std::string &function) {
    for (const Facade &f : kFacades) {
        if (function == f.function) return f;
    }
    // This marks the test as failed without ending it, so the function still has to return some
    // row; the first one serves.
    ADD_FAILURE() << "no facade " << function;
    return kFacades[0];
}

int Call(const Facade &f, bool forwarder, const char *user, const char *name, char *out,
         const char *val) {
    // Only one of out and val is used: read functions get the buffer and write functions the
    // value, so callers may pass both.
    if (f.read != nullptr) return (forwarder ? f.readForwarder : f.read)(user, name, out);
    return (forwarder ? f.writeForwarder : f.write)(user, name, val);
}

std::string Message(const Facade &f, const std::string &rest) { return f.function + rest; }

Line RequestLine(const Facade &f, const std::string &user, const std::string &name) {
    return {kInfo,
            "[" + std::string(f.function) + "] user: " + user + " " + f.label + ": " + name + "\n"};
}

// The entry point's first line: proof that it received exactly this text.
Line EntryLine(const Facade &f, const std::string &name, const std::string &val) {
    // The read entry point logs its first line at error priority even for a good call, and val
    // plays no part in it.
    if (f.read != nullptr) return {kError, "[KvCommGetPowerState] testScene: " + name + "\n"};
    return {kInfo, "[KvCommSetPowerState] testScene: " + name + ", value: " + val + "\n"};
}

// The facade's own group error also comes with code 3 but carries its label, so only the message
// tells which layer refused.
Line EntryRefusal(const Facade &f) {
    return {kError, std::string(f.read != nullptr ? "KvCommGetPowerState" : "KvCommSetPowerState") +
                        ": testScene error\n"};
}

class FacadeTest : public charger_test::DeviceRootTest {
  protected:
    // buf_ has no initial value, so it is filled here before a test can ask whether it is
    // untouched.
    FacadeTest() { Fill(); }
    void Fill() { memset(buf_, '#', sizeof(buf_)); }
    bool Untouched() const {
        for (char c : buf_) {
            if (c != '#') return false;
        }
        return true;
    }
    char buf_[CHARGER_RESULT_BUFFER_SIZE];
};

// Checks in their order: user, then buffer or value, then the name; only then
// the request line, then the group. A refused call reaches no entry point.
TEST_F(FacadeTest, ChecksArgumentsInOrderWithLabelledMessages) {
    for (const Facade &f : kFacades) {
        for (bool forwarder : {false, true}) {
            SCOPED_TRACE(std::string(f.function) + (forwarder ? " via forwarder" : ""));
            // The name that the message uses for the missing third argument depends on the
            // direction of the call.
            const char *argName = f.read != nullptr ? "outinfo" : "val";

            struct Case {
                const char *user;
                const char *name;
                bool giveArgument;
                int rc;
                std::vector<Line> lines;
            };
            // The first row leaves out all three arguments and the second leaves out two, yet only
            // one message is expected, which fixes the order. Where checksValue is false, the
            // missing value is passed over and the missing name is reported instead.
            std::vector<Case> cases = {
                {nullptr, nullptr, false, 2, {{kError, Message(f, ": parameters user null\n")}}},
                {"app",
                 nullptr,
                 false,
                 2,
                 {{kError, f.checksValue
                               ? Message(f, std::string(": parameters ") + argName + " null\n")
                               : Message(f, std::string(": parameters ") + f.label + " null\n")}}},
                {"app",
                 nullptr,
                 true,
                 2,
                 {{kError, Message(f, std::string(": parameters ") + f.label + " null\n")}}},
            };
            if (f.checksGroup) {
                cases.push_back({"app",
                                 "no_such_node",
                                 true,
                                 3,
                                 {RequestLine(f, "app", "no_such_node"),
                                  {kError, Message(f, std::string(": ") + f.label + " error\n")}}});
            } else {
                // Without a group check the name travels on, so three lines are expected: the
                // request, the entry point's first line and its refusal.
                cases.push_back({"app",
                                 "no_such_node",
                                 true,
                                 3,
                                 {RequestLine(f, "app", "no_such_node"),
                                  EntryLine(f, "no_such_node", "1"), EntryRefusal(f)}});
            }
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string("name ") + (c.name ? c.name : "null"));
                Logs().Clear();
                Fill();
                // giveArgument supplies both the buffer and the value "1", and Call hands over the
                // one that fits.
                int rc = Call(f, forwarder, c.user, c.name, c.giveArgument ? buf_ : nullptr,
                              c.giveArgument ? "1" : nullptr);
                EXPECT_EQ(rc, c.rc);
                EXPECT_EQ(Logged(Logs()), c.lines);
                EXPECT_TRUE(Untouched());
            }
        }
    }
}

TEST_F(FacadeTest, ChargeControlWriteLeavesMissingValueToTheEntryPoint) {
    const Facade &f = Find("ZuSetChargeControlNodeInfo");
    // "hiz" belongs to this function's group, so the 2 comes from the entry point. Its null check
    // runs before its usual testScene line, which is why that line is absent.
    EXPECT_EQ(ZuSetChargeControlNodeInfo("app", "hiz", nullptr), 2);
    EXPECT_EQ(Logged(Logs()),
              (std::vector<Line>{RequestLine(f, "app", "hiz"),
                                 {kError, "KvCommSetPowerState: parameters value null\n"}}));
}

// Each function lets its own group through (any case, any suffix) and refuses
// other groups' names and names shorter than every group name.
TEST_F(FacadeTest, GroupsFollowThePrefixRule) {
    struct Case {
        const char *function;
        const char *name;
        bool accepted;
    };
    // "CAPACITY_level" passes because it begins with a group name, whereas "cap" is too short to.
    // Accepted means only that the name was passed on; the entry point may still refuse it.
    const Case cases[] = {
        {"ZuGetSmartChargeInfo", "Close_Scheme", true},
        {"ZuGetSmartChargeInfo", "capacity", false},
        {"ZuSetSmartChargeInfo", "KVOUC_config", true},
        {"ZuSetSmartChargeInfo", "hvc", false},
        {"ZuGetBattNodeInfo", "CAPACITY_level", true},
        {"ZuGetBattNodeInfo", "Battery_sn", true},
        {"ZuGetBattNodeInfo", "cap", false},
        {"ZuGetBattNodeInfo", "usb_online", false},
        {"ZuGetBattNodeInfo", "", false},
        {"ZuGetChargeNodeInfo", "wireless_common_coil_nfc_x", true},
        {"ZuGetChargeNodeInfo", "capacity", false},
        {"ZuGetChargeMode", "iin_max", true},
        {"ZuGetChargeMode", "iin", false},
        {"ZuGetChargeMode", "chrg_enable", false},
        {"ZuSetChargeMode", "HVC", true},
        {"ZuSetChargeMode", "Batt_Emergency_Mode", true},
        {"ZuSetChargeMode", "hiz", false},
        {"ZuSetChargeLimitCurrent", "Thermal_Reason", true},
        {"ZuSetChargeLimitCurrent", "iin", false},
        {"ZuSetChargeLimitCurrent", "rt_lcd_ldo_check", false},
        {"ZuGetChargeControlNodeInfo", "iin_thermal", true},
        {"ZuGetChargeControlNodeInfo", "Basp_Data_Collect_Info_Clear", true},
        {"ZuGetChargeControlNodeInfo", "capacity", false},
        {"ZuSetChargeControlNodeInfo", "HIZ", true},
        {"ZuSetChargeControlNodeInfo", "smart_charging", false},
        {"ZuGetFactoryTest", "capacity", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.function) + " \"" + c.name + "\"");
        const Facade &f = Find(c.function);
        Logs().Clear();
        Fill();
        // The return code is checked only for refused names, since for accepted ones it depends on
        // the entry point and the nodes.
        int rc = Call(f, false, "app", c.name, buf_, "1");
        std::vector<Line> lines = Logged(Logs());
        // Must be fatal, because the checks below index the first two lines.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], RequestLine(f, "app", c.name));
        if (c.accepted) {
            EXPECT_EQ(lines[1], EntryLine(f, c.name, "1"));
        } else {
            EXPECT_EQ(rc, 3);
            EXPECT_EQ(lines, (std::vector<Line>{
                                 RequestLine(f, "app", c.name),
                                 {kError, Message(f, std::string(": ") + f.label + " error\n")}}));
            EXPECT_TRUE(Untouched());
        }
    }
}

// The caller's own text goes to the entry point, which resolves it by its own
// rules, and the entry point's result comes back unchanged.
TEST_F(FacadeTest, CallerTextAndResultPassThrough) {
    WriteNode("/sys/class/power_supply/battery/capacity", "87\n");
    // Starts as zeros, so the text compared below is terminated.
    char out[CHARGER_RESULT_BUFFER_SIZE] = {};
    EXPECT_EQ(GetBattNodeInfo("healthd", "Capacity_level", out), 0);
    EXPECT_STREQ(out, "87\n");
    EXPECT_EQ(Logs().Count("[KvCommGetPowerState] testScene: Capacity_level\n"), 1u)
        << Logs().Dump();
    // The name was resolved to scene 8. The node's text keeps its own newline and the log format
    // adds another, hence two.
    EXPECT_EQ(Logs().Count("[KvCommGetPowerState] testScene: 8, result: 87\n\n"), 1u)
        << Logs().Dump();

    // Through the write entry point only exact scene names get past its lookup.
    EXPECT_EQ(ZuSetChargeMode("app", "hvc", "1"), 3);
    // The log is not cleared in this test; the two refusals name different entry points, so each
    // count stays at 1.
    EXPECT_EQ(Logs().Count("KvCommSetPowerState: testScene error\n"), 1u) << Logs().Dump();
    // The read entry point answers "hvc" with no scene.
    EXPECT_EQ(ZuGetChargeMode("app", "hvc", out), 3);
    EXPECT_EQ(Logs().Count("KvCommGetPowerState: testScene error\n"), 1u) << Logs().Dump();
}

}  // namespace
