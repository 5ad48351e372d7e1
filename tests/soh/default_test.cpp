// State-of-health defaults: case-sensitive prefix rows, bounded copy, no terminator.
#include <android/log.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "soh/soh.h"
#include "support/device_root_fixture.h"
#include "support/log_lines.h"

namespace {

using charger_test::text::Logged;
using charger_test::text::SohI;

class SohDefaultTest : public charger_test::DeviceRootTest {};

struct DefaultCase {
    const char *scene;
    // Capacity handed to SohGetDefault, not the size of the 8-byte buffer below. With 1023 the
    // rows pass only if the copy writes no more than the value itself.
    uint32_t len;
    int code;
    const char *after;  // the buffer, which held "xxxx", afterwards
    const char *key;    // row reported in the info line; null: no line
};

TEST_F(SohDefaultTest, Rows) {
    // A key matches as a prefix of the scene: "smart_charge_enable_now" reports
    // "smart_charge_enable", while "smart_charg" stops short of the key and gives 3. One value
    // character needs a length of 2; 1 is refused. kvouc_config succeeds but leaves buffer and log
    // alone.
    const DefaultCase cases[] = {
        {"smart_charge_feature", 1023, 0, "0xxx", "smart_charge_feature"},
        {"smart_charging", 1023, 0, "0xxx", "smart_charging"},
        {"smart_charge_enable", 1023, 0, "1xxx", "smart_charge_enable"},
        {"smart_charge_enable_now", 1023, 0, "1xxx", "smart_charge_enable"},
        {"smart_charge_enable", 2, 0, "1xxx", "smart_charge_enable"},
        {"kvouc_config", 1023, 0, "xxxx", nullptr},
        {"Smart_charging", 1023, 3, "xxxx", nullptr},
        {"SMART_CHARGE_ENABLE", 1023, 3, "xxxx", nullptr},
        {"smart_charg", 1023, 3, "xxxx", nullptr},
        {"capacity", 1023, 3, "xxxx", nullptr},
        {"smart_charge_enable", 1, 3, "xxxx", nullptr},
        {"smart_charge_enable", 0, 3, "xxxx", nullptr},
    };
    for (const DefaultCase &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + "/" + std::to_string(c.len));
        // Refilled for each row so that a terminator would show: "1xxx" can only remain if a
        // single byte was written.
        char result[8] = "xxxx";
        Logs().Clear();
        EXPECT_EQ(SohGetDefault(c.scene, result, c.len), c.code);
        EXPECT_STREQ(result, c.after);
        std::vector<std::string> lines;
        if (c.key != nullptr) {
            lines.push_back(
                SohI(std::string(c.key) + " use default value " + std::string(c.after, 1) + "\n"));
        }
        // For a null key the list is empty, so this also demands that nothing was logged.
        EXPECT_EQ(Logged(Logs()), lines);
    }
    char result[8] = {};
    EXPECT_EQ(SohGetDefault(nullptr, result, 1023), 3);
    EXPECT_EQ(SohGetDefault("smart_charging", nullptr, 1023), 3);
}

}  // namespace
