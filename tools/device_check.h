// chargerctl check: a plausibility check of a device's battery files (on the
// device, or below a device root: a capture or a simulated phone) against
// the kernel's power-supply units and words. Each rule has an id and a
// severity; each finding names the file and its value in one line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "battery_status.h"

namespace chargerctl {

enum class Severity { kInfo, kWarning, kError };

// "info", "warning", "error".
const char *SeverityWord(Severity severity);

struct CheckRule {
    const char *id;
    Severity severity;
    const char *checks;  // what the rule checks, as the README's table says it
};

// Every rule, in the order check applies them.
std::span<const CheckRule> CheckRules();

struct Finding {
    const CheckRule *rule;
    std::string file;                  // the device path
    std::optional<std::string> value;  // the file's text, trimmed; none when it was not read
    std::string reason;                // one line, naming the file and the value
};

struct CheckReport {
    std::vector<Finding> findings;
    SignConvention convention = SignConvention::kUnknown;
};

// Reads the battery's files below the device root in force and applies the rules.
CheckReport CheckDevice();

// Whether a finding is at or above the level ("info", "warning", "error";
// "never" is above every finding).
bool FailsAt(const CheckReport &report, std::string_view level);

// The findings one per line, then the current's sign convention and the counts.
std::string CheckText(const CheckReport &report, const std::optional<std::string> &root);

// {"schema_version", "root", "current_sign_convention", "fail_on", "passed",
//  "counts": {"error", "warning", "info"}, "findings": [{"rule", "severity",
//  "file", "value", "reason"}]}.
std::string CheckJson(const CheckReport &report, const std::optional<std::string> &root,
                      std::string_view failOn, bool compact);

// The rules as the help lists them: "  ID  SEVERITY  CHECKS".
std::string CheckRulesHelp();

}  // namespace chargerctl
