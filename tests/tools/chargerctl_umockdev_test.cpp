// chargerctl with no device root at all, under umockdev-run: the library
// opens the device's own paths and umockdev's preload library answers them
// from a test bed that the test describes.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"
#include "support/umockdev_run.h"

namespace {

namespace fs = std::filesystem;
using tools_test::FakeNode;

class UmockdevTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = charger_test::MakeScratchDir("umockdev");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { charger_test::RemoveScratchDir(dir_); }

    tools_test::RunResult Chargerctl(const std::vector<FakeNode> &nodes,
                                     const std::vector<std::string> &args) const {
        return tools_test::RunUnderUmockdev(UMOCKDEV_RUN, dir_, nodes, CHARGERCTL_PATH, args);
    }

    std::string dir_;
};

TEST(UmockdevDescription, OneDevicePerClassDeviceOrBusDevice) {
    EXPECT_EQ(tools_test::UmockdevDescription({
                  {"/sys/class/power_supply/battery/capacity", "87\n"},
                  {"/sys/class/kv_power/charger/charge_data/ibus", ""},
                  {"/proc/battery_leakage/linearity", "left out"},
                  {"/sys/class/power_supply/battery/temp", "\xff"},
                  {"/sys/devices/platform/zunra_ptst/dc_mmi/lvc_result", "1"},
              }),
              "P: /devices/virtual/power_supply/battery\nE: SUBSYSTEM=power_supply\n"
              "H: capacity=38370A\nH: temp=FF\n\n"
              "P: /devices/virtual/kv_power/charger\nE: SUBSYSTEM=kv_power\n"
              "H: charge_data/ibus=\n\n"
              "P: /devices/platform/zunra_ptst\nE: SUBSYSTEM=platform\n"
              "H: dc_mmi/lvc_result=31\n\n");
}

// Each read goes through the exact device path: /sys/class/power_supply,
// /sys/class/kv_power (an attribute in a sub-folder too), /sys/devices and
// /proc, byte for byte; a /sys node that was not described is missing even
// where the machine has one.
TEST_F(UmockdevTest, ScenesReadTheDevicesOwnPaths) {
    const std::vector<FakeNode> nodes = {
        {"/sys/class/power_supply/battery/capacity", "64\n"},
        {"/sys/class/power_supply/battery/voltage_now", "3987654\n"},
        {"/sys/class/kv_power/interface/brand", "umockdev-cell\n"},
        {"/sys/class/kv_power/charger/charge_data/ibus", "731\n"},
        {"/sys/devices/platform/zunra_ptst/dc_mmi/lvc_result", "1\n"},
        {"/proc/battery_leakage/linearity", "soc 12\nocv 3402\n"},
    };
    tools_test::RunResult r = Chargerctl(nodes, {"get", "capacity", "vbat", "batt_brand", "ibus",
                                                 "scp_succ", "OCV_SOC_linearity", "batt_temp"});
    EXPECT_EQ(
        r.out,
        "capacity: 64\n"
        "vbat: 3987654\n"
        "batt_brand: umockdev-cell\n"
        "ibus: 731\n"
        "scp_succ: 1\n"
        "OCV_SOC_linearity: soc 12\nocv 3402\n"
        "batt_temp: error 1 (a node failed to open, or an operation or a read case failed)\n");
    EXPECT_EQ(r.status, 1) << r.err;
}

}  // namespace
