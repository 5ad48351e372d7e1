// The charger status and battery identity reads allocate nothing: on a
// two-battery product and on one battery, with every node and record in
// place, and with none of them.
#include <android/log.h>
#include <gtest/gtest.h>

#include <string>

#include "charger_interface.h"
#include "support/alloc_counter.h"
#include "support/device_root_fixture.h"
#include "support/discard_line.h"

namespace {

// Sixteen names, so the 16 expected with two batteries means that each of them was answered. A
// scene added or removed here shifts the expected counts in the settings below.
const char *const kScenes[] = {
    "mains_online",          "adaptor_type",         "non_standard_charger",
    "wireless_tx_test",      "wireless_aux_tx_test", "charger_online",
    "charger_type",          "real_charger_type",    "adapter_mode",
    "charge_turbo_enable",   "batt_cycle",           "main_batt_cycle",
    "aux_batt_cycle",        "board_changed",        "MainBattery_SN_OemInfo",
    "AuxBattery_SN_OemInfo",
};

struct NodeText {
    const char *path;
    const char *text;
};

const NodeText kNodes[] = {
    {"/sys/class/kv_power/charger/charge_data/chargerType", "3\n"},
    {"/sys/class/kv_power/charger/charge_data/fcp_support", "0\n"},
    {"/sys/class/kv_power/charger/direct_charger/adaptor_detect", "1\n"},
    {"/sys/class/kv_power/charger/direct_charger_sc/adaptor_detect", "1\n"},
    {"/sys/class/power_supply/usb/online", "1\n"},
    {"/sys/class/power_supply/Wireless/online", "0\n"},
    {"/sys/class/kv_power/adapter/support_mode", "7\n"},
    {"/sys/class/kv_power/interface/charge_turbo_enable", "dcp 1\n"},
    {"/sys/class/kv_power/charger/wireless_tx/tx_status", "3\n"},
    {"/sys/class/kv_power/charger/wireless_tx/tx_iin_avg", "500\n"},
    {"/sys/class/kv_power/charger/wireless_aux_tx/tx_status", "3\n"},
    {"/sys/class/kv_power/charger/wireless_aux_tx/tx_iin_avg", "1100\n"},
    {"/sys/class/power_supply/battery/cycle_count", "100\n"},
    {"/sys/class/power_supply/rt_battery/cycle_count", "100\n"},
    {"/sys/class/power_supply/rt_battery_aux/cycle_count", "90\n"},
};

constexpr char kIdentity[] = "/sys/devices/platform/zunra_batt_info/batt_id";

class StatusIdentityAllocTest : public charger_test::DeviceRootTest {
  protected:
    // Allocations made by one read of every scene, and how many succeeded.
    size_t ReadAll(int *succeeded) {
        // One buffer serves all the reads and is zeroed just once, so a scene may find the text of
        // the one before it.
        char result[CHARGER_RESULT_BUFFER_SIZE] = {};
        *succeeded = 0;
        // Counting starts here and ends at Count(), so the test's own setup, which builds strings,
        // stays out of the figure. Code placed between the two must not allocate either.
        charger_test::AllocScope scope;
        // The comparison binds tighter than the addition: a read that returns 0 adds 1, any other
        // code adds 0.
        for (const char *scene : kScenes) *succeeded += KvCommGetPowerState(scene, result) == 0;
        return scope.Count();
    }
};

TEST_F(StatusIdentityAllocTest, ReadsDoNotAllocate) {
    if (!charger_test::AllocCountingAvailable()) GTEST_SKIP() << "allocator owned by a sanitizer";
    for (const NodeText &n : kNodes) WriteNode(n.path, n.text);
    // The record is built and written before the first counted read, because a string of 260
    // characters needs the heap.
    const std::string record(260, '\x01');
    WriteOemRecord(12, record.data(), record.size());
    __android_log_set_logger(charger_test::DiscardLine);  // the capture itself allocates

    struct Setting {
        const char *label;
        const char *identity;  // nullptr: every node and the record gone
        int succeeded;
    };
    // The order matters. The nodes of kNodes are written once, before the loop, and the last
    // setting takes away all of /sys, so a setting placed after it would find them gone.
    const Setting settings[] = {
        {"two batteries", "KVB2300A\nKVB2200A\n", 16},
        {"one battery", "KVB4500A\n", 15},  // aux_batt_cycle fails
        {"nothing in place", nullptr, 4},   // the wireless tests and both charger types answer
    };
    for (const Setting &s : settings) {
        SCOPED_TRACE(s.label);
        if (s.identity != nullptr) {
            WriteNode(kIdentity, s.identity);
        } else {
            MakeMissing("/sys");
            MakeMissing("/oeminfo");
        }
        int succeeded = 0;
        EXPECT_EQ(ReadAll(&succeeded), 0u);
        // Without this check the test could pass for the wrong reason: a read that gives up at its
        // first step allocates nothing either. ReadAll has filled the count in the statement
        // before.
        EXPECT_EQ(succeeded, s.succeeded) << "the paths meant are taken";
    }
}

}  // namespace
