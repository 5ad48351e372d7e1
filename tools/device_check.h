// chargerctl check: a plausibility check of a device's battery files (on the
// device, or below a device root: a capture or a simulated phone) against
// the kernel's power-supply units and words. Each rule has an id and a
// severity; each finding names the file and its value in one line.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "battery_status.h"
#include "node_probe.h"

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
    // A session rule's: the sample at which it is seen (1 for the whole
    // session); none for the rules on the files of one moment.
    std::optional<unsigned long long> sample;
};

struct CheckReport {
    std::vector<Finding> findings;
    SignConvention convention = SignConvention::kUnknown;
};

// Reads the battery's files below the device root in force and applies the rules.
CheckReport CheckDevice();

// The same rules on the files that read gives for each device path.
CheckReport CheckFiles(const std::function<FileRead(const std::string &)> &read);

struct SessionFacts {
    std::string dir;
    size_t samples = 0;
    long long durationMs = 0;  // the last sample's time
};

enum CheckSessionResult { kCheckDone, kCheckNotASession };

// check DIR: the rules on the battery's files of the session's start state
// (the capture in DIR), then the session rules over its node log (a node that
// never changes while its peers do, the level moving against the current's
// direction). kCheckNotASession with the reason in error for a folder that is
// no finished session or whose files are damaged.
int CheckSession(const std::string &dir, CheckReport &report, SessionFacts &facts,
                 std::string &error);

// Whether a finding is at or above the level ("info", "warning", "error";
// "never" is above every finding).
bool FailsAt(const CheckReport &report, std::string_view level);

// The findings one per line, then the current's sign convention and the counts.
std::string CheckText(const CheckReport &report, const std::optional<std::string> &root,
                      const std::optional<SessionFacts> &session);

// {"schema_version", "root", "session" (null, or {"dir", "samples",
//  "duration_s"}), "current_sign_convention", "fail_on", "passed", "counts":
//  {"error", "warning", "info"}, "findings": [{"rule", "severity", "file",
//  "value", "reason", "sample"}]}.
std::string CheckJson(const CheckReport &report, const std::optional<std::string> &root,
                      const std::optional<SessionFacts> &session, std::string_view failOn,
                      bool compact);

// The rules as the help lists them: "  ID  SEVERITY  CHECKS".
std::string CheckRulesHelp();

}  // namespace chargerctl
