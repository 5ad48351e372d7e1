// No write path that stays off the state-of-health service allocates: with
// every node in place, with none, and for refused values. This program
// answers property reads itself (service not running, support/unset_property.h),
// since the host property stand-in allocates where the device's does not.
#include <android/log.h>
#include <gtest/gtest.h>

#include <string>

#include "charger_interface.h"
#include "support/alloc_counter.h"
#include "support/device_root_fixture.h"
#include "support/discard_line.h"
#include "support/unset_property.h"
#include "tests/write/write_nodes.h"

namespace {

struct Call {
    const char *scene;
    const char *value;
};

// Every handled write scene, plus refused and over-long values.
const Call kCalls[] = {
    {"wlc_mmi_start", "1"},
    {"basp_coul_vdec", "20"},
    {"phone_state", "1"},
    {"charge_turbo_enable", "0"},
    {"thermal_disable", "1"},
    {"screen_state", "1"},
    {"otg_disable", "1"},
    {"cv_decrease_para", "5"},
    {"vterm_dec", "30"},
    {"ichg_ratio", "80"},
    {"ichg_limit", "1500"},
    {"dsm_dmd_report", "dmd"},
    {"fg_index", "2"},
    {"smart_charge_enable", "1"},
    {"smart_charge_support", "1"},
    {"close_scheme", "1"},
    {"batt_status", "1"},
    {"iin", "iin_min"},
    {"coul_cali", "1"},
    {"wireless_tx_test", "0"},
    {"wireless_aux_tx_test", "1"},
    {"rtb_success", "1"},
    {"eeprom", "1"},
    {"micro_short_circuit_clear", "1"},
    {"fg_type", "1"},
    {"batt_emergency_mode", "0"},
    {"basp_data_collect_info_clear", "1"},
    {"ldo", "0"},
    {"capacity", "5"},
    {"iin", "1.5"},
    {"iin", "99999999999"},
    {"fg_index", "abc"},
    {"vterm_dec", "vvvvvvvvvvvvvvvvvvvvvvvvvvvv"},
    {"ichg_limit", "llllllllllllllllllllllllllllllllllllllll"},
    {"no_such_scene", "1"},
};

class WriteAllocTest : public charger_test::DeviceRootTest {
  protected:
    size_t RunAll() {
        charger_test::AllocScope scope;
        for (const Call &c : kCalls) KvCommSetPowerState(c.scene, c.value);
        return scope.Count();
    }
};

TEST_F(WriteAllocTest, WritePathsDoNotAllocate) {
    if (!charger_test::AllocCountingAvailable()) GTEST_SKIP() << "allocator not replaceable here";
    for (const char *node : write_test::kWriteNodes) WriteNode(node, "");
    __android_log_set_logger(charger_test::DiscardLine);  // the capture itself allocates
    const size_t present = RunAll();
    for (const char *top : {"/sys", "/proc", "/dev"}) MakeMissing(top);
    const size_t absent = RunAll();
    EXPECT_EQ(present, 0u);
    EXPECT_EQ(absent, 0u);
}

}  // namespace
