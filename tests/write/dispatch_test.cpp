// The value conversion of integer-valued writes: words by prefix ignoring
// case, plain digits within the int range; everything else is refused with 3
// and nothing is written. A read-only scene converts, then is refused with 1.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "support/device_root_fixture.h"
#include "support/log_lines.h"

namespace {

using charger_test::text::E;
using charger_test::text::I;
using charger_test::text::Logged;

// The iin scene takes integers and writes them here, so a converted value shows up as the node's
// text.
constexpr char kIin[] = "/sys/class/kv_power/charger/charge_data/iin_rt_current";
constexpr char kCapacity[] = "/sys/class/power_supply/battery/capacity";
constexpr char kUntouched[] = "";  // nodes do not truncate: any write would show

class WriteDispatchTest : public charger_test::DeviceRootTest {};

// One input and its outcome. converted is read only when converts is true, so its 0 in the refused
// rows is a filler.
struct ValueCase {
    const char *value;
    bool converts;
    int32_t converted;
};

TEST_F(WriteDispatchTest, IinWritesTheConvertedValueOrNothing) {
    // A whole word must stand at the start of the value: "mainbuckX" gives 10 and "sc_main" gives
    // 1 through "sc", while "m", "h" and "iin" end before a word is complete and are refused.
    // Digits run up to 2147483647; one more is refused, as is a sign, a space, a newline or a
    // point.
    const ValueCase cases[] = {
        {"LVC", true, 0},
        {"sc2", true, 1},
        {"SC", true, 1},
        {"sc_main", true, 1},
        {"Allbuck", true, 9},
        {"mainbuckX", true, 10},
        {"auxbuck", true, 11},
        {"hvc", true, 8},
        {"iin_min", true, 100},
        {"IIN_MAX", true, 0},
        {"dcp_sc", true, 4},
        {"mainhsc", true, 6},
        {"auxsc", true, 3},
        {"hsc", true, 5},
        {"auxhsc", true, 7},
        {"mainsc", true, 2},
        {"5", true, 5},
        {"007", true, 7},
        {"1500", true, 1500},
        {"2147483647", true, INT32_MAX},
        {"", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1\n", false, 0},
        {"1.5", false, 0},
        {"0x10", false, 0},
        {"m", false, 0},
        {"h", false, 0},
        {"iin", false, 0},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        // Starting each row from an empty node makes the final text the work of this row alone.
        WriteNode(kIin, kUntouched);
        Logs().Clear();
        int code = KvCommSetPowerState("iin", c.value);
        std::vector<std::string> lines = {
            I(std::string("[KvCommSetPowerState] testScene: iin, value: ") + c.value + "\n")};
        if (c.converts) {
            EXPECT_EQ(code, 0);
            // The node gets the number, not the text passed in: "007" leaves "7" and "hvc" leaves
            // "8".
            EXPECT_EQ(ReadNode(kIin), std::to_string(c.converted));
            // Scene 2 is iin. This second line comes from the step after conversion, so a refused
            // value must not produce it.
            lines.push_back(E("[KvSetPwrState] testScene: 2, value: " +
                              std::to_string(c.converted) + ", hizFlag: 0\n"));
        } else {
            EXPECT_EQ(code, 3);
            EXPECT_EQ(ReadNode(kIin), kUntouched);
            lines.push_back(E("KvCommSetPowerState: testScene error\n"));
        }
        EXPECT_EQ(Logged(Logs()), lines);
    }
}

TEST_F(WriteDispatchTest, ReadOnlySceneConvertsThenIsRefused) {
    // Both kinds of refusal are covered: "5" and "hvc" convert and reach the scene check, while
    // "x" and the empty value fail before it.
    const ValueCase cases[] = {{"5", true, 5}, {"hvc", true, 8}, {"x", false, 0}, {"", false, 0}};
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        WriteNode(kCapacity, "87\n");
        Logs().Clear();
        int code = KvCommSetPowerState("capacity", c.value);
        std::vector<std::string> lines = {
            I(std::string("[KvCommSetPowerState] testScene: capacity, value: ") + c.value + "\n")};
        if (c.converts) {
            EXPECT_EQ(code, 1);
            // The entry line with the converted number comes before the refusal, which shows that
            // conversion runs first even for a scene that cannot be written.
            lines.push_back(E("[KvSetPwrState] testScene: 8, value: " +
                              std::to_string(c.converted) + ", hizFlag: 0\n"));
            lines.push_back(E("KvSetPwrState para testScene 8 err\n"));
        } else {
            EXPECT_EQ(code, 3);
            lines.push_back(E("KvCommSetPowerState: testScene error\n"));
        }
        EXPECT_EQ(Logged(Logs()), lines);
        // Checked on both paths: whether the value or the scene is refused, the reading stays as
        // it was.
        EXPECT_EQ(ReadNode(kCapacity), "87\n");
    }
}

}  // namespace
