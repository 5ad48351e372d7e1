// chargerctl status: the battery and charger at a glance, each figure computed
// from one scene's value (two for the state of health) with its unit stated.
//
// Scene values are the kernel's text: capacity in %, voltages in µV, the
// battery current in µA (positive while the battery charges), the temperature
// in tenths of a degree Celsius, capacities in µAh; the library composes the
// cycle counts, the charger's online state and type and the serial numbers. A
// figure whose scene fails, gives no value or gives a value that is not what
// the figure needs is unavailable: it never shows a value of its own making.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/scenes.h"

namespace chargerctl {

// One answer of the read entry point: its code and the result text (at most
// CHARGER_RESULT_SIZE bytes, up to the first zero byte).
struct Reading {
    int code;
    std::string text;
    // For a non-zero code, what the reader found: the files that cannot be
    // read with the system's error ("PATH: MESSAGE"); empty when it found none.
    std::string problem = {};
};

using SceneReader = std::function<Reading(KvSceneId)>;

// How a figure is computed from its scene's value.
enum class FigureForm {
    kPercent,        // integer %                       -> "87 %"
    kText,           // the text itself                 -> "Charging"
    kMicroVolts,     // µV                              -> "4.123 V"
    kMicroAmps,      // µA, a magnitude and a direction -> "1.523 A (charging)"
    kTenthsCelsius,  // tenths of a degree Celsius      -> "30.5 °C"
    kMicroAmpHours,  // µAh                             -> "4410 mAh"
    kCount,          // integer                         -> "132"
    kOnline,         // 0 or 1                          -> "no", "yes"
    kChargerType,    // the library's charger type      -> "3 (standard wall charger)"
    kRatioPercent,   // scene / ofScene, both positive  -> "98.0 %"
};

// Which devices show a figure: one battery, or a main and an auxiliary one.
enum class FigureScope { kAlways, kOneBattery, kTwoBatteries };

// Where status --json puts a figure: the battery object (the pack as its fuel
// gauge sees it), the first or second item of the batteries array, or the
// charger object.
enum class JsonPlace { kBattery, kFirstBattery, kSecondBattery, kCharger };

struct StatusField {
    const char *section;  // the heading it is listed under
    const char *label;
    JsonPlace place;
    const char *jsonKey;  // snake_case, with the unit at the end
    KvSceneId scene;
    FigureForm form;
    FigureScope scope;
    KvSceneId ofScene;  // kRatioPercent only: the denominator
};

struct Figure {
    const StatusField *field;
    bool available;
    std::string text;  // with its unit; "unavailable (REASON)" when not available
    std::string json;  // a JSON number, boolean or string; null when not available
    // When not available: a word for why ("read_failed", "no_value",
    // "unexpected_value", "unknown") and the REASON of the text.
    std::string errorCode = {};
    std::string reason = {};
    // More members beside the figure's own (the current's direction and the
    // device's sign convention), each a key and its JSON text.
    std::vector<std::pair<std::string, std::string>> more = {};
};

struct StatusReport {
    int batteries;  // 1, or 2 when the battery identity names two batteries
    std::vector<Figure> figures;
};

// The report's figures, in the order they are printed.
std::span<const StatusField> StatusFields();

// Reads every scene of the report once, through read.
StatusReport BuildStatus(const SceneReader &read);

// Sections with one "label: value" line per figure.
std::string StatusText(const StatusReport &report);

// One document: "schema_version", the "battery" object, the "batteries"
// array (one item per battery: name, cycle_count, serial_number) and the
// "charger" object; an unavailable figure is null with KEY_error beside it.
std::string StatusJson(const StatusReport &report, bool compact);

// The sign convention of a current against the status word: the kernel's
// (positive while charging), the reverse, or none to tell (no Charging or
// Discharging word, or no current).
enum class SignConvention { kUnknown, kPositiveCharging, kPositiveDischarging };
SignConvention ConventionOf(std::string_view statusWord, long long microAmps);

// Each convention's word in JSON and its text for people, at its value.
struct ConventionName {
    SignConvention convention;
    const char *word;
    const char *text;
};
inline constexpr ConventionName kConventionNames[] = {
    {SignConvention::kUnknown, "unknown",
     "unknown (no current, or status says neither Charging nor Discharging)"},
    {SignConvention::kPositiveCharging, "positive_charging",
     "positive while charging (the kernel's)"},
    {SignConvention::kPositiveDischarging, "positive_discharging",
     "positive while discharging (the reverse of the kernel's)"},
};
static_assert(static_cast<size_t>(kConventionNames[0].convention) == 0 &&
              static_cast<size_t>(kConventionNames[1].convention) == 1 &&
              static_cast<size_t>(kConventionNames[2].convention) == 2);

constexpr const ConventionName &ConventionNameOf(SignConvention convention) {
    return kConventionNames[static_cast<size_t>(convention)];
}
// "positive_charging", "positive_discharging", "unknown".
constexpr const char *ConventionWord(SignConvention convention) {
    return ConventionNameOf(convention).word;
}

// One line per figure: its label and scene, and how it is computed.
std::string StatusFieldsHelp();

// The parts, exposed for the tests.
// A decimal integer, optionally signed, with blanks and newlines around it.
std::optional<long long> ParseInteger(std::string_view text);
// Two batteries when the identity text holds two non-empty lines.
int BatteriesNamedBy(const Reading &identity);

}  // namespace chargerctl
