// The write dispatch: value conversion, then the integer-valued frame of a
// scene without a write handler ("capacity" is read-only).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "support/device_root_fixture.h"
#include "tests/core/log_lines.h"

namespace {

using core_test::E;
using core_test::I;
using core_test::Logged;

class CoreWriteDispatchTest : public charger_test::DeviceRootTest {};

struct ValueCase {
    const char* value;
    // When this is false the value is refused before the scene is handled, and converted is not
    // looked at.
    bool converts;
    int32_t converted;
};

TEST_F(CoreWriteDispatchTest, ValueConversionThenNoHandler) {
    // Words match in any case and may carry a tail, as "mainbuckX" gives 10, but "m" alone is too
    // short. Empty text counts as 0. Otherwise only digits are taken, without sign, space or
    // point, up to INT32_MAX; 2147483648 is one too many.
    const ValueCase cases[] = {
        {"LVC", true, 0},         {"sc2", true, 1},          {"SC", true, 1},
        {"sc_main", true, 1},     {"Allbuck", true, 9},      {"mainbuckX", true, 10},
        {"auxbuck", true, 11},    {"hvc", true, 8},          {"iin_min", true, 100},
        {"iin_max", true, 0},     {"dcp_sc", true, 4},       {"mainhsc", true, 6},
        {"", true, 0},            {"5", true, 5},            {"007", true, 7},
        {"2147483647", true, INT32_MAX},
        {"-1", false, 0},         {" 1", false, 0},          {"1 ", false, 0},
        {"1.5", false, 0},        {"0x10", false, 0},        {"m", false, 0},
        {"2147483648", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.value);
        Logs().Clear();
        int code = KvCommSetPowerState("capacity", c.value);
        std::vector<std::string> lines = {
            I(std::string("[KvCommSetPowerState] testScene: capacity, value: ") + c.value + "\n")};
        if (c.converts) {
            EXPECT_EQ(code, 1);
            // The request line shows the raw text and this one the converted number, so "LVC" is
            // logged first as typed and then as 0. Code 1 means that the value was fine but the
            // scene has no handler.
            lines.push_back(E("[KvSetPwrState] testScene: 8, value: " + std::to_string(c.converted) +
                              ", hizFlag: 0\n"));
            lines.push_back(E("KvSetPwrState para testScene 8 err\n"));
        } else {
            EXPECT_EQ(code, 3);
            // A refused value gives the same code and message as an unknown scene, although
            // capacity was found.
            lines.push_back(E("KvCommSetPowerState: testScene error\n"));
        }
        EXPECT_EQ(Logged(Logs()), lines);
    }
}

}  // namespace
