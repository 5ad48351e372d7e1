// chargerctl status on the simulated phone, on the phone with failing nodes,
// and on a two-battery device built below the phone's copy.
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "chargerctl_fixture.h"

namespace {

using namespace chargerctl_test;

constexpr char kBattery[] = "/sys/class/power_supply/battery/";

// "SECTION/label" -> value text, from the text form; the headings in order.
struct StatusLines {
    std::vector<std::string> sections;
    std::map<std::string, std::string> values;
};

StatusLines ParseStatus(const std::string &out) {
    StatusLines parsed;
    for (const std::string &line : Lines(out)) {
        if (line.rfind("  ", 0) != 0) {
            parsed.sections.push_back(line);
            continue;
        }
        size_t colon = line.find(':');
        size_t value = line.find_first_not_of(' ', colon + 1);
        EXPECT_TRUE(colon != std::string::npos && value != std::string::npos) << line;
        if (colon == std::string::npos || value == std::string::npos) continue;
        std::string key = parsed.sections.empty() ? "" : parsed.sections.back();
        parsed.values[key + "/" + line.substr(2, colon - 2)] = line.substr(value);
    }
    return parsed;
}

// The phone's figures from nodes it has had from the start.
const std::map<std::string, std::string> kPhoneFigures = {
    {"battery/charge level", "87 %"},
    {"battery/status", "Charging"},
    {"battery/voltage", "4.123 V"},
    {"battery/current", "1.523 A (charging)"},
    {"battery/temperature", "30.5 \u00b0C"},
    {"battery/full charge capacity", "4410 mAh"},
    {"battery/design capacity", "4500 mAh"},
    {"battery/state of health", "98.0 %"},
    {"battery/qmax", "4580 mAh"},
    {"battery/rated voltage", "4.450 V"},
    {"battery/brand", "ATL"},
};

// Figures of the composed scenes (cycle counts, serial numbers, charger state):
// either unavailable or in their form.
const std::map<std::string, std::string> kComposedForms = {
    {"battery/cycle count", R"(\d+)"},
    {"battery/serial number", R"(\S.*)"},
    {"charger/online", R"(yes|no)"},
    {"charger/type", R"(-?\d+( \(.+\))?)"},
};

TEST_F(ChargerctlTest, StatusOnThePhoneGivesItsFiguresWithUnits) {
    tools_test::RunResult r = Chargerctl({"--root", "{root}", "status"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    StatusLines status = ParseStatus(r.out);
    EXPECT_EQ(status.sections, (std::vector<std::string>{"battery", "charger"}));
    for (const auto &[figure, text] : kPhoneFigures)
        EXPECT_EQ(status.values[figure], text) << figure;
    for (const auto &[figure, form] : kComposedForms) {
        const std::string &text = status.values[figure];
        EXPECT_TRUE(std::regex_match(text, std::regex(form)) ||
                    std::regex_match(text, std::regex(R"(unavailable \(\w+: .+\))")))
            << figure << ": " << text;
    }
    EXPECT_EQ(status.values.size(), kPhoneFigures.size() + kComposedForms.size()) << r.out;

    // The JSON form: numbers as numbers, the units in the keys, null where the text
    // says unavailable.
    tools_test::RunResult j = Chargerctl({"--root", "{root}", "status", "--json"});
    ASSERT_EQ(j.status, 0) << j.err;
    Json::Value json;
    ASSERT_TRUE(ParseStrictJson(j.out, json)) << j.out;
    const std::vector<std::string> keys = {"batteries",
                                           "level_percent",
                                           "status",
                                           "voltage_v",
                                           "current_a",
                                           "temperature_celsius",
                                           "cycle_count",
                                           "full_charge_capacity_mah",
                                           "design_capacity_mah",
                                           "state_of_health_percent",
                                           "qmax_mah",
                                           "rated_voltage_v",
                                           "brand",
                                           "serial_number",
                                           "charger_online",
                                           "charger_type"};
    EXPECT_EQ(json.getMemberNames().size(), keys.size());
    for (const std::string &key : keys) EXPECT_TRUE(json.isMember(key)) << key;
    // Members keep the report's order.
    for (size_t i = 1; i < keys.size(); ++i) {
        EXPECT_LT(j.out.find("\"" + keys[i - 1] + "\":"), j.out.find("\"" + keys[i] + "\":"));
    }
    // Each figure of the text as a JSON number (the text's number before its
    // unit) or string.
    EXPECT_EQ(json["batteries"], 1);
    const std::map<std::string, std::string> kKeys = {
        {"level_percent", "battery/charge level"},
        {"status", "battery/status"},
        {"voltage_v", "battery/voltage"},
        {"current_a", "battery/current"},
        {"temperature_celsius", "battery/temperature"},
        {"full_charge_capacity_mah", "battery/full charge capacity"},
        {"design_capacity_mah", "battery/design capacity"},
        {"state_of_health_percent", "battery/state of health"},
        {"qmax_mah", "battery/qmax"},
        {"rated_voltage_v", "battery/rated voltage"},
        {"brand", "battery/brand"},
    };
    for (const auto &[key, figure] : kKeys) {
        SCOPED_TRACE(key);
        const std::string &text = kPhoneFigures.at(figure);
        if (json[key].isString()) {
            EXPECT_EQ(json[key], text);
        } else {
            ASSERT_TRUE(json[key].isNumeric());
            EXPECT_DOUBLE_EQ(json[key].asDouble(), std::stod(text));
        }
    }
    const std::map<std::string, std::string> composed = {{"cycle_count", "battery/cycle count"},
                                                         {"serial_number", "battery/serial number"},
                                                         {"charger_online", "charger/online"},
                                                         {"charger_type", "charger/type"}};
    for (const auto &[key, figure] : composed) {
        EXPECT_EQ(json[key].isNull(), status.values[figure].rfind("unavailable (", 0) == 0) << key;
    }
}

TEST_F(ChargerctlTest, StatusShowsAFailingOrUnusableNodeAsUnavailable) {
    struct Node {
        const char *node;     // below kBattery
        const char *content;  // nullptr: the node is missing
    };
    struct Case {
        std::vector<Node> nodes;
        std::map<std::string, std::string> figures;  // what changes
        std::vector<std::string> nullKeys;
    };
    const Case cases[] = {
        {{{"capacity", nullptr},
          {"voltage_now", "abc\n"},
          {"temp", ""},
          {"charge_full_design", "0\n"},
          {"status", nullptr},
          {"current_now", "-250000\n"}},
         {{"battery/charge level", "unavailable (capacity: error 1)"},
          {"battery/voltage", "unavailable (vbat: unexpected value 'abc')"},
          {"battery/temperature", "unavailable (batt_temp: no value)"},
          {"battery/design capacity", "0 mAh"},
          {"battery/state of health", "unavailable (batt_rated_fcc: unexpected value '0')"},
          {"battery/status", "unavailable (charge_status: error 1)"},
          {"battery/current", "-0.250 A (discharging)"}},
         {"level_percent", "voltage_v", "temperature_celsius", "state_of_health_percent",
          "status"}},
        {{{"charge_full", nullptr},
          {"temp", "-52\n"},
          {"current_now", "0\n"},
          {"voltage_now", "4123456\n"}},
         {{"battery/full charge capacity", "unavailable (batt_cur_fcc: error 1)"},
          {"battery/state of health", "unavailable (batt_cur_fcc: error 1)"},
          {"battery/temperature", "-5.2 \u00b0C"},
          {"battery/current", "0.000 A"},
          {"battery/voltage", "4.123 V"}},
         {"full_charge_capacity_mah", "state_of_health_percent"}},
    };
    tools_test::RunResult before = Chargerctl({"--root", "{root}", "status"});
    const std::map<std::string, std::string> phone = ParseStatus(before.out).values;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.figures.begin()->second);
        TearDown();
        SetUp();
        for (const Node &n : c.nodes) {
            if (n.content == nullptr) {
                RemoveNode(std::string(kBattery) + n.node);
            } else {
                WriteNode(std::string(kBattery) + n.node, n.content);
            }
        }
        tools_test::RunResult r = Chargerctl({"--root", "{root}", "status"});
        EXPECT_EQ(r.status, 0) << "the report is printed whatever the codes";
        std::map<std::string, std::string> expected = phone;
        for (const auto &[figure, text] : c.figures) expected[figure] = text;
        EXPECT_EQ(ParseStatus(r.out).values, expected) << r.out;

        tools_test::RunResult j = Chargerctl({"--root", "{root}", "status", "--json"});
        Json::Value json;
        ASSERT_TRUE(ParseStrictJson(j.out, json)) << j.out;
        for (const std::string &key : c.nullKeys) EXPECT_TRUE(json[key].isNull()) << key;
    }
}

// A device of two batteries: the battery identity holds two lines, each battery
// its own cycle-count node, and the battery record its serial number and base.
class TwoBatteryStatusTest : public ChargerctlTest {
  protected:
    void SetUp() override {
        ChargerctlTest::SetUp();
        WriteNode("/sys/devices/platform/zunra_batt_info/batt_id",
                  "KVB4500A23C08417\nKVB1200B11X00042\n");
        WriteNode("/sys/class/power_supply/battery/cycle_count", "100\n");
        WriteNode("/sys/class/power_supply/rt_battery/cycle_count", "100\n");
        WriteNode("/sys/class/power_supply/rt_battery_aux/cycle_count", "90\n");
        std::string record(260, '\0');
        record.replace(48, 16, "KVB4500A23C08417");
        record.replace(76, 16, "KVB1200B11X00042");
        const int32_t mainBase = 20, auxBase = 50;
        record.replace(68, 4, reinterpret_cast<const char *>(&mainBase), 4);
        record.replace(96, 4, reinterpret_cast<const char *>(&auxBase), 4);
        WriteNode("/oeminfo/12", record);
    }
};

TEST_F(TwoBatteryStatusTest, StatusListsEachBatteryUnderItsHeading) {
    tools_test::RunResult r = Chargerctl({"--root", "{root}", "status"});
    ASSERT_EQ(r.status, 0) << r.err;
    StatusLines status = ParseStatus(r.out);
    EXPECT_EQ(status.sections,
              (std::vector<std::string>{"battery", "main battery", "aux battery", "charger"}));
    for (const auto &[figure, text] : kPhoneFigures)
        EXPECT_EQ(status.values[figure], text) << figure;
    EXPECT_EQ(status.values.count("battery/serial number"), 0u) << r.out;
    for (std::string figure : {"main battery/cycle count", "main battery/serial number",
                               "aux battery/cycle count", "aux battery/serial number"}) {
        EXPECT_EQ(status.values.count(figure), 1u) << figure;
    }
    tools_test::RunResult j = Chargerctl({"--root", "{root}", "status", "--json"});
    Json::Value json;
    ASSERT_TRUE(ParseStrictJson(j.out, json)) << j.out;
    EXPECT_EQ(json["batteries"], 2);
    EXPECT_FALSE(json.isMember("serial_number"));
    for (std::string key :
         {"main_cycle_count", "main_serial_number", "aux_cycle_count", "aux_serial_number"}) {
        EXPECT_TRUE(json.isMember(key)) << key;
    }

    // The figures of the battery record, once the library reads it for these scenes.
    tools_test::RunResult cycle = Chargerctl({"--root", "{root}", "get", "batt_cycle"});
    if (cycle.out == "batt_cycle: \n") {
        GTEST_SKIP() << "the library does not read batt_cycle yet";
    }
    const std::map<std::string, std::string> composed = {
        {"battery/cycle count", "140"},  // the larger of 20 + 100 and 50 + 90
        {"main battery/cycle count", "120"}, {"main battery/serial number", "KVB4500A23C08417"},
        {"aux battery/cycle count", "140"},  {"aux battery/serial number", "KVB1200B11X00042"},
    };
    for (const auto &[figure, text] : composed) EXPECT_EQ(status.values[figure], text) << figure;
    EXPECT_EQ(json["main_cycle_count"], 120);
    EXPECT_EQ(json["aux_serial_number"], "KVB1200B11X00042");
}

// The phone with the nodes of the composed scenes: the count of the battery, the
// charger type and a wireless charger that is online.
TEST_F(ChargerctlTest, StatusOfTheComposedScenesOnceTheLibraryGivesThem) {
    WriteNode("/sys/class/power_supply/battery/cycle_count", "112\n");
    WriteNode("/sys/class/kv_power/charger/charge_data/chargerType", "3\n");
    WriteNode("/sys/class/power_supply/usb/online", "0\n");
    WriteNode("/sys/class/power_supply/Wireless/online", "1\n");
    tools_test::RunResult r = Chargerctl({"--root", "{root}", "status"});
    ASSERT_EQ(r.status, 0) << r.err;
    StatusLines status = ParseStatus(r.out);
    tools_test::RunResult given =
        Chargerctl({"--root", "{root}", "get", "batt_cycle", "charger_online"});
    if (given.out.find(": \n") != std::string::npos) {
        GTEST_SKIP() << "the library does not read all of batt_cycle and charger_online yet:\n"
                     << given.out;
    }
    const std::map<std::string, std::string> composed = {
        {"battery/cycle count", "132"},  // 112 and the phone record's base of 20
        {"battery/serial number", "KVB4500A23C08417"},
        {"charger/online", "yes"},
        {"charger/type", "3 (standard wall charger)"},
    };
    for (const auto &[figure, text] : composed) EXPECT_EQ(status.values[figure], text) << figure;
}

}  // namespace
