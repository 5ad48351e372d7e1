// chargerctl status on the two simulated phones, sim/phone (one battery) and
// sim/fold (two batteries), and on copies of them whose nodes fail, hold what
// a figure cannot use, or describe another charger.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "chargerctl_fixture.h"

namespace {

using namespace chargerctl_test;

using Figures = std::map<std::string, std::string>;  // "HEADING/label" -> value text

// One parsed text report. The map serves whole-report comparison but sorts its keys and keeps one
// entry per key, so `order` is held beside it to retain the printed sequence and to let a figure
// printed twice be noticed by the count in ExpectJsonAsText.
struct StatusLines {
    std::vector<std::string> headings;
    Figures figures;
    std::vector<std::string> order;  // the figures as the text lists them
};

// Splits the text report by indentation: a line that does not start with two spaces opens a
// heading, and the indented lines after it are its figures. For example, "  voltage: 4.123 V"
// under "battery" becomes "battery/voltage" with the value "4.123 V".
StatusLines ParseStatus(const std::string &out) {
    StatusLines parsed;
    for (const std::string &line : Lines(out)) {
        if (line.rfind("  ", 0) != 0) {
            parsed.headings.push_back(line);
            continue;
        }
        // The first colon ends the label. Values may hold further colons, as in "unavailable
        // (capacity: /sys/...)", and those stay in the value.
        size_t colon = line.find(':');
        size_t value = line.find_first_not_of(' ', colon + 1);
        // Both positions are tested because npos + 1 wraps to 0, so a line with no colon can still
        // yield a value position. The failure is recorded and the line then skipped, which lets
        // the rest of the report be parsed.
        EXPECT_TRUE(colon != std::string::npos && value != std::string::npos) << line;
        if (colon == std::string::npos || value == std::string::npos) continue;
        // A figure printed before the first heading gets the key "/label", which matches no
        // expected figure.
        std::string heading = parsed.headings.empty() ? "" : parsed.headings.back();
        parsed.order.push_back(heading + "/" + line.substr(2, colon - 2));
        // A repeated figure overwrites its value here but leaves two entries in `order`.
        parsed.figures[parsed.order.back()] = line.substr(value);
    }
    return parsed;
}

// What both phones' batteries and chargers give.
const Figures kCommonFigures = {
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
    {"charger/online", "yes"},
    {"charger/type", "3 (standard wall charger)"},
};

// Takes the base by value, so the shared constant is left as it was. Entries of `more` replace or
// add figures; they cannot remove one, so a figure expected to fail is listed with its
// "unavailable (...)" text.
Figures With(Figures figures, const Figures &more) {
    for (const auto &[figure, text] : more) figures[figure] = text;
    return figures;
}

// The phone: kernel count 132 and the record's base 20.
const Figures kPhoneFigures = With(kCommonFigures, {{"battery/cycle count", "152"},
                                                    {"battery/serial number", "KVB4500A23C08417"}});

// The fold: main 132 + 20, auxiliary 120 + 50; the larger is the device's count.
const Figures kFoldFigures =
    With(kCommonFigures, {{"battery/cycle count", "170"},
                          {"main battery/cycle count", "152"},
                          {"main battery/serial number", "KVB2300A23C08417"},
                          {"aux battery/cycle count", "170"},
                          {"aux battery/serial number", "KVB2200A23C08418"}});

// Where status --json puts each figure: an object ("battery", "charger") or an
// item of "batteries", and the key. The text's number before its unit is the
// JSON number, "yes" true, text a string.
struct JsonPlace {
    const char *object;  // "battery", "charger", or "batteries"
    // Left 0 and not read when `object` is "battery" or "charger".
    int item;            // in "batteries"
    const char *key;
};

// The text prints a single battery's serial number under "battery", but the JSON has it in the
// batteries item, so that figure maps to item 0 just as the main battery's does. The device's
// cycle count, in contrast, is read from the "battery" object. A new figure in the report needs an
// entry here.
JsonPlace PlaceOf(const std::string &figure, int batteries) {
    const std::map<std::string, JsonPlace> kPlaces = {
        {"battery/charge level", {"battery", 0, "level_percent"}},
        {"battery/status", {"battery", 0, "status"}},
        {"battery/voltage", {"battery", 0, "voltage_v"}},
        {"battery/current", {"battery", 0, "current_a"}},
        {"battery/temperature", {"battery", 0, "temperature_celsius"}},
        {"battery/cycle count", {"battery", 0, "cycle_count"}},
        {"battery/full charge capacity", {"battery", 0, "full_charge_capacity_mah"}},
        {"battery/design capacity", {"battery", 0, "design_capacity_mah"}},
        {"battery/state of health", {"battery", 0, "state_of_health_percent"}},
        {"battery/qmax", {"battery", 0, "qmax_mah"}},
        {"battery/rated voltage", {"battery", 0, "rated_voltage_v"}},
        {"battery/brand", {"battery", 0, "brand"}},
        {"battery/serial number", {"batteries", 0, "serial_number"}},
        {"main battery/cycle count", {"batteries", 0, "cycle_count"}},
        {"main battery/serial number", {"batteries", 0, "serial_number"}},
        {"aux battery/cycle count", {"batteries", 1, "cycle_count"}},
        {"aux battery/serial number", {"batteries", 1, "serial_number"}},
        {"charger/online", {"charger", 0, "online"}},
        {"charger/type", {"charger", 0, "type"}},
    };
    auto it = kPlaces.find(figure);
    // An unknown figure is reported here and then given a place that does not exist, so the caller
    // can go on without dereferencing end().
    EXPECT_NE(it, kPlaces.end()) << figure;
    (void)batteries;
    return it == kPlaces.end() ? JsonPlace{"none", 0, "none"} : it->second;
}

// status --json says what the text says: each figure under its key, null
// with KEY_error {code, reason} where the text says "unavailable (REASON)",
// the batteries an array of one item per battery with the same keys.
void ExpectJsonAsText(const std::string &out, const StatusLines &text, int batteries) {
    Json::Value json;
    ASSERT_TRUE(ParseStrictJson(out, json)) << out;
    EXPECT_EQ(json["schema_version"], 1);
    ASSERT_TRUE(json["batteries"].isArray());
    // Checked before the loop below, which indexes the items by number.
    ASSERT_EQ(json["batteries"].size(), static_cast<unsigned>(batteries));
    // Row 0 names a lone battery, row 1 the two batteries of a fold.
    const char *names[2][2] = {{"battery", ""}, {"main", "aux"}};
    for (int i = 0; i < batteries; ++i) {
        const Json::Value &item = json["batteries"][i];
        EXPECT_EQ(item["name"], names[batteries - 1][i]);
        for (const char *key : {"cycle_count", "serial_number"}) {
            // Presence is tested apart from the value: a lookup of an absent key also reads as
            // null, so a dropped key would otherwise look like an unavailable figure.
            EXPECT_TRUE(item.isMember(key)) << i << " " << key;
        }
    }
    std::map<std::string, std::vector<std::string>> keys;  // the figures' keys by object
    for (const std::string &figure : text.order) {
        SCOPED_TRACE(figure);
        const JsonPlace place = PlaceOf(figure, batteries);
        const Json::Value &object = std::string(place.object) == "batteries"
                                        ? json["batteries"][place.item]
                                        : json[place.object];
        // Battery items are left out of the member count below, since they also carry members such
        // as "name" that are no figures of the text.
        if (std::string(place.object) != "batteries") keys[place.object].push_back(place.key);
        const Json::Value &member = object[place.key];
        const std::string &value = text.figures.at(figure);
        // For a figure that was read there is normally no such member, and the lookup on the const
        // object then gives null without adding the key.
        const Json::Value &error = object[std::string(place.key) + "_error"];
        // Tested before the member's type, because an unavailable figure has a null member
        // whatever type it has otherwise.
        if (value.rfind("unavailable (", 0) == 0) {
            EXPECT_TRUE(member.isNull());
            ASSERT_TRUE(error.isObject()) << out;
            // The text is rebuilt from the JSON reason, so the two outputs must agree to the
            // letter, paths included.
            EXPECT_EQ("unavailable (" + error["reason"].asString() + ")", value);
            EXPECT_TRUE(error["code"].isString());
        } else if (member.isBool()) {
            EXPECT_FALSE(error.isObject());
            EXPECT_EQ(member.asBool(), value == "yes");
        } else if (member.isString()) {
            EXPECT_EQ(member, value);
        } else {
            // The text rounds to the decimals it shows; the JSON is exact.
            ASSERT_TRUE(member.isNumeric()) << value;
            // stod stops at the first character that is not part of the number and leaves in
            // `used` how many it read, so the unit and remarks such as "(charging)" drop out. The
            // current is therefore compared as the size the text shows, without regard to
            // direction.
            size_t used = 0;
            const double shown = std::stod(value, &used);
            const size_t point = value.substr(0, used).find('.');
            // Half a unit of the last decimal shown. "4.123 V" has used = 5 and point = 1, so
            // three decimals and a tolerance of 0.0005; "87 %" has no point and gets 0.5. The
            // 1e-12 added below allows for floating-point error when a value lies right on the
            // half.
            const double half =
                0.5 * std::pow(10.0, point == std::string::npos ? 0.0 : -double(used - point - 1));
            EXPECT_NEAR(member.asDouble(), shown, half + 1e-12) << value;
        }
    }
    // No figure of the text is left out, and none is there twice.
    for (const auto &[object, figureKeys] : keys) {
        size_t figures = 0;
        // Error members and the two current_ members qualify another figure and have no line of
        // their own in the text, so they are not counted. A new member of that sort has to be
        // excluded here too.
        for (const std::string &name : json[object].getMemberNames()) {
            if (name.find("_error") == std::string::npos && name != "current_direction" &&
                name != "current_sign_convention") {
                ++figures;
            }
        }
        // `figureKeys` comes from `order`, so this fails both for a JSON member the text lacks and
        // for a figure the text prints twice.
        EXPECT_EQ(figures, figureKeys.size()) << object;
    }
}

TEST_F(ChargerctlTest, StatusOnThePhoneGivesEveryFigureWithItsUnit) {
    tools_test::RunResult r = Chargerctl({"--root", "{root}", "status"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    StatusLines status = ParseStatus(r.out);
    EXPECT_EQ(status.headings, (std::vector<std::string>{"battery", "charger"}));
    // Compares whole maps, so an extra or missing figure fails as well as a wrong value.
    EXPECT_EQ(status.figures, kPhoneFigures);

    tools_test::RunResult j = Chargerctl({"--root", "{root}", "status", "--json"});
    ASSERT_EQ(j.status, 0) << j.err;
    ExpectJsonAsText(j.out, status, 1);
    // Pins the raw layout that parsing would hide: two-space indentation, charger as the last
    // object, its two members in this order, and the type as the bare number 3 without the text's
    // description.
    EXPECT_NE(j.out.find("\n  \"charger\": {\n    \"online\": true,\n    \"type\": 3\n  }\n}\n"),
              std::string::npos)
        << j.out;
}

class FoldStatusTest : public ChargerctlTest {
  protected:
    const char *Staged() const override { return SIM_FOLD_ROOT; }
};

TEST_F(FoldStatusTest, StatusOnTheFoldListsEachBatteryUnderItsHeading) {
    tools_test::RunResult r = Chargerctl({"--root", "{root}", "status"});
    ASSERT_EQ(r.status, 0) << r.err;
    StatusLines status = ParseStatus(r.out);
    // The device-wide battery figures come first, then one heading per battery, so the order is
    // part of the expectation.
    EXPECT_EQ(status.headings,
              (std::vector<std::string>{"battery", "main battery", "aux battery", "charger"}));
    EXPECT_EQ(status.figures, kFoldFigures);

    tools_test::RunResult j = Chargerctl({"--root", "{root}", "status", "--json"});
    ASSERT_EQ(j.status, 0) << j.err;
    ExpectJsonAsText(j.out, status, 2);
}

// A figure whose node is missing, empty or holds what it cannot use is
// unavailable, with the scene and the reason; every other figure stays.
struct NodeChange {
    const char *node;     // device path
    const char *content;  // nullptr: the node is missing
};

// `changed` lists just the figures that differ from the unmodified phone; the rest are expected to
// keep their values. It must not be empty, as the loops below read its first entry for the trace.
struct ChangeCase {
    std::vector<NodeChange> nodes;
    Figures changed;
};

constexpr char kBattery[] = "/sys/class/power_supply/battery/";

class StatusChangeTest : public ChargerctlTest {
  public:
    // Restages before each case, so the changes of one do not carry over into the next. TearDown
    // comes first because gtest has already run SetUp before the test body, and it will run the
    // final TearDown afterwards.
    void Apply(const ChangeCase &c) {
        TearDown();
        SetUp();
        for (const NodeChange &n : c.nodes) {
            // A missing node and an empty one are different cases: the first is reported as "No
            // such file or directory", the second as "no value".
            if (n.content == nullptr) {
                RemoveNode(n.node);
            } else {
                WriteNode(n.node, n.content);
            }
        }
    }
    // `before` holds the figures of the unmodified phone, onto which the case's changes are laid.
    // The JSON is checked against the text just parsed, so a case states its expectation once for
    // both forms.
    void Expect(const ChangeCase &c, const Figures &before, int batteries) {
        Apply(c);
        tools_test::RunResult r = Chargerctl({"--root", "{root}", "status"});
        EXPECT_EQ(r.status, 0) << "the report is printed whatever the codes";
        const StatusLines status = ParseStatus(r.out);
        EXPECT_EQ(status.figures, With(before, c.changed)) << r.out;
        tools_test::RunResult j = Chargerctl({"--root", "{root}", "status", "--json"});
        ExpectJsonAsText(j.out, status, batteries);
    }
};

std::string Battery(const char *node) { return std::string(kBattery) + node; }

TEST_F(StatusChangeTest, AFailingOrUnusableNodeMakesItsFigureUnavailable) {
    // These strings are named because NodeChange keeps bare pointers: c_str() on a temporary
    // returned by Battery() would dangle once the table was built.
    const std::string capacity = Battery("capacity"), voltage = Battery("voltage_now"),
                      temp = Battery("temp"), design = Battery("charge_full_design"),
                      status = Battery("status"), current = Battery("current_now"),
                      full = Battery("charge_full"), cycles = Battery("cycle_count");
    // State of health is full charge over design capacity, 4410 / 4500 = 98.0 %, so it fails with
    // either one. A design capacity of 0 is still printed as "0 mAh" and spoils just the ratio.
    // Temperature is in tenths of a degree (-52 gives -5.2), voltage and current in millionths
    // (4123456 gives 4.123 V). With the status node gone the direction comes from the sign of the
    // current; with it present, even a current of 0 reads as charging.
    const ChangeCase cases[] = {
        {{{capacity.c_str(), nullptr},
          {voltage.c_str(), "abc\n"},
          {temp.c_str(), ""},
          {design.c_str(), "0\n"},
          {status.c_str(), nullptr},
          {current.c_str(), "-250000\n"}},
         {{"battery/charge level",
           "unavailable (capacity: /sys/class/power_supply/battery/capacity: No such file or "
           "directory)"},
          {"battery/voltage", "unavailable (vbat: unexpected value 'abc')"},
          {"battery/temperature", "unavailable (batt_temp: no value)"},
          {"battery/design capacity", "0 mAh"},
          {"battery/state of health", "unavailable (batt_rated_fcc: unexpected value '0')"},
          {"battery/status",
           "unavailable (charge_status: /sys/class/power_supply/battery/status: No such file or "
           "directory)"},
          {"battery/current", "0.250 A (discharging, from the sign)"}}},
        {{{full.c_str(), nullptr},
          {temp.c_str(), "-52\n"},
          {current.c_str(), "0\n"},
          {voltage.c_str(), "4123456\n"}},
         {{"battery/full charge capacity",
           "unavailable (batt_cur_fcc: /sys/class/power_supply/battery/charge_full: No such file "
           "or directory)"},
          {"battery/state of health",
           "unavailable (batt_cur_fcc: /sys/class/power_supply/battery/charge_full: No such file "
           "or directory)"},
          {"battery/temperature", "-5.2 \u00b0C"},
          {"battery/current", "0.000 A (charging)"},
          {"battery/voltage", "4.123 V"}}},
        // The composed scenes fail as the library fails them ("null", 1).
        {{{cycles.c_str(), nullptr}, {"/sys/class/power_supply/usb/online", nullptr}},
         {{"battery/cycle count", "unavailable (batt_cycle: error 1)"},
          {"charger/online", "unavailable (charger_online: error 1)"}}},
        {{{"/oeminfo/12", nullptr}},
         {{"battery/cycle count", "unavailable (batt_cycle: error 1)"},
          {"battery/serial number", "unavailable (MainBattery_SN_OemInfo: error 1)"}}},
    };
    for (const ChangeCase &c : cases) {
        // The map is sorted, so the trace names the alphabetically first changed figure, not the
        // first one written in the case.
        SCOPED_TRACE(c.changed.begin()->first + ": " + c.changed.begin()->second);
        Expect(c, kPhoneFigures, 1);
    }
}

// Other chargers and counts than the phone's: each composed figure follows its scene.
TEST_F(StatusChangeTest, TheComposedFiguresFollowTheirNodes) {
    const std::string cycles = Battery("cycle_count");
    constexpr char kUsb[] = "/sys/class/power_supply/usb/online";
    constexpr char kWireless[] = "/sys/class/power_supply/Wireless/online";
    constexpr char kDirect[] = "/sys/class/kv_power/charger/direct_charger/adaptor_detect";
    constexpr char kSc[] = "/sys/class/kv_power/charger/direct_charger_sc/adaptor_detect";
    constexpr char kType[] = "/sys/class/kv_power/charger/charge_data/chargerType";
    // The count adds the record's 20, so 112 gives 132. The phone is online if either the USB or
    // the wireless node says 1. An adaptor_detect of 0 is the value that selects types 10 and 12,
    // and a type without a description, such as 2, is printed as the bare number.
    const ChangeCase cases[] = {
        {{{cycles.c_str(), "112\n"}}, {{"battery/cycle count", "132"}}},
        {{{kUsb, "0\n"}}, {{"charger/online", "no"}}},
        {{{kUsb, "0\n"}, {kWireless, "1\n"}}, {{"charger/online", "yes"}}},
        {{{kDirect, "0\n"}}, {{"charger/type", "10 (direct-charge adaptor)"}}},
        {{{kSc, "0\n"}}, {{"charger/type", "12 (SC direct-charge adaptor)"}}},
        {{{kType, "2\n"}}, {{"charger/type", "2"}}},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.changed.begin()->first + ": " + c.changed.begin()->second);
        Expect(c, kPhoneFigures, 1);
    }
}

// Inherits Apply and Expect and changes just the staged tree, so the fold's cases start from the
// fold's nodes.
class FoldStatusChangeTest : public StatusChangeTest {
  protected:
    const char *Staged() const override { return SIM_FOLD_ROOT; }
};

TEST_F(FoldStatusChangeTest, ABatteryWhoseCountFailsLosesItsFigures) {
    // Without the auxiliary count the device's count fails instead of falling back to the main
    // battery's 152. The node /oeminfo/12 serves both batteries, so losing it takes both serial
    // numbers and all three counts, although the kernel's count nodes are still there.
    const ChangeCase cases[] = {
        // The device's count needs both batteries' counts; the main one stands alone.
        {{{"/sys/class/power_supply/rt_battery_aux/cycle_count", nullptr}},
         {{"battery/cycle count", "unavailable (batt_cycle: error 1)"},
          {"aux battery/cycle count", "unavailable (aux_batt_cycle: error 1)"}}},
        {{{"/oeminfo/12", nullptr}},
         {{"battery/cycle count", "unavailable (batt_cycle: error 1)"},
          {"main battery/cycle count", "unavailable (main_batt_cycle: error 1)"},
          {"main battery/serial number", "unavailable (MainBattery_SN_OemInfo: error 1)"},
          {"aux battery/cycle count", "unavailable (aux_batt_cycle: error 1)"},
          {"aux battery/serial number", "unavailable (AuxBattery_SN_OemInfo: error 1)"}}},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.changed.begin()->first + ": " + c.changed.begin()->second);
        Expect(c, kFoldFigures, 2);
    }
}

}  // namespace
