// lib_charger_interface.so reaches the platform through the dynamic symbol
// table: a program that exports its own platform function replaces it for the
// library. This program stands in for __android_log_print and property_get.
#include <cutils/properties.h>
#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "charger_interface.h"

namespace {
std::vector<std::string> gLogged;
std::vector<std::string> gPropertyKeys;
}  // namespace

extern "C" __attribute__((visibility("default"))) int __android_log_print(int, const char *,
                                                                          const char *fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    gLogged.emplace_back(buf);
    return 1;
}

extern "C" __attribute__((visibility("default"))) int property_get(const char *key, char *value,
                                                                   const char *) {
    gPropertyKeys.emplace_back(key ? key : "");
    snprintf(value, PROPERTY_VALUE_MAX, "start");
    return 5;
}

namespace {

TEST(Interposition, LibraryLogsThroughTheProgramsLogFunction) {
    gLogged.clear();
    char result[CHARGER_RESULT_BUFFER_SIZE] = {};
    EXPECT_EQ(KvCommGetPowerState(nullptr, result), 2);
    ASSERT_EQ(gLogged.size(), 1u);
    EXPECT_EQ(gLogged[0], "KvCommGetPowerState: parameters testScene null\n");
}

TEST(Interposition, LibraryReadsPropertiesThroughTheProgramsFunction) {
    gPropertyKeys.clear();
    EXPECT_EQ(IsSohServiceStart(), 1);
    EXPECT_EQ(gPropertyKeys, std::vector<std::string>{"vendor.soh_service"});
}

}  // namespace
