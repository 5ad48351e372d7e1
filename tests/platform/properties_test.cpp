// The libcutils stand-in: properties are the key=value lines of the device
// root's "properties" file, read afresh at every call.
#include <cutils/properties.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/device_root_fixture.h"

namespace {

class PropertiesTest : public charger_test::DeviceRootTest {};

TEST_F(PropertiesTest, GetReturnsValueLengthOrDefault) {
    WriteNode("/properties", "# comment\nvendor.soh_service=start\nempty=\nvendor.soh=x\n");
    char value[PROPERTY_VALUE_MAX] = {};
    EXPECT_EQ(property_get("vendor.soh_service", value, "dflt"), 5);
    EXPECT_STREQ(value, "start");
    EXPECT_EQ(property_get("empty", value, "dflt"), 0);
    EXPECT_STREQ(value, "");
    EXPECT_EQ(property_get("vendor", value, "dflt"), 4);  // no prefix matches
    EXPECT_STREQ(value, "dflt");
    EXPECT_EQ(property_get("missing", value, nullptr), 0);
    EXPECT_STREQ(value, "");
}

TEST_F(PropertiesTest, LongValuesStopAt91Characters) {
    std::string longValue(200, 'v');
    WriteNode("/properties", "long=" + longValue + "\n");
    char value[PROPERTY_VALUE_MAX + 8];
    memset(value, 0x7f, sizeof(value));
    EXPECT_EQ(property_get("long", value, nullptr), PROPERTY_VALUE_MAX - 1);
    EXPECT_EQ(std::string(value), std::string(PROPERTY_VALUE_MAX - 1, 'v'));
    EXPECT_EQ(value[PROPERTY_VALUE_MAX], 0x7f);  // nothing beyond the terminator
}

TEST_F(PropertiesTest, ReadAfreshAndSetKeepsOtherKeys) {
    char value[PROPERTY_VALUE_MAX];
    EXPECT_EQ(property_get("a", value, "none"), 4);
    WriteNode("/properties", "a=1\nb=2\n");
    EXPECT_EQ(property_get("a", value, nullptr), 1);
    EXPECT_EQ(property_set("a", "changed"), 0);
    EXPECT_EQ(property_set("c", "3"), 0);
    EXPECT_EQ(ReadNode("/properties"), "a=changed\nb=2\nc=3\n");
    EXPECT_EQ(property_get("a", value, nullptr), 7);
    EXPECT_STREQ(value, "changed");
}

TEST_F(PropertiesTest, SetRefusesBadInput) {
    EXPECT_EQ(property_set(nullptr, "v"), -1);
    EXPECT_EQ(property_set("k", nullptr), -1);
    EXPECT_EQ(property_set("k=x", "v"), -1);
    EXPECT_EQ(property_set("k", "line\nbreak"), -1);
    EXPECT_EQ(property_set("k", std::string(PROPERTY_VALUE_MAX, 'v').c_str()), -1);
    EXPECT_FALSE(NodeExists("/properties"));
}

TEST(PropertiesNoRoot, UnsetRootGivesDefaults) {
    unsetenv("CHARGER_DEVICE_ROOT");
    char value[PROPERTY_VALUE_MAX];
    EXPECT_EQ(property_get("vendor.soh_service", value, "d"), 1);
    EXPECT_STREQ(value, "d");
    EXPECT_EQ(property_set("k", "v"), -1);
}

}  // namespace
