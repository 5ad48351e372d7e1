// Every facade and factory-test entry is exported by lib_charger_interface.so
// under both of its names and answers a call without a caller.
#include <gtest/gtest.h>

#include "charger_interface.h"

namespace {

// Each entry is called directly by name, so the test binary needs every one of these symbols when
// it is linked. Entries that take a caller get null for it and must return 2.
TEST(FacadeExports, EveryEntryAnswersThroughTheSharedLibrary) {
    // All calls share this zeroed buffer, which lets one check at the end cover them together.
    char buf[CHARGER_RESULT_BUFFER_SIZE] = {};
    // The calls run while the array is being initialised, from top to bottom, and only their
    // return codes are kept. The entries without a caller argument have other results: the two
    // battery info calls expect 3, one with a length one below CHARGER_RESULT_SIZE and the other
    // with the full length but 1 as its first argument.
    const struct {
        const char *name;
        int rc;
        int expected;
    } calls[] = {
        {"ZuGetSmartChargeInfo", ZuGetSmartChargeInfo(nullptr, "smart_charging", buf), 2},
        {"GetSmartChargeInfo", GetSmartChargeInfo(nullptr, "smart_charging", buf), 2},
        {"ZuSetSmartChargeInfo", ZuSetSmartChargeInfo(nullptr, "smart_charging", "1"), 2},
        {"SetSmartChargeInfo", SetSmartChargeInfo(nullptr, "smart_charging", "1"), 2},
        {"ZuGetBattNodeInfo", ZuGetBattNodeInfo(nullptr, "capacity", buf), 2},
        {"GetBattNodeInfo", GetBattNodeInfo(nullptr, "capacity", buf), 2},
        {"ZuGetChargeNodeInfo", ZuGetChargeNodeInfo(nullptr, "usb_online", buf), 2},
        {"GetChargeNodeInfo", GetChargeNodeInfo(nullptr, "usb_online", buf), 2},
        {"ZuGetChargeMode", ZuGetChargeMode(nullptr, "hvc", buf), 2},
        {"GetChargeMode", GetChargeMode(nullptr, "hvc", buf), 2},
        {"ZuSetChargeMode", ZuSetChargeMode(nullptr, "hvc", "1"), 2},
        {"SetChargeMode", SetChargeMode(nullptr, "hvc", "1"), 2},
        {"ZuSetChargeLimitCurrent", ZuSetChargeLimitCurrent(nullptr, "iin_thermal", "1"), 2},
        {"SetChargeLimitCurrent", SetChargeLimitCurrent(nullptr, "iin_thermal", "1"), 2},
        {"ZuGetFactoryTest", ZuGetFactoryTest(nullptr, "capacity", buf), 2},
        {"GetFactoryTest", GetFactoryTest(nullptr, "capacity", buf), 2},
        {"ZuSetFactoryTest", ZuSetFactoryTest(nullptr, "rt_lcd_ldo_check", "x"), 2},
        {"SetFactoryTest", SetFactoryTest(nullptr, "rt_lcd_ldo_check", "x"), 2},
        {"ZuSetChargeControlNodeInfo", ZuSetChargeControlNodeInfo(nullptr, "hiz", "1"), 2},
        {"SetChargeControlNodeInfo", SetChargeControlNodeInfo(nullptr, "hiz", "1"), 2},
        {"ZuGetChargeControlNodeInfo", ZuGetChargeControlNodeInfo(nullptr, "hiz", buf), 2},
        {"GetChargeControlNodeInfo", GetChargeControlNodeInfo(nullptr, "hiz", buf), 2},
        {"KvPowerTest", KvPowerTest("no_test", buf, "1", "2", "0"), 3},
        {"power_test", power_test("mmi_usb_speed_check", buf, "1", "2", "0"), 0},
        {"KvGetBatteryInfo", KvGetBatteryInfo(0, buf, CHARGER_RESULT_SIZE - 1), 3},
        {"GetBatteryInfo", GetBatteryInfo(1, buf, CHARGER_RESULT_SIZE), 3},
        {"KvPwrTest", KvPwrTest(), 0},
        {"KvBuckOcpThreshold", KvBuckOcpThreshold(), 0},
        {"BuckOcpThreshold", BuckOcpThreshold(), 0},
    };
    // EXPECT lets the loop go on after a mismatch, and the printed name tells which of the two
    // spellings failed.
    for (const auto &c : calls) EXPECT_EQ(c.rc, c.expected) << c.name;
    // An entry that left text at the start of the buffer would fail here, even with the right
    // return code, though the message can't say which entry it was.
    EXPECT_EQ(buf[0], '\0');
}

}  // namespace
