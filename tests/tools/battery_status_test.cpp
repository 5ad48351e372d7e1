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
    // Replaces an earlier entry for the same scene, so a test can start from Phone() and change
    // single values; returning the object allows chained calls.
    Readings &Set(KvSceneId id, int code, std::string text) {
        values_[id] = {code, std::move(text)};
        return *this;
    }
    // The reader holds a pointer to this object, so the Readings must outlive it. A read is
    // counted before the lookup, so scenes without an entry show up in Reads() as well.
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
    std::map<KvSceneId, int> reads_;
};

// A phone whose every scene gives a value.
Readings Phone() {
    // Raw values as the scenes give them: voltages, currents and capacities in millionths (4123000
    // is 4.123 V), the temperature in tenths of a degree (305 is 30.5). Some end in a newline and
    // some do not, so both forms go through the report.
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
    // Held as a std::string so that == compares the characters and not two pointers. The label
    // "online" in section "charger" becomes "charger online".
    const std::string section = f.field->section;
    return (section == "battery" ? "" : section + " ") + f.field->label;
}

// Keyed by name, so the order of the figures is lost here, and two figures of the same name would
// collapse into the later one.
std::map<std::string, std::string> Texts(const StatusReport &report) {
    std::map<std::string, std::string> texts;
    for (const Figure &f : report.figures) texts[NameOf(f)] = f.text;
    return texts;
}

Json::Value ParsedJson(const StatusReport &report) {
    Json::CharReaderBuilder builder;
    // Strict mode refuses comments, duplicate keys and anything after the closing brace, so output
    // that a lenient parser would let through fails here.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::string errors;
    std::istringstream in(chargerctl::StatusJson(report));
    Json::Value value;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
    return value;
}

TEST(BatteryStatus, EveryFigureOfAPhoneWithItsUnit) {
    Readings phone = Phone();
    StatusReport report = BuildStatus(phone.Reader());
    // The phone's identity scene holds one serial number line, which makes one battery.
    EXPECT_EQ(report.batteries, 1);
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
    EXPECT_EQ(Texts(report), expected);
    // Each scene is read once, the capacities for their figures and the ratio alike.
    for (const auto &[id, count] : phone.Reads()) EXPECT_EQ(count, 1) << KvIdNumber(id);
    // Fourteen figures have a scene of their own and the state of health is worked out from two of
    // those; the identity scene is the fifteenth. A read of a main or aux cycle count on a phone
    // with one battery would raise the number.
    EXPECT_EQ(phone.Reads().size(), 15u);

    Json::Value json = ParsedJson(report);
    EXPECT_EQ(json["batteries"], 1);
    EXPECT_EQ(json["level_percent"], 87);
    EXPECT_EQ(json["status"], "Charging");
    EXPECT_DOUBLE_EQ(json["voltage_v"].asDouble(), 4.123);
    EXPECT_DOUBLE_EQ(json["current_a"].asDouble(), 1.523);
    EXPECT_DOUBLE_EQ(json["temperature_celsius"].asDouble(), 30.5);
    EXPECT_EQ(json["cycle_count"], 132);
    EXPECT_EQ(json["full_charge_capacity_mah"], 4410);
    EXPECT_EQ(json["design_capacity_mah"], 4500);
    // 4410000 / 4500000 is 98 %. JsonCpp compares the type of a value too, so this needs 98 in the
    // output; 98.0 would parse as a real number and not be equal to the integer.
    EXPECT_EQ(json["state_of_health_percent"], 98);
    EXPECT_EQ(json["qmax_mah"], 4580);
    EXPECT_DOUBLE_EQ(json["rated_voltage_v"].asDouble(), 4.45);
    EXPECT_EQ(json["brand"], "ATL");
    EXPECT_EQ(json["serial_number"], "KVB4500A23C08417");
    EXPECT_EQ(json["charger_online"], true);
    EXPECT_EQ(json["charger_type"], 3);
    // The fifteen figures and "batteries": an extra key fails the test even though no line above
    // names it.
    EXPECT_EQ(json.getMemberNames().size(), 16u);
}

TEST(BatteryStatus, FiguresFollowTheirScenesValues) {
    struct Case {
        KvSceneId scene;
        const char *value;
        const char *figure;
        const char *text;
        const char *json;  // the value as StatusJson writes it
    };
    // The text is rounded while the JSON keeps the digits: 1523500 gives "1.524 A" but 1.5235. The
    // direction comes from the raw sign, so -400 still reads as discharging beside 0.000 A, and 0
    // has no direction. The state of health is rounded to a tenth in both forms, against the
    // phone's 4500000: 4051000 is 90.02 and gives 90.0, 4052250 is 90.05 and gives 90.1. In the
    // brand, the text doubles the backslash and spells out the control byte, but leaves the quote
    // alone.
    const Case cases[] = {
        {KvSceneId::kIbat, "-250000\n", "current", "-0.250 A (discharging)", "-0.25"},
        {KvSceneId::kIbat, "0", "current", "0.000 A", "0"},
        {KvSceneId::kIbat, "-400", "current", "0.000 A (discharging)", "-0.0004"},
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
        // Points into report.figures, so it is good only while this round's report lives.
        const Figure *figure = nullptr;
        for (const Figure &f : report.figures) {
            if (NameOf(f) == c.figure) figure = &f;
        }
        // An ASSERT, because the lines below dereference the pointer; a missing figure ends the
        // whole test, not just this case.
        ASSERT_NE(figure, nullptr);
        EXPECT_TRUE(figure->available);
        EXPECT_EQ(figure->text, c.text);
        EXPECT_EQ(figure->json, c.json);
    }
}

TEST(BatteryStatus, AFigureWithoutAUsableValueIsUnavailable) {
    struct Case {
        KvSceneId scene;
        int code;
        const char *value;
        // Two names where one scene feeds two figures: without the current full capacity, the
        // ratio is lost along with the capacity itself.
        std::vector<std::string> figures;  // the figures that lose their value
        const char *reason;
    };
    // A non-zero code decides before the text is looked at, so "null" with code 1 is reported as
    // an error and with code 0 as an unexpected value. Blank text counts as no value. A capacity
    // can be fine as a figure and still useless for the ratio: a rated 0, which would be the
    // divisor, or a current -5 takes away the state of health alone. Charger type 5 is a valid
    // number, but one without a name.
    const Case cases[] = {
        {KvSceneId::kCapacity, 1, "null", {"charge level"}, "capacity: error 1"},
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
        StatusReport report = BuildStatus(readings.Reader());
        Json::Value json = ParsedJson(report);
        for (const Figure &f : report.figures) {
            const std::string name = NameOf(f);
            // Worked out for each figure of the report, so a case also proves that one bad scene
            // leaves the other figures available.
            const bool lost =
                std::find(c.figures.begin(), c.figures.end(), name) != c.figures.end();
            EXPECT_EQ(f.available, !lost) << name;
            EXPECT_EQ(json[f.field->jsonKey].isNull(), lost) << name;
            if (lost) {
                EXPECT_EQ(f.text, "unavailable (" + std::string(c.reason) + ")") << name;
            }
        }
    }
}

TEST(BatteryStatus, AnUnexpectedValueIsShownShortAndEscaped) {
    Readings readings = Phone();
    // V is no hex digit and so ends the \x01 escape; a digit or a letter from a to f in its place
    // would become part of the escape. The value is 52 characters long, and the message keeps the
    // first 40 and adds "...", so the control byte is not reached.
    readings.Set(KvSceneId::kVbat, 0, std::string(50, '7') + "\x01V");
    StatusReport report = BuildStatus(readings.Reader());
    EXPECT_EQ(Texts(report)["voltage"],
              "unavailable (vbat: unexpected value '" + std::string(40, '7') + "...')");
    // Short enough to be shown whole, so here the control byte appears, written out as the four
    // characters \x01.
    readings.Set(KvSceneId::kVbat, 0, "4.1\x01V");
    EXPECT_EQ(Texts(BuildStatus(readings.Reader()))["voltage"],
              "unavailable (vbat: unexpected value '4.1\\x01V')");
}

TEST(BatteryStatus, TwoBatteriesShowEachOnesCycleCountAndSerialNumber) {
    Readings readings = Phone();
    // The second identity line is what makes this two batteries. The main serial number still
    // comes from Phone(), and the aux one fails with code 1, to show that one battery's missing
    // figure does not affect the other's.
    readings.Set(KvSceneId::kBatterySn, 0, "KVB4500A23C08417\nKVB1200B11X00042\n")
        .Set(KvSceneId::kBattCycle, 0, "140")
        .Set(KvSceneId::kMainBattCycle, 0, "120")
        .Set(KvSceneId::kAuxBattCycle, 0, "140")
        .Set(KvSceneId::kAuxBatterySnOemInfo, 1, "null");
    StatusReport report = BuildStatus(readings.Reader());
    EXPECT_EQ(report.batteries, 2);
    std::vector<std::string> sections;
    for (const Figure &f : report.figures) {
        // A section is noted at each change of name, so figures of one section that did not stand
        // together would list it twice and fail the comparison below.
        if (sections.empty() || sections.back() != f.field->section) {
            sections.push_back(f.field->section);
        }
    }
    EXPECT_EQ(sections,
              (std::vector<std::string>{"battery", "main battery", "aux battery", "charger"}));
    std::map<std::string, std::string> texts = Texts(report);
    EXPECT_EQ(texts.count("serial number"), 0u) << "each battery has its own";
    // operator[] on the map adds an empty text for a name that is missing, so a lost figure shows
    // up as a mismatch with "" and not as a crash.
    EXPECT_EQ(texts["cycle count"], "140");
    EXPECT_EQ(texts["main battery cycle count"], "120");
    EXPECT_EQ(texts["main battery serial number"], "KVB4500A23C08417");
    EXPECT_EQ(texts["aux battery cycle count"], "140");
    EXPECT_EQ(texts["aux battery serial number"], "unavailable (AuxBattery_SN_OemInfo: error 1)");
    Json::Value json = ParsedJson(report);
    EXPECT_EQ(json["batteries"], 2);
    // isMember() looks without touching the value, whereas json["serial_number"] on this non-const
    // value would add the key as null.
    EXPECT_FALSE(json.isMember("serial_number"));
    EXPECT_EQ(json["main_cycle_count"], 120);
    EXPECT_EQ(json["main_serial_number"], "KVB4500A23C08417");
    EXPECT_EQ(json["aux_cycle_count"], 140);
    EXPECT_TRUE(json["aux_serial_number"].isNull());

    // The text lists the figures under their headings, values in one column.
    const std::string text = chargerctl::StatusText(report);
    // Labels are indented by two and padded with their colon to 23 characters: "cycle count:" has
    // 12 and gets 11 spaces, "online:" has 7 and gets 16. Under its heading a label appears
    // without the section name.
    EXPECT_NE(text.find("main battery\n  cycle count:           120\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncharger\n  online:                yes\n"), std::string::npos) << text;
}

TEST(BatteryStatus, TheIdentityNamesTwoBatteriesWithTwoNonEmptyLines) {
    struct Case {
        int code;
        const char *identity;
        int batteries;
    };
    // Only lines with text count, so a blank line before or after a single serial number still
    // means one battery, and a final newline makes no difference. Three lines give 2, the highest
    // answer here. A failed read gives 1 even when its text has two lines.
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
    // White space around the number is dropped, but not accepted inside it, and one sign at most
    // is allowed. Leading zeros do not mean octal: "007" is 7. Both ends of the 64-bit range are
    // taken, and one above the maximum is refused rather than clamped. The minimum is written as a
    // subtraction because C++ reads the minus as an operator on 9223372036854775808, which does
    // not fit a long long.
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
        // Compares optionals, so a refused text has to give nullopt; a parser that answered 0 for
        // it would fail.
        EXPECT_EQ(chargerctl::ParseInteger(c.text), c.value);
    }
}

}  // namespace
