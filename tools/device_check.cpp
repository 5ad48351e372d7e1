/*
 * Judges the battery's sysfs files by a fixed table of rules and turns each breach into a finding,
 * printed as text or JSON. CheckFiles reads through a function it is given, so the same value
 * rules serve the live device and the capture inside a session folder. CheckSession first checks
 * the folder's manifest and node log against each other, then runs CheckFiles on the start state,
 * and last has CheckSessionLog replay the log for the two rules that need time. That order
 * matters: CheckFiles returns a fresh report that replaces the old one, and the replay starts from
 * the sign convention it found. FailsAt, CheckText and CheckJson only read the finished report.
 */
#include "device_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "capture.h"
#include "json_reader.h"
#include "json_value.h"
#include "node_probe.h"
#include "session.h"
#include "session_folder.h"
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
    {"node-frozen", kWarning, "in a session of 10 samples or more, capacity, voltage_now, current_now or temp holds one value throughout while two of the others change in a quarter of the samples or more (capacity once the current has moved 1 % of charge_full)"},
    {"level-against-current", kWarning, "in a session, capacity rises while the battery discharges or falls while it charges (the direction from status, else from current_now's sign)"},
};
// clang-format on

const CheckRule &Rule(std::string_view id) {
    // Findings keep the address of the row returned here, which works because the table is static.
    // The id passed in must match a row letter for letter, since a miss yields the first row.
    for (const CheckRule &rule : kRules) {
        if (rule.id == id) return rule;
    }
    return kRules[0];  // not reached: every id is in the table
}

// The closing slash is part of the value: file names are appended directly, and the session replay
// uses the same text as a prefix to pick out the battery's nodes.
constexpr char kFolder[] = "/sys/class/power_supply/battery/";

// The battery's files check reads, by their names in the folder.
enum File { kCapacity, kStatus, kVoltage, kCurrent, kTemp, kOcv, kCounter, kFull, kDesign };
// What the checks need to know of a file. Numeric files are parsed as integers and reported when
// that fails; a file that is not expected may be absent without a finding.
struct FileRow {
    const char *name;
    bool numeric;
    bool expected;  // its absence is a finding
};
// The rows stand in the order of enum File, whose values index this table and the array of values
// read. A new file needs its enumerator and its row at the same position.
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

// The comparison is exact after trimming, case included, so "charging" is not a known word.
// DirectionOf also uses the list, to tell a valid word without a direction from text it cannot
// interpret.
constexpr const char *kStatusWords[] = {"Unknown", "Charging", "Discharging", "Not charging",
                                        "Full"};

// Returns a view into the caller's text, so the result must be copied if that text goes away
// first. For " 42\n" the first kept index is 1 and the last is 2, giving length 2 and "42"; text
// of blanks alone gives an empty view.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// What one read of a file gave. The number is set only after a successful read that parsed, so the
// rules can test it alone without looking at the error again.
struct Value {
    std::string path;
    int error = 0;
    std::string text;                 // trimmed
    std::optional<long long> number;  // numeric files that hold one
};

// Appends findings to a report it holds by reference, so the report must outlive it.
class Checker {
  public:
    explicit Checker(CheckReport &report) : report_(report) {}

    // A file that could not be read gets no value in its finding, which keeps it apart from a file
    // that was read and is empty. The sample stays empty too, because these rules judge a single
    // state and not a moment in a session.
    void Add(std::string_view rule, const Value &v, std::string reason) {
        report_.findings.push_back(
            {&Rule(rule), v.path, v.error == 0 ? std::optional<std::string>(v.text) : std::nullopt,
             std::move(reason), std::nullopt});
    }

  private:
    CheckReport &report_;
};

// Quotes a file's content for a message, cut to its first 40 bytes so that a huge or odd file
// cannot swamp the line. The dots depend on the raw length, not on the length after TableCell.
std::string Shown(const Value &v) {
    std::string text = TableCell(v.text.substr(0, 40));
    if (v.text.size() > 40) text += "...";
    return "'" + text + "'";
}

// A voltage in µV within 2.5 to 10 V; why not otherwise.
std::string VoltageProblem(long long uv) {
    // Both bounds are allowed. An empty string means no problem, and callers test for that.
    if (uv >= 2500000 && uv <= 10000000) return "";
    std::string why = std::to_string(uv) + " \u00b5V is outside 2.5-10 V";
    // For example 4200 is out of range and gets the mV hint, while 12000000 is out of range
    // without it.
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
    // Reached only by a value that is none of the enumerators. As the switch has no default case,
    // compilers can warn when a new severity is left out of it.
    return "?";
}

std::span<const CheckRule> CheckRules() { return kRules; }

// Works in three steps: read the nine files once each, report those that are missing, unreadable
// or not numeric, then apply the value rules to what is left. The function given must report
// failure as an errno value and success as 0, because ENOENT and ENOTDIR are treated differently
// from other errors.
CheckReport CheckFiles(const std::function<FileRead(const std::string &)> &read) {
    CheckReport report;
    Checker add(report);
    Value v[kFileCount];
    size_t missing = 0;
    for (size_t i = 0; i < kFileCount; ++i) {
        v[i].path = std::string(kFolder) + kFiles[i].name;
        const FileRead got = read(v[i].path);
        v[i].error = got.error;
        // The copy is needed because Trimmed returns a view into the read result, which ends with
        // this turn of the loop.
        v[i].text = std::string(Trimmed(got.text));
        // ENOTDIR means that a part of the path is not a folder, so the file is as absent as with
        // ENOENT. Any other error shows that something is there.
        if (got.error == ENOENT || got.error == ENOTDIR) ++missing;
    }
    // Stopping here gives one finding with a hint instead of five node-missing warnings. A single
    // file that exists, even an unreadable one, is enough to go on with the separate rules.
    if (missing == kFileCount) {
        add.Add("battery-missing", v[kCapacity],
                std::string(kFolder) + ": none of the battery's files exists (" +
                    kFiles[kCapacity].name + ": " + strerror(v[kCapacity].error) +
                    "); on another machine than the device, give --root DIR: a capture or a "
                    "simulated phone");
        return report;
    }
    for (size_t i = 0; i < kFileCount; ++i) {
        // The branches exclude each other, so a file gets at most one finding from this loop. An
        // optional file that is absent passes silently.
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
    // The value rules below start from this optional, so a file that is missing, unreadable or not
    // an integer is skipped by them instead of being judged as 0.
    auto number = [&v](File f) { return v[f].number; };
    if (auto n = number(kCapacity); n && (*n < 0 || *n > 100)) {
        add.Add("capacity-range", v[kCapacity],
                v[kCapacity].path + " holds " + std::to_string(*n) + ", outside 0-100 %");
    }
    // Stays empty unless status holds a known word, so the current rules below never act on a word
    // that was itself reported. It is a view into the value array, which is not changed after this
    // point.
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
    // The limits are in tenths of a degree and are themselves allowed: 1000 passes as 100.0 °C,
    // and 1001 is reported.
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
        // The sign is tested first so that a negative reading is named as such and not just as out
        // of range.
        std::string why = *n < 0 ? std::to_string(*n) + " \u00b5V is negative" : VoltageProblem(*n);
        if (!why.empty()) add.Add("ocv-range", v[kOcv], v[kOcv].path + ": " + why);
    }
    if (auto n = number(kCounter); n && *n < 0) {
        add.Add("charge-counter-negative", v[kCounter],
                v[kCounter].path + " holds " + std::to_string(*n) + ": a charge below 0 \u00b5Ah");
    }
    // A design capacity of zero or less gives no meaningful share and would be a bad divisor, so
    // both rules are skipped then.
    if (auto full = number(kFull), design = number(kDesign); full && design && *design > 0) {
        // Adding half the divisor rounds to the nearest whole percent. This figure is for the
        // message only.
        const long long percent = (*full * 100 + *design / 2) / *design;
        const std::string of = v[kFull].path + " holds " + std::to_string(*full) + ", " +
                               std::to_string(percent) + " % of charge_full_design " +
                               std::to_string(*design);
        // The products are compared instead of the rounded percent, so the limits are exact. With
        // a design of 4500000, a charge_full of 4968000 is 110.4 % and is reported although the
        // message shows 110 %, while 4950000 is exactly 110 % and passes.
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
        // Zero is left out because it says nothing about the unit. While Discharging, -850 has a
        // magnitude of 850 and is reported; -1000 is not.
        if (moving && magnitude > 0 && magnitude < 1000) {
            add.Add("current-unit", v[kCurrent],
                    v[kCurrent].path + " holds " + std::to_string(*n) + " while status is " +
                        std::string(word) + ": it looks like mA where \u00b5A is due");
        }
        // The convention is stored even when it raises no finding: the outputs print it, and the
        // session replay uses it to read a direction from the current's sign.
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

CheckReport CheckDevice() {
    return CheckFiles([](const std::string &path) { return ReadDeviceFile(path.c_str()); });
}

namespace {

// The battery's measurements that the session rules follow, as the node log
// names them.
enum Measure { kMeasureCapacity, kMeasureVoltage, kMeasureCurrent, kMeasureTemp };
struct MeasureRow {
    File file;
};
// The position in this table is the measure's index in the replay's arrays and must match enum
// Measure, since the special case for capacity compares the index with kMeasureCapacity.
constexpr MeasureRow kMeasures[] = {{kCapacity}, {kVoltage}, {kCurrent}, {kTemp}};
constexpr size_t kMeasureCount = sizeof(kMeasures) / sizeof(kMeasures[0]);

// The fewest samples of a session that node-frozen judges, the share of
// samples in which a peer must change (one in kPeerShare), and the share of
// charge_full (in percent) that the current must have moved before the level
// is due to change.
constexpr size_t kFrozenLeastSamples = 10;
constexpr size_t kPeerShare = 4;
constexpr long long kLevelDuePercent = 1;

std::string PathOf(File f) { return std::string(kFolder) + kFiles[f].name; }

// The node's value in a state: its trimmed content when held, else none.
std::optional<std::string> HeldText(const std::map<std::string, NodeState> &state, File f) {
    auto it = state.find(PathOf(f));
    // No value and an empty value differ here: a node that is held but blank gives an empty
    // string. The lookup uses find because a path without an entry must count as not held and the
    // map is const.
    if (it == state.end() || it->second.kind != NodeState::Kind::kHeld) return std::nullopt;
    return std::string(Trimmed(it->second.bytes));
}

std::optional<long long> HeldNumber(const std::map<std::string, NodeState> &state, File f) {
    const std::optional<std::string> text = HeldText(state, f);
    return text ? ParseInteger(*text) : std::nullopt;
}

// +1 while the battery charges, -1 while it discharges, 0 when neither can be
// told: from the status word where it says Charging or Discharging, else
// from current_now's sign as the device's convention has it.
int DirectionOf(const std::map<std::string, NodeState> &state, SignConvention convention) {
    const std::optional<std::string> word = HeldText(state, kStatus);
    if (word) {
        if (*word == "Charging") return 1;
        if (*word == "Discharging") return -1;
        for (const char *w : kStatusWords) {
            // Only text outside the known words, or a status that is not held, goes on to the sign
            // of the current. A plain "Full" therefore settles the matter, whatever small current
            // still flows.
            if (*word == w) return 0;  // Unknown, Not charging, Full: no direction
        }
    }
    const std::optional<long long> current = HeldNumber(state, kCurrent);
    if (!current || *current == 0) return 0;
    const int sign = *current > 0 ? 1 : -1;
    // On a device that counts discharge as positive, 500000 gives sign 1 and so direction -1. A
    // convention that is still unknown is read as the kernel's.
    return convention == SignConvention::kPositiveDischarging ? -sign : sign;
}

// The input of the replay: the battery files before the first sample, keyed by full path, and then
// the samples in order, each listing its changed nodes.
struct SessionLog {
    std::map<std::string, NodeState> start;
    std::vector<SessionSample> samples;
};

// The session rules over the start state and the samples of the node log.
void CheckSessionLog(const SessionLog &log, CheckReport &report) {
    std::map<std::string, NodeState> state = log.start;
    std::optional<std::string> first[kMeasureCount];
    for (size_t m = 0; m < kMeasureCount; ++m) first[m] = HeldText(state, kMeasures[m].file);
    size_t changes[kMeasureCount] = {};
    long long chargeMicroAmpMs = 0;  // |current| x time, in µA ms
    long long previousMs = 0;
    std::optional<long long> level = HeldNumber(state, kCapacity);
    unsigned long long levelSample = 0;  // the sample that set level; 0: the start state
    struct Against {
        unsigned long long from, to;
        long long fromLevel, toLevel;
        int direction;
        std::string status, current;
    };
    std::vector<Against> against;
    // The device's sign convention, from the first state that tells it.
    SignConvention convention = report.convention;
    for (const SessionSample &sample : log.samples) {
        // Keeps what was in force since the previous sample. The charge, the change counts and the
        // level steps below all compare it with the state after this sample's changes, so it must
        // be taken before they are applied.
        const std::map<std::string, NodeState> before = state;
        // Only the battery's files count, so the state copied per sample stays small.
        for (const NodeChange &change : sample.changes) {
            if (change.path.starts_with(kFolder)) state[change.path] = change.state;
        }
        if (convention == SignConvention::kUnknown) {
            const std::optional<std::string> word = HeldText(state, kStatus);
            const std::optional<long long> current = HeldNumber(state, kCurrent);
            if (word && current) convention = ConventionOf(*word, *current);
        }
        if (const std::optional<long long> current = HeldNumber(before, kCurrent)) {
            // The current at the start of an interval is taken to hold for its whole length:
            // 500000 µA over 2000 ms adds 1000000000 µA ms, about 277 µAh. An interval without a
            // readable current adds nothing.
            chargeMicroAmpMs +=
                (*current < 0 ? -*current : *current) * (sample.elapsedMs - previousMs);
        }
        // Moves on even when the current was not readable; otherwise the next readable interval
        // would be charged with the skipped time as well.
        previousMs = sample.elapsedMs;
        for (size_t m = 0; m < kMeasureCount; ++m) {
            // The trimmed texts are compared, so a different line ending is no change. A node that
            // becomes unreadable or comes back does count as one, which keeps it from being called
            // frozen.
            if (HeldText(state, kMeasures[m].file) != HeldText(before, kMeasures[m].file)) {
                ++changes[m];
            }
        }
        const std::optional<long long> now = HeldNumber(state, kCapacity);
        if (now && level && *now != *level) {
            // The direction in force over the interval in which the level moved.
            const int direction = DirectionOf(before, convention);
            // True when the level and the direction disagree: a rise from 50 to 51 while
            // discharging, or a fall from 50 to 49 while charging. A direction of 0 proves nothing
            // and is passed over.
            if (direction != 0 && (*now > *level) != (direction > 0)) {
                against.push_back({levelSample, sample.number, *level, *now, direction,
                                   HeldText(before, kStatus).value_or(""),
                                   HeldText(before, kCurrent).value_or("")});
            }
        }
        // A failed read leaves the last good level in place, so the next good one is compared
        // across the gap. The sample number advances even when the level is unchanged, so a
        // reported step starts at the latest reading before it.
        if (now) {
            level = now;
            levelSample = sample.number;
        }
    }
    if (convention != SignConvention::kUnknown) report.convention = convention;

    const size_t samples = log.samples.size();
    if (samples >= kFrozenLeastSamples) {
        // Divides rounding up, so that "a quarter or more" holds for any count: 10 samples need 3
        // changes, 12 need 3 and 13 need 4.
        const size_t peerLeast = (samples + kPeerShare - 1) / kPeerShare;
        std::optional<long long> full = HeldNumber(log.start, kFull);
        // The design capacity stands in when charge_full is absent, not a number or not positive.
        // Only the capacity measure needs the figure.
        if (!full || *full <= 0) full = HeldNumber(log.start, kDesign);
        for (size_t m = 0; m < kMeasureCount; ++m) {
            // A measure that was not held at the start has no value that could have lasted
            // throughout, and a single change clears it.
            if (!first[m] || changes[m] != 0) continue;
            std::vector<size_t> peers;
            for (size_t o = 0; o < kMeasureCount; ++o) {
                if (o != m && changes[o] >= peerLeast && changes[o] > 0) peers.push_back(o);
            }
            // Two moving peers are asked for, because one value that varies while the rest stand
            // still is no proof that this node is stuck.
            if (peers.size() < 2) continue;
            const File file = kMeasures[m].file;
            std::string reason = PathOf(file) + " holds '" + TableCell(first[m]->substr(0, 40)) +
                                 "' through all " + std::to_string(samples) + " samples while ";
            for (size_t i = 0; i < peers.size(); ++i) {
                // Three peers read "a, b and c": the last one is joined by "and", those between by
                // a comma.
                if (i > 0) reason += i + 1 == peers.size() ? " and " : ", ";
                reason += std::string(kFiles[kMeasures[peers[i]].file].name) + " changes " +
                          std::to_string(changes[peers[i]]) + " times";
            }
            if (m == kMeasureCapacity) {
                // The level is due to move only once the current has moved
                // enough charge: µA ms / 3600000 is µAh.
                if (!full || *full <= 0) continue;
                const long long movedUah = chargeMicroAmpMs / 3600000;
                // For a full charge of 4500000 µAh the limit is 45000 µAh. A steady 500000 µA gets
                // there after 324 seconds, so a shorter session at that current raises nothing
                // about the level.
                if (movedUah * 100 < *full * kLevelDuePercent) continue;
                reason += ", and the current has moved " + std::to_string(movedUah) +
                          " \u00b5Ah, " + std::to_string(movedUah * 100 / *full) +
                          " % of charge_full";
            }
            // The finding names sample 1 because the value has held since the start of the
            // session.
            report.findings.push_back({&Rule("node-frozen"), PathOf(file), first[m],
                                       reason + ": a stuck node",
                                       std::optional<unsigned long long>(1)});
        }
    }
    // All steps share one finding, which describes the earliest and counts the others: three steps
    // give "2 more such steps".
    if (!against.empty()) {
        const Against &a = against.front();
        std::string reason = PathOf(kCapacity) + " goes from " + std::to_string(a.fromLevel) +
                             " to " + std::to_string(a.toLevel) + " % " +
                             (a.from == 0 ? std::string("by sample ")
                                          : "from sample " + std::to_string(a.from) + " to ") +
                             std::to_string(a.to) + " while the battery " +
                             (a.direction > 0 ? "charges" : "discharges") + " (";
        // These are the values from before the step, on which the direction was based. At least
        // one of them is non-empty, since a direction cannot be told without a status word or a
        // current, so the brackets are never empty.
        if (!a.status.empty()) reason += "status " + a.status;
        if (!a.current.empty())
            reason += (a.status.empty() ? "" : ", ") + std::string("current_now ") + a.current;
        reason += ")";
        if (against.size() > 1) {
            reason += "; " + std::to_string(against.size() - 1) + " more such step" +
                      (against.size() == 2 ? "" : "s");
        }
        report.findings.push_back({&Rule("level-against-current"), PathOf(kCapacity),
                                   std::to_string(a.toLevel), reason,
                                   std::optional<unsigned long long>(a.to)});
    }
}

}  // namespace

// Gives kCheckNotASession with the reason in error, or kCheckDone with the report and the facts
// filled. The report and the facts stay untouched on a refusal, because they are written only
// after every check of the folder has passed. The folder's name in the facts is not set here, so
// the caller must supply it for the outputs.
int CheckSession(const std::string &dir, CheckReport &report, SessionFacts &facts,
                 std::string &error) {
    std::optional<SafeFolder> folder = SafeFolder::Open(dir, error);
    if (!folder) return kCheckNotASession;
    std::string manifest, log;
    if (folder->Look(kSessionManifest, &manifest, 64 << 20) != SafeFolder::Entry::kFile) {
        // A node log without a manifest tells a session that was not finished from a folder that
        // never was one. No content is asked for, as only the presence matters.
        if (folder->Look(kNodeLog, nullptr, 0) != SafeFolder::Entry::kMissing) {
            error = "an unfinished session: it has no " + std::string(kSessionManifest);
        } else {
            error = "it is no session: it has no " + std::string(kSessionManifest) +
                    " (give a capture or a device root with --root DIR)";
        }
        return kCheckNotASession;
    }
    JsonValue json;
    if (!ParseJson(manifest, json, error)) {
        // The parser's message is read on the right-hand side before the assignment replaces it;
        // the node log's error is extended in the same way.
        error = std::string(kSessionManifest) + " is not JSON: " + error;
        return kCheckNotASession;
    }
    if (json["kind"].String() != "session" || json["schema_version"].Number() != 1) {
        error = std::string(kSessionManifest) + " is not a session manifest of schema 1";
        return kCheckNotASession;
    }
    if (folder->Look(kNodeLog, &log, static_cast<size_t>(kMostMaxSessionBytes)) !=
        SafeFolder::Entry::kFile) {
        error = std::string(kNodeLog) + " is missing or cannot be read";
        return kCheckNotASession;
    }
    SessionLog session;
    if (!ReadNodeLog(log, session.samples, error)) {
        error = std::string(kNodeLog) + " " + error;
        return kCheckNotASession;
    }
    // The manifest's count guards against a log that was cut short or extended: 118 samples under
    // a manifest that names 120 are refused, as the time rules would judge an incomplete run.
    if (json["samples"].Number() != static_cast<double>(session.samples.size())) {
        error = std::string(kNodeLog) + " holds " + std::to_string(session.samples.size()) +
                " samples where the manifest names " +
                std::to_string(static_cast<long long>(json["samples"].Number()));
        return kCheckNotASession;
    }
    // The start state: the capture in DIR, read through its descriptor.
    auto readStart = [&folder](const std::string &path) {
        std::string bytes;
        // Dropping the leading slash makes the device path relative to the session folder, as in
        // "sys/class/power_supply/battery/temp".
        switch (folder->Look(std::string_view(path).substr(1), &bytes, kMaxFileRead)) {
            case SafeFolder::Entry::kFile:
                return FileRead{0, bytes};
            case SafeFolder::Entry::kMissing:
                return FileRead{ENOENT, ""};
            case SafeFolder::Entry::kFolder:
                return FileRead{EISDIR, ""};  // a stand-in: the node opened, its read failed
            case SafeFolder::Entry::kOther:
                break;
        }
        return FileRead{EINVAL, ""};
    };
    // Has to come before the replay, because this assignment replaces the whole report and would
    // discard findings added earlier.
    report = CheckFiles(readStart);
    for (const FileRow &row : kFiles) {
        const std::string path = std::string(kFolder) + row.name;
        // Read a second time because the report holds findings and not the files' contents, which
        // the replay needs as its starting point.
        const FileRead got = readStart(path);
        NodeState state;
        if (got.error == 0) {
            state.kind = NodeState::Kind::kHeld;
            state.bytes = got.text;
        } else if (got.error == EISDIR) {
            state.kind = NodeState::Kind::kStandIn;
        }
        // The key is the full device path, the form in which the replay looks nodes up and stores
        // their changes, so a change overwrites this entry. Files that could not be read get an
        // entry too, one that is not held.
        session.start[path] = state;
    }
    CheckSessionLog(session, report);
    facts.samples = session.samples.size();
    // A session without samples lasts 0 ms; taking the last element of an empty vector would be
    // undefined.
    facts.durationMs = session.samples.empty() ? 0 : session.samples.back().elapsedMs;
    return kCheckDone;
}

bool FailsAt(const CheckReport &report, std::string_view level) {
    if (level == "never") return false;
    // A word other than "never", "info" or "warning" is taken as error. The comparison below
    // relies on the severities being ordered info, warning, error, so "warning" fails on warnings
    // and errors alike.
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

}  // namespace

std::string CheckText(const CheckReport &report, const std::optional<std::string> &root,
                      const std::optional<SessionFacts> &session) {
    // A session takes precedence over a root in the heading, and with neither the check was of the
    // device's own paths.
    std::string out =
        "check of " +
        (session ? "the session " + session->dir + " (" + std::to_string(session->samples) +
                       " samples, " + FixedDecimal(session->durationMs, 3, 3) +
                       " s; the files at its start, then its node log)"
         : root ? "the device root " + *root
                : std::string("the device's own paths")) +
        "\n";
    // The column is as wide as the longest id among the findings shown, so the reasons line up
    // without room for rules that did not fire.
    size_t width = 0;
    for (const Finding &f : report.findings) width = std::max(width, strlen(f.rule->id));
    for (const Finding &f : report.findings) {
        out += Padded(SeverityWord(f.rule->severity), 8) + " " + Padded(f.rule->id, width) + "  " +
               f.reason + "\n";
    }
    out +=
        std::string("current sign convention: ") + ConventionNameOf(report.convention).text + "\n";
    out += std::to_string(report.findings.size()) +
           (report.findings.size() == 1 ? " finding: " : " findings: ") +
           std::to_string(CountOf(report, kError)) + " error, " +
           std::to_string(CountOf(report, kWarning)) + " warning, " +
           std::to_string(CountOf(report, kInfo)) + " info\n";
    return out;
}

std::string CheckJson(const CheckReport &report, const std::optional<std::string> &root,
                      const std::optional<SessionFacts> &session, std::string_view failOn,
                      bool compact) {
    JsonTree document = JsonTree::Document();
    // Keys that do not apply are written as null instead of being left out, so a reader finds the
    // same set in every document. The root is null for a session, which names its folder under its
    // own key.
    document.Add("root", root && !session ? JsonTree::String(*root) : JsonTree::Null());
    if (session) {
        // The reference to a child is used only before its parent gets another member, and the
        // same holds for the counts and the items below. Keep that order, so that nothing depends
        // on a reference surviving the parent's growth.
        JsonTree &facts = document.Add("session", JsonTree::Object());
        facts.Add("dir", JsonTree::String(session->dir));
        facts.Add("samples", JsonTree::Number(static_cast<long long>(session->samples)));
        facts.Add("duration_s", JsonTree::Raw(FixedDecimal(session->durationMs, 3, 3)));
    } else {
        document.Add("session", JsonTree::Null());
    }
    document.Add("current_sign_convention", JsonTree::String(ConventionWord(report.convention)));
    document.Add("fail_on", JsonTree::String(failOn));
    // Passing does not mean that there are no findings: with "error" as the level, two warnings
    // still give true.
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
        // Holds a number for the two session rules and null for the rules that judge the files in
        // one state.
        item.Add("sample",
                 f.sample ? JsonTree::Number(static_cast<long long>(*f.sample)) : JsonTree::Null());
    }
    return document.Text(compact);
}

// Built from the same table that the findings point into, so a rule added there shows up in the
// help with its severity and wording.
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
