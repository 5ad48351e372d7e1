// The simulated phone carries every node of the thermal and charge-path
// writes, so each of these scenes succeeds on it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "support/device_root_fixture.h"
#include "tests/write/charge_nodes.h"

namespace {

using namespace write_test;

class PhoneChargeTest : public charger_test::DeviceRootTest {
  protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        CopyPhone();
    }
};

TEST_F(PhoneChargeTest, PhoneHasEveryNode) {
    for (const char *node : kChargeNodes) {
        SCOPED_TRACE(node);
        std::optional<std::string> text = ReadNode(node);
        // Stops the test here, because the next line reads through the optional.
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(text->ends_with("\n")) << *text;
    }
    EXPECT_EQ(ReadNode(kUsbGadget)->find("USB_STATE_HOST"), std::string::npos)
        << "the phone's USB gadget is on the device side";
}

// One node and the exact text expected in it.
struct Landing {
    const char *node;
    const char *bytes;
};

// A scene may touch several nodes, so one row can carry several landings.
struct Case {
    const char *scene;
    const char *value;
    std::vector<Landing> landings;  // what the nodes hold afterwards
};

TEST_F(PhoneChargeTest, EverySceneSucceeds) {
    // For the thermal scenes the part before the colon picks the node and prefix, and the rest is
    // the payload: "bcurrent:1500" leaves "hidl dcp 1500", and "wlcurrent_duo_sc:700" leaves
    // "1#700" after its prefix. The hiz rows invert the value for the charger node, so "1" gives
    // "hidl all 0" there but "1" in the watchdog and hiz nodes. Text is compared byte for byte,
    // including the two spaces in "hidl  0".
    const Case cases[] = {
        {"iin_thermal", "bcurrent:1500", {{kIchgThermal, "hidl dcp 1500"}}},
        {"iin_thermal", "uvoltage:5000", {{kAdapVolt, "hidl dcp 5000"}}},
        {"iin_thermal", "wlcurrent_ctrl:1", {{kWlThermalCtrl, "hidl wl 1"}}},
        {"iin_thermal", "direct_charger:4000", {{kIinLimit, "hidl lvc 4000"}}},
        {"iin_thermal", "ucurrent:2000", {{kIinThermalAll, "hidl dcp 2000"}}},
        {"iin_thermal", "wlcurrent_duo_sc:700", {{kIinThermal, "hidl wl_sc 1#700"}}},
        {"iin_thermal", "ichg_ctrl_lvc:1", {{kLvcControl, "1"}}},
        {"iin_thermal", "ichg_ctrl_sc:0", {{kScControl, "0"}}},
        {"thermal_reason", "bcurrent:skin hot", {{kChargeReason, "skin hot"}}},
        {"thermal_reason", "direct_charger:board hot", {{kLvcReason, "board hot"}}},
        {"thermal_reason", "direct_charger_sc:usb hot", {{kScReason, "usb hot"}}},
        {"thermal_reason", "wlcurrent_sc:coil hot", {{kWirelessScReason, "coil hot"}}},
        {"chrg_enable", "0", {{kEnableCharger, "hidl all 0"}}},
        {"hiz", "1", {{kEnableCharger, "hidl all 0"}, {kWatchdog, "1"}, {kEnableHiz, "1"}}},
        {"hiz", "0", {{kEnableCharger, "hidl all 1"}, {kWatchdog, "0"}, {kEnableHiz, "0"}}},
        {"adaptor_online", "1", {{kUsbGadget, "deviceon"}, {kPlugUsb, "startsink"}}},
        {"adaptor_online", "0", {{kUsbGadget, "deviceoff"}, {kPlugUsb, "stopsink"}}},
        {"charge_mode_setting", "mainhsc", {{kEnableCharger, "hidl hsc 1"}}},
        {"charge_mode_setting", "auxbuck", {{kEnableCharger, "hidl dcp_aux 1"}}},
        {"buck_chrg_only", "1", {{kEnableCharger, "hidl dcp_aux 0"}, {kQ4Start, "1"}}},
        {"buck_chrg_only", "0", {{kEnableCharger, "hidl all 1"}, {kQ4Start, "0"}}},
        {"aux_buck_chrg_only", "1", {{kIinThermal, "hidl dcp_aux 0#2000"}}},
        {"aux_buck_chrg_only", "0", {{kIinThermal, "hidl dcp_aux 0#0"}}},
        {"q4_discharge", "auxbuck", {{kEnableHiz, "1"}, {kEnableCharger, "hidl all 0"}}},
        {"hvdc_mmi_test", "1", {{kDcMmiStatus, "1"}}},
        {"hsc_mmi_test", "0", {{kDcMmiStatus, "0"}}},
        {"disable_high_volt_charge", "1", {{kEnableCharger, "hidl  0"}}},
        {"disable_high_volt_charge", "0", {{kEnableCharger, "hidl all 1"}}},
    };
    // Rows share one root, so a node such as kEnableCharger is written by many rows in turn. Each
    // row is therefore checked before the next one runs.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.value);
        EXPECT_EQ(KvCommSetPowerState(c.scene, c.value), 0);
        // Looks at the final contents only; the order in which a scene writes its nodes is not
        // compared here.
        for (const Landing &l : c.landings) EXPECT_EQ(ReadNode(l.node), l.bytes) << l.node;
    }
}

}  // namespace
