/*
 * Turns raw scene readings into a report on the batteries and the charger, and prints it as
 * aligned text or as JSON. A constant table drives everything: BuildStatus first finds out whether
 * there are one or two batteries, then walks the table, reads each scene once through the caller's
 * reader and makes a figure of each row that applies. A figure carries both its printed and its
 * JSON form, so the two output functions only arrange what is already computed. A reading that
 * fails or makes no sense becomes an unavailable figure with a reason, and the rest of the report
 * goes on. The help text comes from the same table.
 */
#include "battery_status.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <map>

#include "json_value.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

using enum FigureForm;
using enum FigureScope;
using enum JsonPlace;

// The report, in the order it is printed. Every figure names the scene it is
// computed from.
// clang-format off
constexpr StatusField kStatusFields[] = {
    {"battery", "charge level", kBattery, "level_percent", KvSceneId::kCapacity, kPercent, kAlways, {}},
    {"battery", "status", kBattery, "status", KvSceneId::kChargeStatus, kText, kAlways, {}},
    {"battery", "voltage", kBattery, "voltage_v", KvSceneId::kVbat, kMicroVolts, kAlways, {}},
    {"battery", "current", kBattery, "current_a", KvSceneId::kIbat, kMicroAmps, kAlways, {}},
    {"battery", "temperature", kBattery, "temperature_celsius", KvSceneId::kBattTemp, kTenthsCelsius, kAlways, {}},
    {"battery", "cycle count", kBattery, "cycle_count", KvSceneId::kBattCycle, kCount, kAlways, {}},
    {"battery", "full charge capacity", kBattery, "full_charge_capacity_mah", KvSceneId::kBattCurFcc, kMicroAmpHours, kAlways, {}},
    {"battery", "design capacity", kBattery, "design_capacity_mah", KvSceneId::kBattRatedFcc, kMicroAmpHours, kAlways, {}},
    {"battery", "state of health", kBattery, "state_of_health_percent", KvSceneId::kBattCurFcc, kRatioPercent, kAlways, KvSceneId::kBattRatedFcc},
    {"battery", "qmax", kBattery, "qmax_mah", KvSceneId::kBattQmax, kMicroAmpHours, kAlways, {}},
    {"battery", "rated voltage", kBattery, "rated_voltage_v", KvSceneId::kBattRatedVol, kMicroVolts, kAlways, {}},
    {"battery", "brand", kBattery, "brand", KvSceneId::kBattBrand, kText, kAlways, {}},
    {"battery", "serial number", kFirstBattery, "serial_number", KvSceneId::kMainBatterySnOemInfo, kText, kOneBattery, {}},
    {"main battery", "cycle count", kFirstBattery, "cycle_count", KvSceneId::kMainBattCycle, kCount, kTwoBatteries, {}},
    {"main battery", "serial number", kFirstBattery, "serial_number", KvSceneId::kMainBatterySnOemInfo, kText, kTwoBatteries, {}},
    {"aux battery", "cycle count", kSecondBattery, "cycle_count", KvSceneId::kAuxBattCycle, kCount, kTwoBatteries, {}},
    {"aux battery", "serial number", kSecondBattery, "serial_number", KvSceneId::kAuxBatterySnOemInfo, kText, kTwoBatteries, {}},
    {"charger", "online", kCharger, "online", KvSceneId::kChargerOnline, kOnline, kAlways, {}},
    {"charger", "type", kCharger, "type", KvSceneId::kChargerType, kChargerType, kAlways, {}},
};
// clang-format on

// The charger types that the library itself gives a meaning; any other number
// is the kernel's charger type as it is.
struct ChargerTypeName {
    long long type;
    const char *name;
};

constexpr ChargerTypeName kChargerTypeNames[] = {
    {3, "standard wall charger"},
    {10, "direct-charge adaptor"},
    {12, "SC direct-charge adaptor"},
};

// Not in the name table above, because FigureOf reports this number as unavailable and not as a
// type.
constexpr long long kUnknownChargerType = 5;

// Returns null for a number without a name, which the caller then prints bare.
const char *ChargerTypeNameOf(long long type) {
    for (const ChargerTypeName &t : kChargerTypeNames) {
        if (t.type == type) return t.name;
    }
    return nullptr;
}

// The result is a view into the caller's text, not a copy, and lives no longer than that text. For
// " 85\n" the first kept character is at 1 and the last at 2, which gives the two characters "85".
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string NameOf(KvSceneId id) {
    const kv::Scene *scene = kv::SceneOf(id);
    return scene != nullptr ? scene->name : "?";
}

// At most this many bytes of a value that does not fit its figure are shown.
constexpr size_t kShownValueBytes = 40;

// The value of one scene as a figure needs it, or why there is none.
struct SceneValue {
    std::string unavailable;  // "SCENE: REASON"; empty when the value is there
    const char *errorCode = "";
    // A view into the Reading it was made from, which therefore has to outlive this value.
    std::string_view text;  // without blanks and newlines around it
    long long number = 0;   // for the numeric forms
};

// The checks run from the outside in: a failed read wins over an empty text, and an empty text
// over one that is no number. The number is set only when numeric is asked for and the text
// parses; in all other cases it stays 0, so look at unavailable before using it.
SceneValue ValueOf(KvSceneId id, const Reading &reading, bool numeric) {
    SceneValue value;
    value.text = Trimmed(reading.text);
    if (reading.code != 0) {
        value.errorCode = "read_failed";
        value.unavailable =
            NameOf(id) + ": " +
            (reading.problem.empty() ? "error " + std::to_string(reading.code) : reading.problem);
    } else if (value.text.empty()) {
        value.errorCode = "no_value";
        value.unavailable = NameOf(id) + ": no value";
    } else if (numeric) {
        if (std::optional<long long> n = ParseInteger(value.text)) {
            value.number = *n;
        } else {
            // The cut is made on the trimmed text before it is formatted as a table cell. A value
            // of exactly 40 bytes is shown whole, and one of 41 gets the dots.
            std::string shown = TableCell(value.text.substr(0, kShownValueBytes));
            if (value.text.size() > kShownValueBytes) shown += "...";
            value.errorCode = "unexpected_value";
            value.unavailable = NameOf(id) + ": unexpected value '" + shown + "'";
        }
    }
    return value;
}

// The JSON value is null and the reason is kept apart from the text, so that StatusJson can put it
// into an error object of its own. The default code suits numbers that parse but lie outside what
// the figure accepts.
Figure Unavailable(const StatusField &field, const std::string &reason,
                   const char *code = "unexpected_value") {
    return {&field, false, "unavailable (" + reason + ")", "null", code, reason};
}

Figure Unavailable(const StatusField &field, const SceneValue &value) {
    return Unavailable(field, value.unavailable, value.errorCode);
}

Figure Available(const StatusField &field, std::string text, std::string json) {
    return {&field, true, std::move(text), std::move(json)};
}

std::string UnexpectedValue(KvSceneId id, long long number) {
    return NameOf(id) + ": unexpected value '" + std::to_string(number) + "'";
}

Figure RatioFigure(const StatusField &field, const SceneValue &part, const SceneValue &whole) {
    if (!part.unavailable.empty()) return Unavailable(field, part);
    if (!whole.unavailable.empty()) return Unavailable(field, whole);
    // A negative part makes no ratio, and the upper bound keeps the product with 1000 within a
    // long long.
    if (part.number < 0 || part.number > LLONG_MAX / 1000) {
        return Unavailable(field, UnexpectedValue(field.scene, part.number));
    }
    // Refuses zero, by which the next step would divide, along with negative values.
    if (whole.number <= 0) return Unavailable(field, UnexpectedValue(field.ofScene, whole.number));
    // Tenths of a percent, rounded half up.
    long long tenths = (part.number * 1000 + whole.number / 2) / whole.number;
    // The figure is held as a whole number of tenths: 4123 over 5000 gives (4123000 + 2500) / 5000
    // = 825, which is 82.5 %.
    return Available(field, FixedDecimal(tenths, 1, 1) + " %", ExactDecimal(tenths, 1));
}

// The current as a magnitude with its direction: from the status word where
// it names one, from the sign (the kernel's convention) otherwise; the device's
// convention is noted where its sign disagrees with the word.
Figure CurrentFigure(const StatusField &field, long long n, std::string_view statusWord) {
    const SignConvention convention = ConventionOf(statusWord, n);
    // Stays null only when the status names no direction and the current is 0. The text then has
    // no parentheses, and the JSON direction is null.
    const char *direction = nullptr;
    if (statusWord == "Charging" || statusWord == "Discharging" || statusWord == "Full") {
        direction = statusWord == "Charging" ? "charging"
                    : statusWord == "Full"   ? "full"
                                             : "discharging";
    } else if (statusWord == "Not charging") {
        direction = "not charging";
    } else if (n != 0) {
        direction = n > 0 ? "charging" : "discharging";  // no word: the kernel's convention
    }
    const long long magnitude = n < 0 ? -n : n;
    std::string text = FixedDecimal(magnitude, 6, 3) + " A";
    if (direction != nullptr) {
        text += " (" + std::string(direction);
        // Reached only with a direction set. If the word is none of the four known ones, the
        // direction can only have come from the sign, and the text says so.
        if (statusWord.empty() || (statusWord != "Charging" && statusWord != "Discharging" &&
                                   statusWord != "Full" && statusWord != "Not charging")) {
            text += ", from the sign";
        }
        if (convention == SignConvention::kPositiveDischarging) {
            // The raw signed number is given as well, since the magnitude hides it: with
            // "Charging" and -1500000 the direction is charging, and the note explains the minus.
            text += "; this device gives " + std::to_string(n) +
                    " \u00b5A: its sign is positive while discharging";
        }
        text += ")";
    }
    Figure figure = Available(field, std::move(text), ExactDecimal(magnitude, 6));
    std::string word = direction == nullptr ? "" : direction;
    // The printed phrase becomes a JSON word: "not charging" turns into "not_charging".
    for (char &c : word) c = c == ' ' ? '_' : c;
    figure.more.emplace_back("current_direction", direction == nullptr ? "null" : JsonString(word));
    // Added even when the convention is unknown, so that a reader of the JSON finds the key with
    // every available current.
    figure.more.emplace_back("current_sign_convention", JsonString(ConventionWord(convention)));
    return figure;
}

// Both forms of the figure are made here from the same number. The statusWord matters only for the
// current, where an empty word means that the status gave no answer.
Figure FigureOf(const StatusField &field, const SceneValue &v, std::string_view statusWord) {
    // Has to come first: behind this line every numeric case may rely on v.number having been
    // parsed.
    if (!v.unavailable.empty()) return Unavailable(field, v);
    const long long n = v.number;
    switch (field.form) {
        case kPercent:
            return Available(field, std::to_string(n) + " %", std::to_string(n));
        case kText:
            return Available(field, TableCell(v.text), JsonString(v.text));
        case kMicroVolts:
            // The 6 is the power of ten between microvolts and volts. The text form also fixes 3
            // decimals, which the JSON form does not.
            return Available(field, FixedDecimal(n, 6, 3) + " V", ExactDecimal(n, 6));
        case kMicroAmps:
            return CurrentFigure(field, n, statusWord);
        case kTenthsCelsius:
            return Available(field, FixedDecimal(n, 1, 1) + " \u00b0C", ExactDecimal(n, 1));
        case kMicroAmpHours:
            return Available(field, FixedDecimal(n, 3, 0) + " mAh", ExactDecimal(n, 3));
        case kCount:
            return Available(field, std::to_string(n), std::to_string(n));
        case kOnline:
            if (n == 0) return Available(field, "no", "false");
            if (n == 1) return Available(field, "yes", "true");
            // Only 0 and 1 have a meaning here; anything else is reported as unavailable and not
            // taken for a yes.
            return Unavailable(field, UnexpectedValue(field.scene, n));
        case kChargerType: {
            // The library's answer when the type node could not be read.
            if (n == kUnknownChargerType) {
                return Unavailable(
                    field, NameOf(field.scene) + ": " + std::to_string(n) + ", unknown", "unknown");
            }
            std::string text = std::to_string(n);
            if (const char *name = ChargerTypeNameOf(n)) text += " (" + std::string(name) + ")";
            return Available(field, text, std::to_string(n));
        }
        case kRatioPercent:
            break;  // two scenes: RatioFigure
    }
    // Also the end for a form that has no case above, so a row with a new form shows up as
    // unavailable until it gets one.
    return Unavailable(field, NameOf(field.scene) + ": no figure");
}

// How a figure comes from its scene, after the scene's name.
std::string FormHelp(const StatusField &f) {
    switch (f.form) {
        case kPercent:
            return ", in %";
        case kText:
            return ", as text";
        case kMicroVolts:
            return ", in V from \u00b5V";
        case kMicroAmps:
            return ", in A from \u00b5A: the magnitude, its direction from status (from\n"
                   "      the sign where status names none: positive while charging), the\n"
                   "      device's sign convention noted where its sign disagrees";
        case kTenthsCelsius:
            return ", in \u00b0C from tenths";
        case kMicroAmpHours:
            return ", in mAh from \u00b5Ah";
        case kCount:
            return ", a count";
        case kOnline:
            return ", yes or no";
        case kChargerType: {
            std::string named;
            // Lists the numbers from the name table, "3, 10, 12", so that the help follows when a
            // type is added there.
            for (const ChargerTypeName &t : kChargerTypeNames) {
                named += (named.empty() ? "" : ", ") + std::to_string(t.type);
            }
            return ", a number (named: " + named + "; " + std::to_string(kUnknownChargerType) +
                   ", the library's answer for an unreadable type node, is unavailable)";
        }
        case kRatioPercent:
            return " over " + NameOf(f.ofScene) + ", in %";
    }
    return "";
}

// Decides by the number of batteries whether a row belongs in the report. The table has rows for
// one battery and others for two, and a report never mixes them.
bool Shown(const StatusField &field, int batteries) {
    switch (field.scope) {
        case kAlways:
            return true;
        case kOneBattery:
            return batteries == 1;
        case kTwoBatteries:
            return batteries == 2;
    }
    return false;
}

}  // namespace

// Accepts a decimal number with an optional sign and blanks around it, and nothing else. Empty
// text, trailing characters as in "12x" and numbers beyond long long all give nullopt.
std::optional<long long> ParseInteger(std::string_view text) {
    text = Trimmed(text);
    // std::from_chars takes a minus but no plus, so the plus is removed by hand. The check after
    // it is needed because "+-5" would otherwise be read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    long long value = 0;
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Two batteries are assumed only if the first two lines of the identity text both hold something:
// "A\nB\n" gives 2, while "A\n" and "\nB" give 1. A failed read counts as one battery, so the
// result is 1 or 2 in every case.
int BatteriesNamedBy(const Reading &identity) {
    if (identity.code != 0) return 1;
    std::string_view text = identity.text;
    size_t end = text.find('\n');
    if (end == 0 || end == std::string_view::npos) return 1;
    std::string_view second = text.substr(end + 1);
    second = second.substr(0, second.find('\n'));
    return second.empty() ? 1 : 2;
}

StatusReport BuildStatus(const SceneReader &read) {
    std::map<KvSceneId, Reading> readings;  // each scene is read once
    // Reads a scene on first use and hands out the stored reading after that. The references stay
    // good while more scenes are added, because a std::map does not move its elements; the views
    // held in each SceneValue rely on this.
    auto reading = [&](KvSceneId id) -> const Reading & {
        auto it = readings.find(id);
        if (it == readings.end()) it = readings.emplace(id, read(id)).first;
        return it->second;
    };
    StatusReport report{BatteriesNamedBy(reading(KvSceneId::kBatterySn)), {}};
    // Worked out ahead of the loop because the current row needs the status word, wherever the
    // status row stands in the table.
    const SceneValue status =
        ValueOf(KvSceneId::kChargeStatus, reading(KvSceneId::kChargeStatus), false);
    for (const StatusField &field : kStatusFields) {
        if (!Shown(field, report.batteries)) continue;
        const bool numeric = field.form != kText;
        SceneValue value = ValueOf(field.scene, reading(field.scene), numeric);
        // The ratio alone draws on two scenes, and the second one must be numeric as well. Both
        // capacities have rows of their own, so the cache spares a second read.
        if (field.form == kRatioPercent) {
            SceneValue whole = ValueOf(field.ofScene, reading(field.ofScene), true);
            report.figures.push_back(RatioFigure(field, value, whole));
        } else {
            // An unavailable status passes on an empty word, and the current then takes its
            // direction from the sign.
            report.figures.push_back(
                FigureOf(field, value, status.unavailable.empty() ? status.text : ""));
        }
    }
    return report;
}

std::string StatusText(const StatusReport &report) {
    size_t width = 0;
    for (const Figure &f : report.figures) width = std::max(width, std::strlen(f.field->label));
    std::string out;
    const char *section = nullptr;
    for (const Figure &f : report.figures) {
        // Compared by content, as equal literals need not share an address. The heading is printed
        // whenever the section changes, so the rows of a section must stay together in the table.
        if (section == nullptr || std::string_view(section) != f.field->section) {
            section = f.field->section;
            out += std::string(section) + "\n";
        }
        std::string label = std::string(f.field->label) + ":";
        // The label already includes its colon, so the longest one gets two blanks. With a width
        // of 20, "cycle count:" has 12 characters and gets 20 + 1 - 12 + 2 = 11.
        label.append(width + 1 - label.size() + 2, ' ');
        out += "  " + label + f.text + "\n";
    }
    return out;
}

std::string StatusJson(const StatusReport &report, bool compact) {
    JsonTree document = JsonTree::Document();
    JsonTree battery = JsonTree::Object();
    JsonTree items[2] = {JsonTree::Object(), JsonTree::Object()};
    const char *names[2] = {"battery", nullptr};
    // A single battery keeps the plain name; with two, the entries are told apart as main and aux.
    if (report.batteries == 2) names[0] = "main", names[1] = "aux";
    for (int i = 0; i < report.batteries; ++i) {
        items[i].Add("name", JsonTree::String(names[i]));
    }
    JsonTree charger = JsonTree::Object();
    // Adds the value under its key, then a "_error" entry beside it if there is none, then any
    // extra keys. The strings are inserted raw because the figures already hold finished JSON.
    auto add = [](JsonTree &object, const Figure &f) {
        object.Add(f.field->jsonKey, JsonTree::Raw(f.json));
        if (!f.available) {
            object.Add(std::string(f.field->jsonKey) + "_error", JsonError(f.errorCode, f.reason));
        }
        for (const auto &[key, json] : f.more) object.Add(key, JsonTree::Raw(json));
    };
    for (const Figure &f : report.figures) {
        switch (f.field->place) {
            case kBattery:
                add(battery, f);
                // One battery: the pack's cycle count is the battery's.
                if (report.batteries == 1 && f.field->scene == KvSceneId::kBattCycle)
                    add(items[0], f);
                break;
            case kFirstBattery:
                add(items[0], f);
                break;
            case kSecondBattery:
                // Only rows meant for two batteries have this place, so with one battery the
                // second item stays empty and is not pushed below.
                add(items[1], f);
                break;
            case kCharger:
                add(charger, f);
                break;
        }
    }
    document.Add("battery", std::move(battery));
    JsonTree &batteries = document.Add("batteries", JsonTree::Array());
    // The items are moved out only here, after the loop over the figures has filled them, and as
    // many are pushed as there are batteries.
    for (int i = 0; i < report.batteries; ++i) batteries.Push(std::move(items[i]));
    document.Add("charger", std::move(charger));
    return document.Text(compact);
}

// Infers what the sign means on this device by holding it against the status word. "Charging" with
// a negative current, or "Discharging" with a positive one, means positive while discharging. A
// zero current or any other word, "Full" included, proves nothing and gives kUnknown.
SignConvention ConventionOf(std::string_view statusWord, long long microAmps) {
    if (microAmps == 0) return SignConvention::kUnknown;
    if (statusWord == "Charging") {
        return microAmps > 0 ? SignConvention::kPositiveCharging
                             : SignConvention::kPositiveDischarging;
    }
    if (statusWord == "Discharging") {
        return microAmps < 0 ? SignConvention::kPositiveCharging
                             : SignConvention::kPositiveDischarging;
    }
    return SignConvention::kUnknown;
}

// The span refers to the constant table itself, so it stays valid for the whole run.
std::span<const StatusField> StatusFields() { return kStatusFields; }

std::string StatusFieldsHelp() {
    // Rows of the plain battery section go by their label alone, and the others get their section
    // in front, which keeps "cycle count" and "main battery cycle count" apart.
    auto label = [](const StatusField &f) {
        return std::string_view(f.section) == "battery" ? std::string(f.label)
                                                        : std::string(f.section) + " " + f.label;
    };
    size_t width = 0;
    for (const StatusField &f : kStatusFields) width = std::max(width, label(f).size());
    std::string out;
    for (const StatusField &f : kStatusFields) {
        std::string line = "  " + label(f);
        // The line already holds its two-blank indent, so padding to width + 4 leaves two blanks
        // after the longest label.
        line.append(width + 4 - line.size(), ' ');
        line += NameOf(f.scene) + FormHelp(f);
        if (f.scope == kOneBattery) line += " (one battery)";
        if (f.scope == kTwoBatteries) line += " (two batteries)";
        out += line + "\n";
    }
    return out;
}

}  // namespace chargerctl
