// The writes with parameters and the repair writes allocate nothing: on their
// main paths, their refusals and with every node and record missing. This
// program answers property reads itself (the state-of-health service does
// not run, support/unset_property.h), as the host property stand-in
// allocates where the device's does not.
#include <android/log.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "charger_interface.h"
#include "support/alloc_counter.h"
#include "support/device_root_fixture.h"
#include "support/discard_line.h"
#include "support/sleep_stub.h"
#include "support/unset_property.h"

namespace {

struct Call {
    const char *scene;
    const char *value;
};

const Call kCalls[] = {
    {"soc_control", "1 40 60"},     {"soc_control", "1 2"},
    {"enable_shipmode", "1#30"},    {"enable_shipmode", "1234567890"},
    {"enable_shipmode", "12345#1"}, {"rt_standby_test", "1#600"},
    {"rt_standby_test", "2#5"},     {"rt_standby_test", "0000001##0000600"},
    {"acr_rt_detect", "0"},  // eight polls
    {"acr_rt_detect", "3"},         {"fg_aux2_repair", "1"},
    {"board_changed", "1"},         {"board_changed", "0"},
    {"board_changed", "abc"},
};

constexpr const char *kNodes[] = {
    "/sys/class/kv_power/soc_control/strategy",
    "/sys/class/kv_power/soc_control/control",
    "/sys/class/kv_power/charger/charge_data/enable_shipmode",
    "/sys/class/kv_power/charger/charge_data/rt_standby_test",
    "/sys/class/kv_power/charger/acr/acr_rt_detect",
};

class TestWritesAllocTest : public charger_test::DeviceRootTest {
  protected:
    void PutDevice() {
        for (const char *node : kNodes) WriteNode(node, "0");
        std::filesystem::create_directories(HostPath("/data/vendor/log/reliability"));
        unsigned char battery[260] = {};
        battery[252] = 1;  // fg aux2 calibration pending: the repair writes the record
        WriteOemRecord(12, battery, sizeof(battery));
        const unsigned char runtime[8] = {1};
        WriteOemRecord(164, runtime, sizeof(runtime));
    }

    size_t RunAll() {
        charger_test::ResetSleepCalls();
        charger_test::AllocScope scope;
        for (const Call &c : kCalls) KvCommSetPowerState(c.scene, c.value);
        return scope.Count();
    }
};

TEST_F(TestWritesAllocTest, WritePathsDoNotAllocate) {
    if (!charger_test::AllocCountingAvailable()) GTEST_SKIP() << "allocator not replaceable here";
    __android_log_set_logger(charger_test::DiscardLine);  // the capture itself allocates
    PutDevice();
    // One round first, outside the count: it grows this program's record of
    // sleep calls, which then holds the eight seconds of a run without growing.
    RunAll();
    EXPECT_EQ(charger_test::SleepCalls().size(), 8u);
    PutDevice();
    const size_t present = RunAll();
    EXPECT_EQ(charger_test::SleepCalls().size(), 8u);
    // The counted round took the main paths: every write landed.
    EXPECT_EQ(ReadNode("/sys/class/kv_power/soc_control/control"), "hidl 1 40 60");
    EXPECT_EQ(ReadNode("/sys/class/kv_power/charger/charge_data/rt_standby_test"), "-1");
    EXPECT_EQ(ReadNode("/data/vendor/log/reliability/shipmode_shutdown"), "");
    const std::optional<std::string> battery = ReadOemRecord(12);
    ASSERT_TRUE(battery.has_value());
    EXPECT_EQ(battery->at(252), 2);
    for (const char *top : {"/sys", "/data", "/oeminfo"}) MakeMissing(top);
    const size_t absent = RunAll();
    EXPECT_EQ(present, 0u);
    EXPECT_EQ(absent, 0u);
}

}  // namespace
