#include "device_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "json_value.h"
#include "node_probe.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

using enum Severity;

// clang-format off
constexpr CheckRule kRules[] = {
    {"battery-missing", kError, "none of the battery's files exists (the hint: --root DIR)"},
    {"node-unreadable", kError, "a battery file exists but cannot be read (the system's error)"},
    {"node-missing", kWarning, "capacity, status, voltage_now, current_now or temp is missing"},
    {"not-a-number", kError, "a numeric file holds no decimal integer"},
    {"capacity-range", kError, "capacity outside 0-100 %"},
    {"status-word", kError, "status not one of Unknown, Charging, Discharging, Not charging, Full"},
    {"temperature-range", kError, "temp outside -40.0 to 100.0 \u00b0C (tenths of a degree are due)"},
    {"voltage-range", kError, "voltage_now outside 2.5-10 V in \u00b5V (a value of 2500-10000 looks like mV)"},
    {"ocv-range", kError, "voltage_ocv negative or outside 2.5-10 V in \u00b5V"},
    {"charge-counter-negative", kError, "charge_counter below 0 \u00b5Ah"},
    {"full-charge-above-design", kWarning, "charge_full above 110 % of charge_full_design"},
    {"full-charge-below-design", kInfo, "charge_full below 70 % of charge_full_design: a worn battery, or another unit"},
    {"current-unit", kWarning, "while Charging or Discharging, current_now of 1-999: looks like mA where \u00b5A is due"},
    {"current-sign", kWarning, "current_now's sign disagrees with status (positive while charging is the kernel's convention)"},
};
// clang-format on

const CheckRule &Rule(std::string_view id) {
    for (const CheckRule &rule : kRules) {
        if (rule.id == id) return rule;
    }
    return kRules[0];  // not reached: every id is in the table
}

constexpr char kFolder[] = "/sys/class/power_supply/battery/";

// The battery's files check reads, by their names in the folder.
enum File { kCapacity, kStatus, kVoltage, kCurrent, kTemp, kOcv, kCounter, kFull, kDesign };
struct FileRow {
    const char *name;
    bool numeric;
    bool expected;  // its absence is a finding
};
constexpr FileRow kFiles[] = {
    {"capacity", true, true},
    {"status", false, true},
    {"voltage_now", true, true},
    {"current_now", true, true},
    {"temp", true, true},
    {"voltage_ocv", true, false},
    {"charge_counter", true, false},
    {"charge_full", true, false},
    {"charge_full_design", true, false},
};
constexpr size_t kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);

constexpr const char *kStatusWords[] = {"Unknown", "Charging", "Discharging", "Not charging",
                                        "Full"};

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

struct Value {
    std::string path;
    int error = 0;
    std::string text;                 // trimmed
    std::optional<long long> number;  // numeric files that hold one
};

class Checker {
  public:
    explicit Checker(CheckReport &report) : report_(report) {}

    void Add(std::string_view rule, const Value &v, std::string reason) {
        report_.findings.push_back(
            {&Rule(rule), v.path, v.error == 0 ? std::optional<std::string>(v.text) : std::nullopt,
             std::move(reason)});
    }

  private:
    CheckReport &report_;
};

std::string Shown(const Value &v) {
    std::string text = TableCell(v.text.substr(0, 40));
    if (v.text.size() > 40) text += "...";
    return "'" + text + "'";
}

// A voltage in µV within 2.5 to 10 V; why not otherwise.
std::string VoltageProblem(long long uv) {
    if (uv >= 2500000 && uv <= 10000000) return "";
    std::string why = std::to_string(uv) + " \u00b5V is outside 2.5-10 V";
    if (uv >= 2500 && uv <= 10000) why += ": it looks like mV where \u00b5V is due";
    return why;
}

}  // namespace

const char *SeverityWord(Severity severity) {
    switch (severity) {
        case kInfo:
            return "info";
        case kWarning:
            return "warning";
        case kError:
            return "error";
    }
    return "?";
}

std::span<const CheckRule> CheckRules() { return kRules; }

CheckReport CheckDevice() {
    CheckReport report;
    Checker add(report);
    Value v[kFileCount];
    size_t missing = 0;
    for (size_t i = 0; i < kFileCount; ++i) {
        v[i].path = std::string(kFolder) + kFiles[i].name;
        const FileRead read = ReadDeviceFile(v[i].path.c_str());
        v[i].error = read.error;
        v[i].text = std::string(Trimmed(read.text));
        if (read.error == ENOENT || read.error == ENOTDIR) ++missing;
    }
    if (missing == kFileCount) {
        add.Add("battery-missing", v[kCapacity],
                std::string(kFolder) + ": none of the battery's files exists (" +
                    kFiles[kCapacity].name + ": " + strerror(v[kCapacity].error) +
                    "); on another machine than the device, give --root DIR: a capture or a "
                    "simulated phone");
        return report;
    }
    for (size_t i = 0; i < kFileCount; ++i) {
        if (v[i].error == ENOENT || v[i].error == ENOTDIR) {
            if (kFiles[i].expected) {
                add.Add("node-missing", v[i], v[i].path + ": " + strerror(v[i].error));
            }
        } else if (v[i].error != 0) {
            add.Add("node-unreadable", v[i], v[i].path + ": " + strerror(v[i].error));
        } else if (kFiles[i].numeric) {
            v[i].number = ParseInteger(v[i].text);
            if (!v[i].number) {
                add.Add("not-a-number", v[i],
                        v[i].path + " holds " + Shown(v[i]) + ", not a decimal integer");
            }
        }
    }
    auto number = [&v](File f) { return v[f].number; };
    if (auto n = number(kCapacity); n && (*n < 0 || *n > 100)) {
        add.Add("capacity-range", v[kCapacity],
                v[kCapacity].path + " holds " + std::to_string(*n) + ", outside 0-100 %");
    }
    std::string_view word;
    if (v[kStatus].error == 0) {
        bool known = false;
        for (const char *w : kStatusWords) known = known || v[kStatus].text == w;
        if (known) {
            word = v[kStatus].text;
        } else {
            add.Add("status-word", v[kStatus],
                    v[kStatus].path + " holds " + Shown(v[kStatus]) +
                        ", not one of Unknown, Charging, Discharging, Not charging, Full");
        }
    }
    if (auto n = number(kTemp); n && (*n < -400 || *n > 1000)) {
        add.Add("temperature-range", v[kTemp],
                v[kTemp].path + " holds " + std::to_string(*n) + ", " + FixedDecimal(*n, 1, 1) +
                    " \u00b0C in tenths: outside -40.0 to 100.0 \u00b0C");
    }
    if (auto n = number(kVoltage)) {
        if (std::string why = VoltageProblem(*n); !why.empty()) {
            add.Add("voltage-range", v[kVoltage], v[kVoltage].path + ": " + why);
        }
    }
    if (auto n = number(kOcv)) {
        std::string why = *n < 0 ? std::to_string(*n) + " \u00b5V is negative" : VoltageProblem(*n);
        if (!why.empty()) add.Add("ocv-range", v[kOcv], v[kOcv].path + ": " + why);
    }
    if (auto n = number(kCounter); n && *n < 0) {
        add.Add("charge-counter-negative", v[kCounter],
                v[kCounter].path + " holds " + std::to_string(*n) + ": a charge below 0 \u00b5Ah");
    }
    if (auto full = number(kFull), design = number(kDesign); full && design && *design > 0) {
        const long long percent = (*full * 100 + *design / 2) / *design;
        const std::string of = v[kFull].path + " holds " + std::to_string(*full) + ", " +
                               std::to_string(percent) + " % of charge_full_design " +
                               std::to_string(*design);
        if (*full * 100 > *design * 110) {
            add.Add("full-charge-above-design", v[kFull], of + ": far above design");
        } else if (*full * 100 < *design * 70) {
            add.Add("full-charge-below-design", v[kFull],
                    of + ": a worn battery, or a driver that counts in another unit");
        }
    }
    if (auto n = number(kCurrent)) {
        const bool moving = word == "Charging" || word == "Discharging";
        const long long magnitude = *n < 0 ? -*n : *n;
        if (moving && magnitude > 0 && magnitude < 1000) {
            add.Add("current-unit", v[kCurrent],
                    v[kCurrent].path + " holds " + std::to_string(*n) + " while status is " +
                        std::string(word) + ": it looks like mA where \u00b5A is due");
        }
        report.convention = ConventionOf(word, *n);
        if (report.convention == SignConvention::kPositiveDischarging) {
            add.Add("current-sign", v[kCurrent],
                    v[kCurrent].path + " holds " + std::to_string(*n) + " while status is " +
                        std::string(word) +
                        ": this device reports discharge as positive, the reverse of the "
                        "kernel's convention");
        }
    }
    return report;
}

bool FailsAt(const CheckReport &report, std::string_view level) {
    if (level == "never") return false;
    const Severity at = level == "info" ? kInfo : level == "warning" ? kWarning : kError;
    for (const Finding &f : report.findings) {
        if (f.rule->severity >= at) return true;
    }
    return false;
}

namespace {

long long CountOf(const CheckReport &report, Severity severity) {
    long long n = 0;
    for (const Finding &f : report.findings) n += f.rule->severity == severity ? 1 : 0;
    return n;
}

const char *ConventionText(SignConvention convention) {
    switch (convention) {
        case SignConvention::kPositiveCharging:
            return "positive while charging (the kernel's)";
        case SignConvention::kPositiveDischarging:
            return "positive while discharging (the reverse of the kernel's)";
        case SignConvention::kUnknown:
            break;
    }
    return "unknown (no current, or status says neither Charging nor Discharging)";
}

}  // namespace

std::string CheckText(const CheckReport &report, const std::optional<std::string> &root) {
    std::string out = "check of " +
                      (root ? "the device root " + *root : std::string("the device's own paths")) +
                      "\n";
    size_t width = 0;
    for (const Finding &f : report.findings) width = std::max(width, strlen(f.rule->id));
    for (const Finding &f : report.findings) {
        out += Padded(SeverityWord(f.rule->severity), 8) + " " + Padded(f.rule->id, width) + "  " +
               f.reason + "\n";
    }
    out += std::string("current sign convention: ") + ConventionText(report.convention) + "\n";
    out += std::to_string(report.findings.size()) +
           (report.findings.size() == 1 ? " finding: " : " findings: ") +
           std::to_string(CountOf(report, kError)) + " error, " +
           std::to_string(CountOf(report, kWarning)) + " warning, " +
           std::to_string(CountOf(report, kInfo)) + " info\n";
    return out;
}

std::string CheckJson(const CheckReport &report, const std::optional<std::string> &root,
                      std::string_view failOn, bool compact) {
    JsonTree document = JsonTree::Document();
    document.Add("root", root ? JsonTree::String(*root) : JsonTree::Null());
    document.Add("current_sign_convention", JsonTree::String(ConventionWord(report.convention)));
    document.Add("fail_on", JsonTree::String(failOn));
    document.Add("passed", JsonTree::Bool(!FailsAt(report, failOn)));
    JsonTree &count = document.Add("counts", JsonTree::Object());
    count.Add("error", JsonTree::Number(CountOf(report, kError)));
    count.Add("warning", JsonTree::Number(CountOf(report, kWarning)));
    count.Add("info", JsonTree::Number(CountOf(report, kInfo)));
    JsonTree &findings = document.Add("findings", JsonTree::Array());
    for (const Finding &f : report.findings) {
        JsonTree &item = findings.Push(JsonTree::Object());
        item.Add("rule", JsonTree::String(f.rule->id));
        item.Add("severity", JsonTree::String(SeverityWord(f.rule->severity)));
        item.Add("file", JsonTree::String(f.file));
        item.Add("value", f.value ? JsonTree::String(*f.value) : JsonTree::Null());
        item.Add("reason", JsonTree::String(f.reason));
    }
    return document.Text(compact);
}

std::string CheckRulesHelp() {
    size_t width = 0;
    for (const CheckRule &rule : kRules) width = std::max(width, strlen(rule.id));
    std::string out;
    for (const CheckRule &rule : kRules) {
        out += "  " + Padded(rule.id, width) + "  " + SeverityWord(rule.severity) + "\n      " +
               rule.checks + "\n";
    }
    return out;
}

}  // namespace chargerctl
