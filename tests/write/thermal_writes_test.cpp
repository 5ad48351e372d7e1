// The thermal limit writes: every limit type with the record, file and open
// mode it writes, the reason files, the parsing of "<type>:<field>", and the
// values refused before anything is written.
#include <android/log.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charger_interface.h"
#include "support/device_root_fixture.h"
#include "tests/write/charge_nodes.h"
#include "tests/write/node_journal.h"

namespace {

using namespace write_test;

// Each test sends a scene and a value through KvCommSetPowerState and judges it by three things:
// the return code, the events in the node journal, and the log lines. The journal and the log are
// shared state, so they hold only the latest write as long as both are emptied before each one.
class ThermalWritesTest : public charger_test::DeviceRootTest {
  protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        // Tests other than FailedWrites plan no fault and expect their accepted writes to land, so
        // the nodes are put in place before every test.
        for (const char *node : kChargeNodes) WriteNode(node, "");
    }

    // The code of the write; the journal and the lines hold what it did.
    int Set(const std::string &scene, const std::string &value) {
        // Both records are emptied here because the tests call Set() in a loop. Without it the
        // second case would find two events where ExpectOneWrite demands exactly one.
        ResetNodeJournal();
        Logs().Clear();
        return KvCommSetPowerState(scene.c_str(), value.c_str());
    }

    // The lines after the entry point's own, "I: ..." or "E: ...".
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const charger_test::LogLine &l : Logs().Lines()) {
            // The entry point's own lines are left out so that a test can compare the whole list
            // and notice any extra or absent line.
            if (l.message.starts_with("[KvCommSetPowerState]")) continue;
            // Every priority other than INFO becomes "E: ", so the prefix tells only info lines
            // from the rest.
            lines.push_back((l.priority == ANDROID_LOG_INFO ? "I: " : "E: ") + l.message);
        }
        return lines;
    }
};

// Builds the line expected once a type has been matched: "bcurrent", "1500" and 0 give "I:
// iin_thermal type: bcurrent, value: 1500, typeId: 0". The words "iin_thermal type" are expected
// for the thermal_reason scene too.
std::string TypeLine(const std::string &type, const std::string &field, int typeId) {
    return "I: iin_thermal type: " + type + ", value: " + field +
           ", typeId: " + std::to_string(typeId);
}

struct LimitType {
    const char *type;
    // Stated for each row because it does not follow the position: ichg_ctrl_lvc has 14 and stands
    // before ichg_ctrl_sc with 13.
    int typeId;
    // Eight types share kIinThermal, and only the record tells them apart, by its word and the
    // number before the '#', as in "dcp 1#" or "sc 1#".
    const char *limitNode;
    int accessMode;
    const char *record;  // written for the limit 1500
    // Null for the two ichg_ctrl types; the reason test then expects a failure instead of a write.
    const char *reasonNode;
};

// In the table's search order.
const LimitType kLimitTypes[] = {
    {"bcurrent", 0, kIchgThermal, O_WRONLY, "hidl dcp 1500", kChargeReason},
    {"uvoltage", 1, kAdapVolt, O_WRONLY, "hidl dcp 1500", kChargeReason},
    {"wlcurrent_ctrl", 2, kWlThermalCtrl, O_WRONLY, "hidl wl 1500", kChargeReason},
    {"direct_charger", 3, kIinLimit, O_WRONLY, "hidl lvc 1500", kLvcReason},
    {"ucurrent", 4, kIinThermalAll, O_WRONLY, "hidl dcp 1500", kChargeReason},
    {"wcurrent_5v", 5, kIinThermal, O_WRONLY, "hidl dcp 0#1500", kChargeReason},
    {"wcurrent_9v", 6, kIinThermal, O_WRONLY, "hidl dcp 1#1500", kChargeReason},
    {"wlcurrent_5v", 7, kIinThermal, O_WRONLY, "hidl dcp 2#1500", kChargeReason},
    {"wlcurrent_9v", 8, kIinThermal, O_WRONLY, "hidl dcp 3#1500", kChargeReason},
    {"direct_charger_sc", 9, kIinThermal, O_WRONLY, "hidl sc 0#1500", kScReason},
    {"direct_charger_duo_sc", 10, kIinThermal, O_WRONLY, "hidl sc 1#1500", kScReason},
    {"wlcurrent_sc", 11, kIinThermal, O_WRONLY, "hidl wl_sc 0#1500", kWirelessScReason},
    {"wlcurrent_duo_sc", 12, kIinThermal, O_WRONLY, "hidl wl_sc 1#1500", kWirelessScReason},
    {"ichg_ctrl_lvc", 14, kLvcControl, O_RDWR, "1500", nullptr},
    {"ichg_ctrl_sc", 13, kScControl, O_RDWR, "1500", nullptr},
};

void ExpectOneWrite(const char *node, int accessMode, const std::string &bytes) {
    std::vector<NodeEvent> events = NodeEvents();
    // The assertion guards events[0] below. When it fails it leaves only this helper, so the
    // calling test still runs its remaining checks.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].node, node);
    EXPECT_EQ(events[0].accessMode, accessMode);
    EXPECT_EQ(events[0].outcome, Outcome::kWritten);
    EXPECT_EQ(events[0].bytes, bytes);
}

TEST_F(ThermalWritesTest, EachLimitTypeWritesItsRecordToItsFile) {
    for (const LimitType &t : kLimitTypes) {
        // Names the type in a failure message, since all rows run through the same lines.
        SCOPED_TRACE(t.type);
        EXPECT_EQ(Set("iin_thermal", std::string(t.type) + ":1500"), 0);
        ExpectOneWrite(t.limitNode, t.accessMode, t.record);
        // Comparing the complete list also shows that a successful write logs nothing after the
        // type line.
        EXPECT_EQ(Lines(), std::vector<std::string>{TypeLine(t.type, "1500", t.typeId)});
    }
}

TEST_F(ThermalWritesTest, EachLimitTypeWritesItsReasonToItsFile) {
    for (const LimitType &t : kLimitTypes) {
        SCOPED_TRACE(t.type);
        // The reason contains a blank, so the test also shows that the text reaches the file
        // whole.
        const int code = Set("thermal_reason", std::string(t.type) + ":too hot");
        if (t.reasonNode == nullptr) {
            // No reason file: the empty path cannot be opened.
            EXPECT_EQ(code, 1);
            // An empty path leaves no event at all, unlike a node with a planned kMissing fault,
            // which FailedWrites expects to find in the journal once.
            std::vector<NodeEvent> events = NodeEvents();
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(Lines(), (std::vector<std::string>{TypeLine(t.type, "too hot", t.typeId),
                                                         "E: KvPwrWriteStr open:  err; 1\n"}));
        } else {
            EXPECT_EQ(code, 0);
            ExpectOneWrite(t.reasonNode, O_WRONLY, "too hot");
            EXPECT_EQ(Lines(), std::vector<std::string>{TypeLine(t.type, "too hot", t.typeId)});
        }
    }
}

struct Written {
    const char *scene;
    std::string value;
    const char *node;
    std::string bytes;
    // Rows may leave this out; only the ichg_ctrl rows give O_RDWR.
    int accessMode = O_WRONLY;
};

// The field ends at a second colon; the number may carry a sign and reach
// either end of the int range.
TEST_F(ThermalWritesTest, FieldsAndNumbers) {
    // The longest value accepted here: 9 characters of prefix and 1014 of reason. One more
    // character is refused in RefusedValuesWriteNothing.
    const std::string reason1014(1014, 'r');  // with "bcurrent:", 1023 characters
    // Limits are written from the parsed number, so "+5" becomes 5, "007" becomes 7 and "-0"
    // becomes 0. Reasons are copied as text and may be empty, which still counts as one write.
    const Written cases[] = {
        {"iin_thermal", "bcurrent:12:34", kIchgThermal, "hidl dcp 12"},
        {"iin_thermal", "bcurrent:+5", kIchgThermal, "hidl dcp 5"},
        {"iin_thermal", "bcurrent:-0", kIchgThermal, "hidl dcp 0"},
        {"iin_thermal", "bcurrent:007", kIchgThermal, "hidl dcp 7"},
        {"iin_thermal", "bcurrent:-2147483648", kIchgThermal, "hidl dcp -2147483648"},
        {"iin_thermal", "uvoltage:2147483647", kAdapVolt, "hidl dcp 2147483647"},
        {"iin_thermal", "wlcurrent_duo_sc:-1", kIinThermal, "hidl wl_sc 1#-1"},
        {"iin_thermal", "wlcurrent_duo_sc:-2147483648", kIinThermal, "hidl wl_sc 1#-2147483648"},
        {"iin_thermal", "wcurrent_5v:2147483647", kIinThermal, "hidl dcp 0#2147483647"},
        {"iin_thermal", "ichg_ctrl_sc:1", kScControl, "1", O_RDWR},
        {"iin_thermal", "ichg_ctrl_lvc:-2147483648", kLvcControl, "-2147483648", O_RDWR},
        {"thermal_reason", "direct_charger:too hot", kLvcReason, "too hot"},
        {"thermal_reason", "bcurrent:a:b", kChargeReason, "a"},
        {"thermal_reason", "bcurrent:abc", kChargeReason, "abc"},
        {"thermal_reason", "bcurrent:", kChargeReason, ""},
        {"thermal_reason", "bcurrent::b", kChargeReason, ""},
        {"thermal_reason", "bcurrent:" + reason1014, kChargeReason, reason1014},
    };
    for (const Written &c : cases) {
        // Cuts the value to 40 characters so that the 1023-character reason does not flood the
        // trace.
        SCOPED_TRACE(std::string(c.scene) + " \"" + c.value.substr(0, 40) + "\"");
        EXPECT_EQ(Set(c.scene, c.value), 0);
        ExpectOneWrite(c.node, c.accessMode, c.bytes);
    }
}

struct Refusal {
    const char *label;
    const char *scene;
    std::string value;
    // Tells how far the value got: no lines for an unknown type or an overlong value, the error
    // alone for a missing colon, the type line and then the error for a bad number.
    std::vector<std::string> lines;
};

// Each refusal returns 3 and writes nothing.
TEST_F(ThermalWritesTest, RefusedValuesWriteNothing) {
    // The same message is expected for a missing colon and for a field that is no int, so the name
    // covers only the first use.
    const std::string noColon = "E: iin thermal value error";
    const std::string tooLong = "bcurrent:" + std::string(1015, '1');  // 1024 characters
    // A type must match in full and in case: "bcurrent_x", "bcur" and "bcurrent " are all refused.
    // The number must fill its field and fit an int, so 2147483648, one above INT_MAX, fails after
    // its type was logged.
    const Refusal cases[] = {
        {"no colon", "iin_thermal", "bcurrent", {noColon}},
        {"no colon", "thermal_reason", "direct_charger too hot", {noColon}},
        {"empty", "iin_thermal", "", {noColon}},
        {"other case", "iin_thermal", "BCURRENT:1500", {}},
        {"other case", "thermal_reason", "Direct_charger:x", {}},
        {"unknown type", "iin_thermal", "bcurrent_x:1500", {}},
        {"prefix of a type", "iin_thermal", "bcur:1500", {}},
        {"empty type", "iin_thermal", ":1500", {}},
        {"type with a blank", "iin_thermal", "bcurrent :1500", {}},
        {"1024 characters", "iin_thermal", tooLong, {}},
        {"1024 characters", "thermal_reason", tooLong, {}},
        {"no number", "iin_thermal", "bcurrent:", {TypeLine("bcurrent", "", 0), noColon}},
        {"letters", "iin_thermal", "bcurrent:abc", {TypeLine("bcurrent", "abc", 0), noColon}},
        {"trailing letters",
         "iin_thermal",
         "bcurrent:12abc",
         {TypeLine("bcurrent", "12abc", 0), noColon}},
        {"leading blank", "iin_thermal", "bcurrent: 12", {TypeLine("bcurrent", " 12", 0), noColon}},
        {"sign alone", "iin_thermal", "bcurrent:-", {TypeLine("bcurrent", "-", 0), noColon}},
        {"two signs", "iin_thermal", "bcurrent:+-1", {TypeLine("bcurrent", "+-1", 0), noColon}},
        {"decimal point",
         "iin_thermal",
         "wcurrent_9v:1.5",
         {TypeLine("wcurrent_9v", "1.5", 6), noColon}},
        {"above INT_MAX",
         "iin_thermal",
         "bcurrent:2147483648",
         {TypeLine("bcurrent", "2147483648", 0), noColon}},
        {"below INT_MIN",
         "iin_thermal",
         "ichg_ctrl_sc:-2147483649",
         {TypeLine("ichg_ctrl_sc", "-2147483649", 13), noColon}},
        {"number after the second colon",
         "iin_thermal",
         "bcurrent::12",
         {TypeLine("bcurrent", "", 0), noColon}},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + ": " + c.label);
        EXPECT_EQ(Set(c.scene, c.value), 3);
        // The code alone would not prove this, because a thermal_reason write that the node
        // refuses returns 3 as well.
        EXPECT_TRUE(NodeEvents().empty());
        EXPECT_EQ(Lines(), c.lines);
    }
}

struct FailedWrite {
    const char *scene;
    const char *value;
    const char *node;
    Fault fault;
    int code;
};

// "iin_thermal" reports any failed write as 1; "thermal_reason" passes the
// code of its write on.
TEST_F(ThermalWritesTest, FailedWrites) {
    // The rows cover a plain record, an indexed one and an O_RDWR node. The scenes differ only for
    // a refusing node: 1 from iin_thermal, 3 from thermal_reason.
    const FailedWrite cases[] = {
        {"iin_thermal", "bcurrent:1", kIchgThermal, Fault::kMissing, 1},
        {"iin_thermal", "bcurrent:1", kIchgThermal, Fault::kRefusing, 1},
        {"iin_thermal", "wcurrent_5v:1", kIinThermal, Fault::kMissing, 1},
        {"iin_thermal", "wcurrent_5v:1", kIinThermal, Fault::kRefusing, 1},
        {"iin_thermal", "ichg_ctrl_lvc:1", kLvcControl, Fault::kMissing, 1},
        {"iin_thermal", "ichg_ctrl_lvc:1", kLvcControl, Fault::kRefusing, 1},
        {"thermal_reason", "bcurrent:x", kChargeReason, Fault::kMissing, 1},
        {"thermal_reason", "bcurrent:x", kChargeReason, Fault::kRefusing, 3},
    };
    for (const FailedWrite &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.value +
                     (c.fault == Fault::kMissing ? " missing" : " refusing"));
        // The steps of Set() are written out here because the fault has to be planned between the
        // reset and the write.
        ResetNodeJournal();
        PlanFault(c.node, 1, c.fault);
        Logs().Clear();
        EXPECT_EQ(KvCommSetPowerState(c.scene, c.value), c.code);
        std::vector<NodeEvent> events = NodeEvents();
        // One event also means that a failed write is not tried a second time.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].node, c.node);
        EXPECT_EQ(events[0].outcome,
                  c.fault == Fault::kMissing ? Outcome::kMissing : Outcome::kRefused);
    }
}

}  // namespace
