// The thermal and charge-path writes allocate nothing: with every node in
// place, with none, and for refused values.
#include <android/log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charger_interface.h"
#include "support/alloc_counter.h"
#include "support/device_root_fixture.h"
#include "support/discard_line.h"
#include "support/sleep_stub.h"
#include "tests/write/charge_nodes.h"

namespace {

// One request to the library. The value is a std::string so that the long values can be built by
// length, while the scene just points at a literal.
struct Call {
    const char *scene;
    std::string value;
};

// The order of calls_ matters. "chrg_enable" comes before and after "hiz" "1", so both its writing
// and its ignoring branch run, and the "hiz" "0" that follows clears the flag again for the next
// pass.
class ChargePathAllocTest : public charger_test::DeviceRootTest {
  protected:
    // Every scene and selection, hiz on and off, and refused values.
    const std::vector<Call> calls_ = {
        {"chrg_enable", "1"},
        {"hiz", "1"},
        {"chrg_enable", "1"},
        {"hiz", "0"},
        {"hiz", "2"},
        {"adaptor_online", "1"},
        {"adaptor_online", "0"},
        {"charge_mode_setting", "lvc"},
        {"charge_mode_setting", "mainsc"},
        {"charge_mode_setting", "auxhsc"},
        {"charge_mode_setting", "hvc"},
        {"charge_mode_setting", "allbuck"},
        {"charge_mode_setting", "mainbuck"},
        {"charge_mode_setting", "auxbuck"},
        {"charge_mode_setting", "12"},
        {"buck_chrg_only", "0"},
        {"buck_chrg_only", "1"},
        {"aux_buck_chrg_only", "0"},
        {"aux_buck_chrg_only", "1"},
        {"disable_high_volt_charge", "0"},
        {"disable_high_volt_charge", "7"},
        {"q4_discharge", "mainbuck"},
        {"q4_discharge", "x"},
        {"hvdc_mmi_test", "1"},
        {"hvdc_mmi_test", "x"},
        {"hsc_mmi_test", "0"},
        {"iin_thermal", "bcurrent:1500"},
        {"iin_thermal", "wlcurrent_duo_sc:-1"},
        {"iin_thermal", "ichg_ctrl_sc:1"},
        {"iin_thermal", "bcurrent:abc"},
        {"iin_thermal", "bcurrent"},
        {"iin_thermal", "BCURRENT:1"},
        {"iin_thermal", "bcurrent:" + std::string(1015, '1')},
        {"thermal_reason", "direct_charger:too hot"},
        {"thermal_reason", "ichg_ctrl_lvc:x"},
        {"thermal_reason", "bcurrent:" + std::string(1014, 'r')},
    };

    // Counts the allocations of one pass over calls_ plus one direct call of the exported sweep.
    // The strings of calls_ are built with the fixture, before the scope opens, and c_str() does
    // not allocate, so they add nothing to the count.
    size_t RunAll() {
        charger_test::ResetSleepCalls();  // keeps the record's storage from the warm-up
        charger_test::AllocScope scope;
        for (const Call &c : calls_) KvCommSetPowerState(c.scene, c.value.c_str());
        KvDisableHighVoltChargeTest(1);
        return scope.Count();
    }
};

TEST_F(ChargePathAllocTest, WritesDoNotAllocate) {
    if (!charger_test::AllocCountingAvailable()) GTEST_SKIP() << "allocator not replaceable here";
    for (const char *node : write_test::kChargeNodes) WriteNode(node, "");
    __android_log_set_logger(charger_test::DiscardLine);  // the capture itself allocates
    // The sleep stand-in records into a vector, which grows on the first run.
    RunAll();
    const size_t present = RunAll();
    // The host state makes "adaptor_online" "0" take its hostoff branch, which the empty gadget
    // file does not reach.
    WriteNode(write_test::kUsbGadget, "USB_STATE_HOST");
    const size_t host = RunAll();
    for (const char *top : {"/sys", "/proc", "/dev"}) MakeMissing(top);
    const size_t absent = RunAll();
    EXPECT_EQ(present, 0u);
    EXPECT_EQ(host, 0u);
    EXPECT_EQ(absent, 0u);
    // RunAll clears the sleep record first, so a filled record shows that the last pass, with the
    // nodes gone, still got as far as a pause.
    EXPECT_FALSE(charger_test::SleepCalls().empty());
}

}  // namespace
