// The status report computed from scene values given directly: units,
// rounding, the composed scenes' values, and every way a figure is unavailable.
#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "battery_status.h"

namespace {

using chargerctl::BuildStatus;
using chargerctl::Figure;
using chargerctl::Reading;
using chargerctl::StatusReport;

// The values of a simulated device: a scene without an entry reads as a scene
// without a read case does, code 0 and no text.
class Readings {
  public:
    // The whole Reading is replaced, so a problem given earlier for the scene is lost: call Set
    // before Problem.
    Readings &Set(KvSceneId id, int code, std::string text) {
        values_[id] = {code, std::move(text)};
        return *this;
    }
    // Changes the problem alone; the code and the text of the scene stay as they were set.
    Readings &Problem(KvSceneId id, std::string problem) {
        values_[id].problem = std::move(problem);
        return *this;
    }
    // The reader refers to this object, which must outlive it and stay in place; a later Set shows
    // in the next report. Scenes without an entry are counted too.
    chargerctl::SceneReader Reader() {
        return [this](KvSceneId id) {
            ++reads_[id];
            auto it = values_.find(id);
            return it != values_.end() ? it->second : Reading{0, ""};
        };
    }
    const std::map<KvSceneId, int> &Reads() const { return reads_; }

  private:
    std::map<KvSceneId, Reading> values_;
    // Calls per scene over the life of the object. Nothing resets them, so a count of 1 can be
    // expected after a single report only.
    std::map<KvSceneId, int> reads_;
};

// A phone whose every scene gives a value.
Readings Phone() {
    // Raw texts in the units of the scenes: microvolts, microamperes, microampere-hours and tenths
    // of a degree. Some end in a newline and some do not, so the report has to cope with both. The
    // first entry has one line, which makes this a phone with one battery.
    const std::pair<KvSceneId, const char *> kValues[] = {
        {KvSceneId::kBatterySn, "KVB4500A23C08417\n"},
        {KvSceneId::kCapacity, "87\n"},
        {KvSceneId::kChargeStatus, "Charging\n"},
        {KvSceneId::kVbat, "4123000\n"},
        {KvSceneId::kIbat, "1523000\n"},
        {KvSceneId::kBattTemp, "305\n"},
        {KvSceneId::kBattCycle, "132"},
        {KvSceneId::kBattCurFcc, "4410000\n"},
        {KvSceneId::kBattRatedFcc, "4500000\n"},
        {KvSceneId::kBattQmax, "4580000\n"},
        {KvSceneId::kBattRatedVol, "4450000\n"},
        {KvSceneId::kBattBrand, "ATL\n"},
        {KvSceneId::kMainBatterySnOemInfo, "KVB4500A23C08417"},
        {KvSceneId::kChargerOnline, "1"},
        {KvSceneId::kChargerType, "3"},
    };
    Readings r;
    for (const auto &[id, text] : kValues) r.Set(id, 0, text);
    return r;
}

// The label, after its section unless that is "battery".
std::string NameOf(const Figure &f) {
    // Labels repeat between sections: a phone with two batteries has "cycle count", "main battery
    // cycle count" and "aux battery cycle count", which would overwrite each other in a map
    // without the section.
    const std::string section = f.field->section;
    return (section == "battery" ? "" : section + " ") + f.field->label;
}

// The map drops the order of the figures, so a test that cares about order has to go through
// report.figures itself.
std::map<std::string, std::string> Texts(const StatusReport &report) {
    std::map<std::string, std::string> texts;
    for (const Figure &f : report.figures) texts[NameOf(f)] = f.text;
    return texts;
}

// Strict mode turns down comments, duplicate keys and text after the value, so each test that
// parses a report also checks that StatusJson wrote well-formed JSON. EXPECT_TRUE is used because
// the ASSERT macros need a function that returns void.
Json::Value ParsedJson(const StatusReport &report) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::string errors;
    std::istringstream in(chargerctl::StatusJson(report, false));
    Json::Value value;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
    return value;
}

TEST(BatteryStatus, EveryFigureOfAPhoneWithItsUnit) {
    Readings phone = Phone();
    StatusReport report = BuildStatus(phone.Reader());
    EXPECT_EQ(report.batteries, 1);
    // The capacities are divided by 1000 for mAh, and the state of health is 4410000 / 4500000 =
    // 98.0 %. It is the one figure here made from two scenes.
    const std::map<std::string, std::string> expected = {
        {"charge level", "87 %"},
        {"status", "Charging"},
        {"voltage", "4.123 V"},
        {"current", "1.523 A (charging)"},
        {"temperature", "30.5 \u00b0C"},
        {"cycle count", "132"},
        {"full charge capacity", "4410 mAh"},
        {"design capacity", "4500 mAh"},
        {"state of health", "98.0 %"},
        {"qmax", "4580 mAh"},
        {"rated voltage", "4.450 V"},
        {"brand", "ATL"},
        {"serial number", "KVB4500A23C08417"},
        {"charger online", "yes"},
        {"charger type", "3 (standard wall charger)"},
    };
    // Comparing whole maps also catches a figure that is missing or one too many.
    EXPECT_EQ(Texts(report), expected);
    // Each scene is read once, the capacities for their figures and the ratio alike.
    for (const auto &[id, count] : phone.Reads()) EXPECT_EQ(count, 1) << KvIdNumber(id);
    // Fourteen scenes feed the figures and kBatterySn tells the number of batteries, which makes
    // 15. The separate main and aux cycle counts and the aux serial number are not asked for on a
    // phone with one battery.
    EXPECT_EQ(phone.Reads().size(), 15u);

    Json::Value json = ParsedJson(report);
    EXPECT_EQ(json["schema_version"], 1);
    // Through a const reference, looking up a missing key gives null and adds nothing. A non-const
    // lookup would create the key and spoil the member count below.
    const Json::Value &battery = json["battery"];
    EXPECT_EQ(battery["level_percent"], 87);
    EXPECT_EQ(battery["status"], "Charging");
    EXPECT_DOUBLE_EQ(battery["voltage_v"].asDouble(), 4.123);
    EXPECT_DOUBLE_EQ(battery["current_a"].asDouble(), 1.523);
    EXPECT_EQ(battery["current_direction"], "charging");
    EXPECT_EQ(battery["current_sign_convention"], "positive_charging");
    EXPECT_DOUBLE_EQ(battery["temperature_celsius"].asDouble(), 30.5);
    EXPECT_EQ(battery["cycle_count"], 132);
    EXPECT_EQ(battery["full_charge_capacity_mah"], 4410);
    EXPECT_EQ(battery["design_capacity_mah"], 4500);
    // Json::Value compares types as well as values, so this holds only if the number is written as
    // 98 and not as 98.0.
    EXPECT_EQ(battery["state_of_health_percent"], 98);
    EXPECT_EQ(battery["qmax_mah"], 4580);
    EXPECT_DOUBLE_EQ(battery["rated_voltage_v"].asDouble(), 4.45);
    EXPECT_EQ(battery["brand"], "ATL");
    // Twelve figures, of which the current brings two more keys, its direction and its sign
    // convention. The serial number is not among them; it stands in the battery's entry under
    // batteries.
    EXPECT_EQ(battery.getMemberNames().size(), 14u);
    ASSERT_EQ(json["batteries"].size(), 1u);
    EXPECT_EQ(json["batteries"][0]["name"], "battery");
    EXPECT_EQ(json["batteries"][0]["cycle_count"], 132);
    EXPECT_EQ(json["batteries"][0]["serial_number"], "KVB4500A23C08417");
    EXPECT_EQ(json["charger"]["online"], true);
    EXPECT_EQ(json["charger"]["type"], 3);
    // The four keys are schema_version, battery, batteries and charger.
    EXPECT_EQ(json.getMemberNames().size(), 4u);
}

// Each case changes one scene of the full phone and checks one figure in both forms. The other
// scenes keep their values, which the current needs for its status word and the state of health
// for its second capacity.
TEST(BatteryStatus, FiguresFollowTheirScenesValues) {
    struct Case {
        KvSceneId scene;
        const char *value;
        const char *figure;
        const char *text;
        const char *json;  // the value as StatusJson writes it
    };
    // The text is rounded while the JSON keeps the digits: 1523500 gives "1.524 A" but 1.5235. The
    // state of health is rounded to a tenth in both: 4051000 / 4500000 is 90.02 %, written as 90,
    // and 4052250 / 4500000 is 90.05 %, written as 90.1. A temperature of -5 has to keep its sign
    // although its whole part is 0. In the brand, the text doubles the backslash and shows the
    // control character as \x01, while the JSON uses its own escapes.
    const Case cases[] = {
        // The phone's status says Charging: the current is a magnitude.
        {KvSceneId::kIbat, "0", "current", "0.000 A (charging)", "0"},
        {KvSceneId::kIbat, "1523500", "current", "1.524 A (charging)", "1.5235"},
        {KvSceneId::kVbat, "4123456", "voltage", "4.123 V", "4.123456"},
        {KvSceneId::kBattTemp, "-52", "temperature", "-5.2 \u00b0C", "-5.2"},
        {KvSceneId::kBattTemp, "-5", "temperature", "-0.5 \u00b0C", "-0.5"},
        {KvSceneId::kBattTemp, "+300", "temperature", "30.0 \u00b0C", "30"},
        {KvSceneId::kBattCurFcc, "4410500", "full charge capacity", "4411 mAh", "4410.5"},
        {KvSceneId::kBattCurFcc, "4049999", "state of health", "90.0 %", "90"},
        {KvSceneId::kBattCurFcc, "4051000", "state of health", "90.0 %", "90"},
        {KvSceneId::kBattCurFcc, "4052250", "state of health", "90.1 %", "90.1"},
        {KvSceneId::kCapacity, "100", "charge level", "100 %", "100"},
        {KvSceneId::kChargerOnline, "0", "charger online", "no", "false"},
        {KvSceneId::kChargerType, "10", "charger type", "10 (direct-charge adaptor)", "10"},
        {KvSceneId::kChargerType, "12", "charger type", "12 (SC direct-charge adaptor)", "12"},
        {KvSceneId::kBattCycle, " 7 \n", "cycle count", "7", "7"},
        {KvSceneId::kBattBrand, "q\"b\\s\x01\n", "brand", "q\"b\\\\s\\x01",
         "\"q\\\"b\\\\s\\u0001\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.figure) + " from " + c.value);
        Readings readings = Phone();
        readings.Set(c.scene, 0, c.value);
        StatusReport report = BuildStatus(readings.Reader());
        // Points into report.figures, so the report has to stay alive and unchanged until the
        // checks are done.
        const Figure *figure = nullptr;
        for (const Figure &f : report.figures) {
            if (NameOf(f) == c.figure) figure = &f;
        }
        // The lines below dereference the pointer, so this has to stop the test; the remaining
        // cases are then not run.
        ASSERT_NE(figure, nullptr);
        EXPECT_TRUE(figure->available);
        EXPECT_EQ(figure->text, c.text);
        EXPECT_EQ(figure->json, c.json);
    }
}

// The current's direction comes from the status word, its sign only where the
// word names none; a sign against the word is the device's convention, noted.
TEST(BatteryStatus, TheCurrentsDirectionComesFromTheStatusWord) {
    struct Case {
        int statusCode;  // of the status scene
        const char *status;
        const char *current;
        const char *text;
        const char *direction;   // JSON: current_direction, "" for null
        const char *convention;  // JSON: current_sign_convention
    };
    // Word and sign together give the convention: Discharging with -250000 means positive while
    // charging, Discharging with 250000 the opposite, and the text then quotes the raw value. A
    // zero current or a word without a direction leaves the convention unknown. If the status is
    // Unknown or cannot be read, the sign alone gives the direction, and a zero gives none. The
    // -400 case shows that the sign is taken from the raw value, as the text has already rounded
    // to 0.000 A.
    const Case cases[] = {
        {0, "Discharging\n", "-250000\n", "0.250 A (discharging)", "discharging",
         "positive_charging"},
        {0, "Discharging\n", "250000\n",
         "0.250 A (discharging; this device gives 250000 \u00b5A: its sign is positive while "
         "discharging)",
         "discharging", "positive_discharging"},
        {0, "Charging\n", "-1500000\n",
         "1.500 A (charging; this device gives -1500000 \u00b5A: its sign is positive while "
         "discharging)",
         "charging", "positive_discharging"},
        {0, "Not charging\n", "120000\n", "0.120 A (not charging)", "not_charging", "unknown"},
        {0, "Full\n", "-3000\n", "0.003 A (full)", "full", "unknown"},
        {0, "Unknown\n", "-400\n", "0.000 A (discharging, from the sign)", "discharging",
         "unknown"},
        {1, "null", "700000\n", "0.700 A (charging, from the sign)", "charging", "unknown"},
        {0, "Discharging\n", "0\n", "0.000 A (discharging)", "discharging", "unknown"},
        {1, "null", "0\n", "0.000 A", "", "unknown"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + c.current);
        Readings readings = Phone();
        readings.Set(KvSceneId::kChargeStatus, c.statusCode, c.status)
            .Set(KvSceneId::kIbat, 0, c.current);
        StatusReport report = BuildStatus(readings.Reader());
        EXPECT_EQ(Texts(report)["current"], c.text);
        const Json::Value battery = ParsedJson(report)["battery"];
        EXPECT_GE(battery["current_a"].asDouble(), 0.0) << "a magnitude";
        // An empty direction in the table stands for null in the JSON, where no empty string is
        // expected.
        if (*c.direction == '\0') {
            EXPECT_TRUE(battery["current_direction"].isNull());
        } else {
            EXPECT_EQ(battery["current_direction"], c.direction);
        }
        EXPECT_EQ(battery["current_sign_convention"], c.convention);
    }
}

TEST(BatteryStatus, AFigureWithoutAUsableValueIsUnavailable) {
    struct Case {
        KvSceneId scene;
        int code;
        const char *value;
        // Names as NameOf gives them. Every figure that is not listed must stay available in that
        // case.
        std::vector<std::string> figures;  // the figures that lose their value
        const char *reason;
    };
    // A code other than 0 decides by itself, whatever the text says. With code 0, blank text is
    // "no value", and text that is no integer or does not fit a long long is an unexpected value.
    // A failed batt_cur_fcc takes both the capacity and the ratio with it, but a readable -5 costs
    // only the ratio and the capacity is still shown. A rated capacity of 0 cannot be a divisor,
    // yet the design capacity stays available.
    const Case cases[] = {
        {KvSceneId::kCapacity, 1, "null", {"charge level"}, "capacity: error 1"},
        {KvSceneId::kCapacity, 1, "null", {"charge level"}, "capacity: FILE: MESSAGE"},
        {KvSceneId::kVbat, 2, "", {"voltage"}, "vbat: error 2"},
        {KvSceneId::kBattTemp, 0, "", {"temperature"}, "batt_temp: no value"},
        {KvSceneId::kBattTemp, 0, " \n", {"temperature"}, "batt_temp: no value"},
        {KvSceneId::kIbat, 0, "1.5\n", {"current"}, "ibat: unexpected value '1.5'"},
        {KvSceneId::kIbat, 0, "12 34", {"current"}, "ibat: unexpected value '12 34'"},
        {KvSceneId::kIbat, 0, "+-5", {"current"}, "ibat: unexpected value '+-5'"},
        {KvSceneId::kIbat,
         0,
         "99999999999999999999",
         {"current"},
         "ibat: unexpected value '99999999999999999999'"},
        {KvSceneId::kBattCycle, 0, "null", {"cycle count"}, "batt_cycle: unexpected value 'null'"},
        {KvSceneId::kChargerOnline,
         0,
         "2",
         {"charger online"},
         "charger_online: unexpected value '2'"},
        {KvSceneId::kBattRatedFcc,
         0,
         "0\n",
         {"state of health"},
         "batt_rated_fcc: unexpected value '0'"},
        {KvSceneId::kBattCurFcc,
         1,
         "null",
         {"full charge capacity", "state of health"},
         "batt_cur_fcc: error 1"},
        {KvSceneId::kBattCurFcc,
         0,
         "-5",
         {"state of health"},
         "batt_cur_fcc: unexpected value '-5'"},
        {KvSceneId::kMainBatterySnOemInfo,
         0,
         "",
         {"serial number"},
         "MainBattery_SN_OemInfo: no value"},
        // The library's answer when its type node cannot be read: no type.
        {KvSceneId::kChargerType, 0, "5", {"charger type"}, "charger_type: 5, unknown"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.reason) + " <- " + c.value);
        Readings readings = Phone();
        readings.Set(c.scene, c.code, c.value);
        // What the reader found: the file and the system's error, named in the reason.
        if (std::string(c.reason).find("FILE: MESSAGE") != std::string::npos) {
            // Has to follow Set, which would drop it. The two capacity cases have the same code
            // and text; the problem alone turns "error 1" into its own words.
            readings.Problem(c.scene, "FILE: MESSAGE");
        }
        StatusReport report = BuildStatus(readings.Reader());
        Json::Value json = ParsedJson(report);
        // Goes through all figures, not just the lost ones, so a bad scene that disturbs an
        // unrelated figure is caught too.
        for (const Figure &f : report.figures) {
            const std::string name = NameOf(f);
            const bool lost =
                std::find(c.figures.begin(), c.figures.end(), name) != c.figures.end();
            EXPECT_EQ(f.available, !lost) << name;
            // The field says in which JSON object its value stands. The phone has one battery, so
            // any place other than the charger and battery objects is the first entry of
            // batteries.
            const Json::Value &object =
                f.field->place == chargerctl::JsonPlace::kCharger   ? json["charger"]
                : f.field->place == chargerctl::JsonPlace::kBattery ? json["battery"]
                                                                    : json["batteries"][0];
            // A lost figure gives null under its key and an object under the same key with
            // "_error" added; an available one has a value and no such object.
            EXPECT_EQ(object[f.field->jsonKey].isNull(), lost) << name;
            const Json::Value &error = object[std::string(f.field->jsonKey) + "_error"];
            EXPECT_EQ(error.isObject(), lost) << name;
            if (lost) {
                EXPECT_EQ(f.text, "unavailable (" + std::string(c.reason) + ")") << name;
                EXPECT_EQ(error["reason"], c.reason) << name;
                // The expected code is worked out from the case, in this order: a scene code other
                // than 0 is read_failed, then the words "no value" or "unknown" in the reason
                // decide, and the rest is unexpected_value. "charger_type: 5, unknown" therefore
                // gives unknown. The raw value of a new case should contain neither phrase, since
                // the reason quotes it.
                const char *code = c.code != 0 ? "read_failed"
                                   : std::string(c.reason).find("no value") != std::string::npos
                                       ? "no_value"
                                   : std::string(c.reason).find("unknown") != std::string::npos
                                       ? "unknown"
                                       : "unexpected_value";
                EXPECT_EQ(error["code"], code) << name;
            }
        }
    }
}

TEST(BatteryStatus, AnUnexpectedValueIsShownShortAndEscaped) {
    Readings readings = Phone();
    // The value is 52 characters long, 50 digits and two more. The first 40 are shown, then "...",
    // so the control character falls in the part cut off.
    readings.Set(KvSceneId::kVbat, 0, std::string(50, '7') + "\x01V");
    StatusReport report = BuildStatus(readings.Reader());
    EXPECT_EQ(Texts(report)["voltage"],
              "unavailable (vbat: unexpected value '" + std::string(40, '7') + "...')");
    // Short enough to be shown whole, which leaves the escaping of the control character to be
    // seen.
    readings.Set(KvSceneId::kVbat, 0, "4.1\x01V");
    EXPECT_EQ(Texts(BuildStatus(readings.Reader()))["voltage"],
              "unavailable (vbat: unexpected value '4.1\\x01V')");
}

TEST(BatteryStatus, TwoBatteriesShowEachOnesCycleCountAndSerialNumber) {
    Readings readings = Phone();
    // The two lines of the first scene are what makes this a phone with two batteries. The main
    // serial number is still the one from Phone(), while the aux one fails, so the entry of one
    // battery holds a value and an error side by side. The general cycle count has a scene of its
    // own and merely equals the aux one here.
    readings.Set(KvSceneId::kBatterySn, 0, "KVB4500A23C08417\nKVB1200B11X00042\n")
        .Set(KvSceneId::kBattCycle, 0, "140")
        .Set(KvSceneId::kMainBattCycle, 0, "120")
        .Set(KvSceneId::kAuxBattCycle, 0, "140")
        .Set(KvSceneId::kAuxBatterySnOemInfo, 1, "null");
    StatusReport report = BuildStatus(readings.Reader());
    EXPECT_EQ(report.batteries, 2);
    std::vector<std::string> sections;
    for (const Figure &f : report.figures) {
        // A name is added whenever the section changes, so a section whose figures were not next
        // to each other would appear twice and fail the comparison.
        if (sections.empty() || sections.back() != f.field->section) {
            sections.push_back(f.field->section);
        }
    }
    EXPECT_EQ(sections,
              (std::vector<std::string>{"battery", "main battery", "aux battery", "charger"}));
    std::map<std::string, std::string> texts = Texts(report);
    // count leaves the map as it is; reading with [] would add an empty entry.
    EXPECT_EQ(texts.count("serial number"), 0u) << "each battery has its own";
    EXPECT_EQ(texts["cycle count"], "140");
    EXPECT_EQ(texts["main battery cycle count"], "120");
    EXPECT_EQ(texts["main battery serial number"], "KVB4500A23C08417");
    EXPECT_EQ(texts["aux battery cycle count"], "140");
    EXPECT_EQ(texts["aux battery serial number"], "unavailable (AuxBattery_SN_OemInfo: error 1)");
    Json::Value json = ParsedJson(report);
    ASSERT_EQ(json["batteries"].size(), 2u);
    // isMember tells an absent key from one that is null, and here the key itself must be absent.
    EXPECT_FALSE(json["battery"].isMember("serial_number"));
    EXPECT_EQ(json["battery"]["cycle_count"], 140);
    const Json::Value &main = json["batteries"][0], &aux = json["batteries"][1];
    EXPECT_EQ(main["name"], "main");
    EXPECT_EQ(main["cycle_count"], 120);
    EXPECT_EQ(main["serial_number"], "KVB4500A23C08417");
    EXPECT_EQ(aux["name"], "aux");
    EXPECT_EQ(aux["cycle_count"], 140);
    EXPECT_TRUE(aux["serial_number"].isNull());
    EXPECT_EQ(aux["serial_number_error"]["code"], "read_failed");
    // The three keys are name, cycle_count and serial_number.
    EXPECT_EQ(main.size(), 3u);
    EXPECT_EQ(aux.size(), 4u) << "the three keys, and the error beside the null";

    // The text lists the figures under their headings, values in one column.
    const std::string text = chargerctl::StatusText(report);
    // The number of spaces is part of the check: the shorter label "online:" gets more of them, so
    // that both values start in the same column.
    EXPECT_NE(text.find("main battery\n  cycle count:           120\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncharger\n  online:                yes\n"), std::string::npos) << text;
}

TEST(BatteryStatus, TheIdentityNamesTwoBatteriesWithTwoNonEmptyLines) {
    struct Case {
        int code;
        const char *identity;
        int batteries;
    };
    // Blank lines do not count, before or after the name, and a missing last newline makes no
    // difference. Three names still give 2. A failed read gives 1 even if its text has two lines,
    // and an empty text gives 1 as well, so a report has at least one battery in all these cases.
    const Case cases[] = {
        {0, "KVB4500A23C08417\nKVB1200B11X00042\n", 2},
        {0, "KVB4500A23C08417\nKVB1200B11X00042", 2},
        {0, "A\nB\nC\n", 2},
        {0, "KVB4500A23C08417\n", 1},
        {0, "KVB4500A23C08417", 1},
        {0, "KVB4500A23C08417\n\n", 1},
        {0, "\nKVB1200B11X00042\n", 1},
        {0, "", 1},
        {1, "null", 1},
        {1, "A\nB\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.identity);
        EXPECT_EQ(chargerctl::BatteriesNamedBy({c.code, c.identity}), c.batteries);
    }
}

TEST(BatteryStatus, ParseIntegerTakesOnlyADecimalNumber) {
    struct Case {
        const char *text;
        std::optional<long long> value;
    };
    // White space around the number is dropped, but not inside it, and one sign is allowed. "007"
    // is 7, so a leading zero does not mean octal. Both ends of the long long range are accepted,
    // and one step above the upper end gives no value instead of the limit. The lowest value is
    // written as a difference because its digits without the sign do not fit a long long.
    const Case cases[] = {
        {"87\n", 87},
        {"  -52\t\r\n", -52},
        {"+300", 300},
        {"007", 7},
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", -9223372036854775807LL - 1},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
        {"12 34", std::nullopt},
        {"12a", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Compared as optionals, so a rejected text differs from one that parses to 0.
        EXPECT_EQ(chargerctl::ParseInteger(c.text), c.value);
    }
}

}  // namespace
