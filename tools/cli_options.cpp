/*
 * Turns the command line into an Invocation and decides whether it fits the command it names.
 * ParseArguments scans options with getopt_long, takes operands itself and looks up the command;
 * CheckOperands then compares what was given with that command's option bits and operand limits,
 * so it has to run second. Small parsers turn text into milliseconds, counts or bytes and give no
 * value for text they refuse, which becomes the option's own message. Both steps return the usage
 * error as text, or nothing on success, and UsageError prints such a text.
 */
#include "cli_options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cli_help.h"
#include "cli_output.h"
#include "commands.h"
#include "node_policy.h"

namespace chargerctl {
namespace {

// An argument that begins with '-' is an option, unless it is "-" or a negative number.
bool IsOption(std::string_view arg) {
    // The size test comes first, so that "" and "-" never reach arg[1]. "-5" is an operand, "-v"
    // an option; only a digit right after the sign makes a number, so "-.5" counts as an option.
    return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

// Seconds with at most three decimals, as milliseconds from 1 to kMaxIntervalMs.
std::optional<long long> ParseInterval(std::string_view text, long long most = kMaxIntervalMs) {
    // Without a point, find gives npos and whole becomes the entire text.
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    auto digits = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Both "5." and ".5" are refused: a point needs digits on each side. An empty text fails
    // through whole.empty(), since all_of is true for no characters.
    if (whole.empty() || whole.size() > 5 || fraction.size() > 3 || !digits(whole) ||
        !digits(fraction) || (point != std::string_view::npos && fraction.empty())) {
        return std::nullopt;
    }
    // One to five digits are certain here, so stoll can neither throw nor overflow.
    long long ms = std::stoll(std::string(whole)) * 1000;
    for (size_t i = 0; i < 3; ++i) {
        // Missing decimals count as zero: "1.25" gives 1000 + 200 + 50 + 0 = 1250. Integer
        // arithmetic keeps the result exact.
        ms += (i < fraction.size() ? fraction[i] - '0' : 0) * (i == 0 ? 100 : i == 1 ? 10 : 1);
    }
    // Zero passes the digit checks ("0", "0.000") and is refused here.
    if (ms < 1 || ms > most) return std::nullopt;
    return ms;
}

// A whole number from 1 to kMaxCount.
std::optional<unsigned long long> ParseCount(std::string_view text) {
    // kMaxCount has 13 digits, so longer texts are out of range, leading zeros included. The limit
    // also keeps n from overflowing in the loop below.
    if (text.empty() || text.size() > 13) return std::nullopt;
    unsigned long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n < 1 || n > kMaxCount) return std::nullopt;
    return n;
}

// A duration: seconds with at most three decimals, or such a number followed
// by s, m, h or d; from 1 ms to 366 days, in milliseconds.
std::optional<long long> ParseDuration(std::string_view text) {
    long long unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
            case 's':
                unit = 1;
                break;
            case 'm':
                unit = 60;
                break;
            case 'h':
                unit = 3600;
                break;
            case 'd':
                unit = 86400;
                break;
            default:
                // Zero marks a last character that is no unit. It stays in the text for
                // ParseInterval to judge: the final 0 of "90" is a digit and passes, the x of
                // "90x" is refused.
                unit = 0;
        }
        if (unit != 0) text.remove_suffix(1);
        if (unit == 0) unit = 1;
    }
    // The limit is divided by the unit before parsing, so the product below stays within 366 days.
    // For "1.5h" the limit is 8784000, ParseInterval gives 1500, and the result is 1500 * 3600 =
    // 5400000 ms.
    std::optional<long long> ms = ParseInterval(text, 366LL * 86400 * 1000 / unit);
    if (!ms) return std::nullopt;
    return *ms * unit;
}

// A number of bytes, or of KiB, MiB or GiB with K, M or G, within the bounds.
std::optional<unsigned long long> ParseSize(std::string_view text, unsigned long long least,
                                            unsigned long long most) {
    unsigned long long unit = 1;
    if (!text.empty()) {
        const char last = text.back();
        // Only capital letters are units; a small k stays in the text and ParseCount refuses it. A
        // letter alone leaves an empty text, which is refused too.
        unit = last == 'K' ? 1ULL << 10 : last == 'M' ? 1ULL << 20 : last == 'G' ? 1ULL << 30 : 1;
        if (unit != 1) text.remove_suffix(1);
    }
    std::optional<unsigned long long> n = ParseCount(text);
    // Dividing most by the unit avoids an overflowing product, and this test must stay ahead of
    // the multiplication. With most at 1 << 40, "1024G" passes because 1024 is not above 1024, and
    // "1025G" fails before it is multiplied.
    if (!n || *n > most / unit || *n * unit < least) return std::nullopt;
    return *n * unit;
}

// Values for options without a short letter. They start at 256, above any character code, so they
// cannot collide with 'v', 'h' or 'o' in the same switch.
enum LongOnly : int {
    kOptSohService = 256,
    kOptHelpAll,
    kOptVersion,
    kOptJson,
    kOptCsv,
    kOptRoot,
    kOptInterval,
    kOptCount,
    kOptSvg,
    kOptCompact,
    kOptFailOn,
    kOptDuration,
    kOptMaxSize,
    kOptInto,
    kOptSpeed,
    kOptLoop,
    kOptSepolicy,
    kOptDomain,
    kOptInitRc,
};

// The last field is what getopt_long returns, so --verbose, --help and --output share a case with
// their short letters. The row of zeros ends the table and must stay last.
constexpr option kLongOptions[] = {
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, 'h'},
    {"soh-service", no_argument, nullptr, kOptSohService},
    {"help-all", no_argument, nullptr, kOptHelpAll},
    {"version", no_argument, nullptr, kOptVersion},
    {"json", no_argument, nullptr, kOptJson},
    {"csv", no_argument, nullptr, kOptCsv},
    {"root", required_argument, nullptr, kOptRoot},
    {"interval", required_argument, nullptr, kOptInterval},
    {"count", required_argument, nullptr, kOptCount},
    {"output", required_argument, nullptr, 'o'},
    {"svg", required_argument, nullptr, kOptSvg},
    {"compact", no_argument, nullptr, kOptCompact},
    {"fail-on", required_argument, nullptr, kOptFailOn},
    {"duration", required_argument, nullptr, kOptDuration},
    {"max-size", required_argument, nullptr, kOptMaxSize},
    {"into", required_argument, nullptr, kOptInto},
    {"speed", required_argument, nullptr, kOptSpeed},
    {"loop", no_argument, nullptr, kOptLoop},
    {"sepolicy", no_argument, nullptr, kOptSepolicy},
    {"domain", required_argument, nullptr, kOptDomain},
    {"init-rc", no_argument, nullptr, kOptInitRc},
    {nullptr, 0, nullptr, 0},
};

// The message for an option given without its value.
std::string MissingValue(int option) {
    // Serves values that were refused as well as values left out, so each text states the whole
    // accepted range and has to change together with the parser's limits.
    switch (option) {
        case kOptRoot:
            return "option --root needs a directory";
        case kOptInterval:
            return "option --interval needs seconds above 0 and at most 86400, with at most "
                   "three decimals";
        case kOptCount:
            return "option --count needs a whole number of samples above 0";
        case 'o':
            return "option --output needs a file name, or - for standard output";
        case kOptSvg:
            return "option --svg needs a file name";
        case kOptFailOn:
            return "option --fail-on needs a level: info, warning, error or never";
        case kOptDuration:
            return "option --duration needs seconds above 0, or a number with s, m, h or d, "
                   "at most 366 days";
        case kOptMaxSize:
            return "option --max-size needs a number of bytes, or of K, M or G, from 64K to "
                   "1024G";
        case kOptInto:
            return "option --into needs a directory";
        case kOptSpeed:
            return "option --speed needs a number above 0, at most 10000, with at most "
                   "three decimals";
        case kOptDomain:
            return "option --domain needs an SELinux domain name: a letter, then letters, digits "
                   "or '_'";
        default:
            return "option '-" + std::string(1, static_cast<char>(option)) + "' needs a value";
    }
}

}  // namespace

// The Invocation keeps views into the argument strings, not copies, so those strings must outlive
// it. An option given twice keeps its last value. After an error the options read so far stay set,
// but the command has not been looked up yet if the error came from an option.
std::optional<std::string> ParseArguments(std::span<char *const> args, Invocation &inv) {
    std::vector<char *> argv;
    // getopt_long expects a program name at index 0 and a null pointer at the end; args is taken
    // to hold neither. The count below leaves out the null.
    argv.push_back(const_cast<char *>("chargerctl"));
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size() - 1);
    std::vector<std::string_view> positional;
    // Keeps getopt_long from printing its own messages, as errors are returned as text here.
    opterr = 0;
    optind = 1;  // Main runs once: getopt_long starts its scan here
    for (;;) {
        // getopt_long stops ("+") at each operand, which is taken here, so that
        // a negative number stays an operand.
        if (optind >= argc) break;
        // With combined short options such as "-vh", optind stays on the same argument until its
        // last letter is read, so this may be the argument of the previous round.
        std::string_view arg = argv[static_cast<size_t>(optind)];
        if (arg == "--") {
            // Everything after "--" is an operand, even if it begins with '-'. The end stops short
            // of the closing null pointer.
            positional.insert(positional.end(), argv.begin() + optind + 1, argv.end() - 1);
            break;
        }
        if (!IsOption(arg)) {
            positional.push_back(arg);
            ++optind;
            continue;
        }
        const int before = optind;
        // The ':' after "+" makes a missing value come back as ':' instead of '?', which separates
        // it from an unknown option.
        const int c = getopt_long(argc, argv.data(), "+:vho:", kLongOptions, nullptr);
        if (c == -1) {
            if (optind == before) ++optind;  // cannot happen for an option; never loop
            continue;
        }
        // optarg is null for an option without a value, and a string_view must not be built from a
        // null pointer.
        const std::string_view value = optarg != nullptr ? optarg : "";
        switch (c) {
            case 'v':
                inv.verbose = true;
                break;
            case 'h':
                inv.help = true;
                break;
            case kOptSohService:
                inv.sohService = true;
                break;
            case kOptHelpAll:
                inv.helpAll = true;
                break;
            case kOptVersion:
                inv.version = true;
                break;
            case kOptJson:
                inv.json = true;
                break;
            case kOptCsv:
                inv.csv = true;
                break;
            case kOptRoot:
                inv.root = value;
                break;
            case kOptInterval:
                inv.intervalMs = ParseInterval(value);
                if (!inv.intervalMs) return MissingValue(kOptInterval);
                break;
            case kOptCount:
                inv.count = ParseCount(value);
                if (!inv.count) return MissingValue(kOptCount);
                break;
            case 'o':
                if (value.empty()) return MissingValue('o');
                inv.output = value;
                break;
            case kOptSvg:
                // Unlike --output, "-" is refused here: the chart needs a named file.
                if (value.empty() || value == "-") return MissingValue(kOptSvg);
                inv.svg = value;
                break;
            case kOptCompact:
                inv.compact = true;
                break;
            case kOptFailOn:
                if (value != "info" && value != "warning" && value != "error" && value != "never")
                    return MissingValue(kOptFailOn);
                inv.failOn = value;
                break;
            case kOptDuration:
                inv.durationMs = ParseDuration(value);
                if (!inv.durationMs) return MissingValue(kOptDuration);
                break;
            case kOptMaxSize:
                inv.maxBytes = ParseSize(value, 64ULL << 10, 1ULL << 40);
                if (!inv.maxBytes) return MissingValue(kOptMaxSize);
                break;
            case kOptInto:
                if (value.empty()) return MissingValue(kOptInto);
                inv.into = value;
                break;
            case kOptSpeed:
                // The parser for seconds also fits a speed, since both are scaled by 1000: "2.5"
                // becomes 2500, and "10000.001" is over the limit.
                inv.speedMilli = ParseInterval(value, kMaxReplaySpeedMilli);
                if (!inv.speedMilli) return MissingValue(kOptSpeed);
                break;
            case kOptLoop:
                inv.loop = true;
                break;
            case kOptSepolicy:
                inv.sepolicy = true;
                break;
            case kOptDomain:
                if (!ValidSelinuxName(value)) return MissingValue(kOptDomain);
                inv.domain = value;
                break;
            case kOptInitRc:
                inv.initRc = true;
                break;
            case ':':
                return MissingValue(optopt);
            default: {
                // An unknown long option is the whole argument; a short one its letter.
                if (optopt != 0)
                    return "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'";
                // getopt_long has already moved past the bad argument, hence the - 1. The value is
                // cut off: "--colour=red" is reported as '--colour'.
                std::string_view bad = argv[static_cast<size_t>(optind - 1)];
                return "unknown option '" + std::string(bad.substr(0, bad.find('='))) + "'";
            }
        }
    }
    // The first operand names the command, wherever the options stand. With no operand the command
    // stays null without an error, so that --help or --version can be given alone; CheckOperands
    // is what reports it as missing.
    if (!positional.empty()) {
        inv.command = FindCommand(positional.front());
        if (inv.command == nullptr)
            return "unknown command '" + std::string(positional.front()) + "'";
        inv.operands.assign(positional.begin() + 1, positional.end());
    }
    return std::nullopt;
}

std::optional<std::string> DeviceRootOf(const Invocation &inv) {
    // A given --root wins even when its value is empty, whereas an empty environment variable
    // counts as not set.
    if (inv.root) return std::string(*inv.root);
    const char *env = std::getenv("CHARGER_DEVICE_ROOT");
    if (env != nullptr && env[0] != '\0') return std::string(env);
    return std::nullopt;
}

// Returns the first error found, so the order of the checks decides which message appears. The
// null test must stay first, because everything after it reads the command.
std::optional<std::string> CheckOperands(const Invocation &inv) {
    if (inv.command == nullptr) return "missing command";
    const Command &command = *inv.command;
    struct OptionUse {
        bool given;
        const char *name;
        unsigned needs;
    };
    // Each row pairs an option with the bit a command must have to take it. --compact shares the
    // bit of --json. Options without a row, such as --root and --verbose, are not refused here for
    // any command.
    const OptionUse uses[] = {
        {inv.json, "--json", kJsonOption},
        {inv.csv, "--csv", kCsvOption},
        {inv.intervalMs.has_value(), "--interval", kPaceOptions},
        {inv.count.has_value(), "--count", kPaceOptions},
        {inv.sohService, "--soh-service", kDeviceOptions},
        {inv.output.has_value(), "--output", kOutputOption},
        {inv.svg.has_value(), "--svg", kSvgOption},
        {inv.compact, "--compact", kJsonOption},
        {inv.failOn.has_value(), "--fail-on", kFailOnOption},
        {inv.durationMs.has_value(), "--duration", kRecordOptions},
        {inv.maxBytes.has_value(), "--max-size", kRecordOptions},
        {inv.into.has_value(), "--into", kReplayOptions},
        {inv.speedMilli.has_value(), "--speed", kReplayOptions},
        {inv.loop, "--loop", kReplayOptions},
        {inv.sepolicy, "--sepolicy", kPolicyOptions},
        {inv.domain.has_value(), "--domain", kPolicyOptions},
        {inv.initRc, "--init-rc", kPolicyOptions},
    };
    for (const OptionUse &use : uses) {
        if (use.given && (command.options & use.needs) == 0) {
            return "option " + std::string(use.name) + " applies to " + CommandsTaking(use.needs) +
                   " only";
        }
    }
    if (inv.json && inv.csv) return "options --json and --csv exclude each other";
    if (inv.compact && !inv.json) return "option --compact applies with --json only";
    if (inv.count && inv.durationMs) return "options --count and --duration exclude each other";
    if ((command.options & kReplayOptions) && !inv.into) return "option --into ROOT is missing";
    // Adds up the flags as 0 or 1, so any two of the three are an error.
    if (int(inv.json) + int(inv.sepolicy) + int(inv.initRc) > 1) {
        return "options --json, --sepolicy and --init-rc exclude each other";
    }
    if (inv.domain && !inv.sepolicy) return "option --domain needs --sepolicy";
    if (inv.sohService && !DeviceRootOf(inv)) {
        return "option --soh-service needs a device root (--root DIR or CHARGER_DEVICE_ROOT)";
    }
    if (inv.operands.size() < command.minOperands) {
        // The subtraction cannot wrap, as there are fewer operands than the minimum here. With a
        // minimum of 2, no operand gives "missing arguments" and one gives "missing argument".
        return std::string(command.minOperands - inv.operands.size() > 1 ? "missing arguments"
                                                                         : "missing argument");
    }
    if (inv.operands.size() > command.maxOperands) return "too many arguments";
    return std::nullopt;
}

int UsageError(const Invocation &inv, std::string_view message) {
    PrintError(message);
    // Without a known command there is no usage line to show, and only the general hint follows
    // the message.
    std::string hint = inv.command != nullptr ? UsageLine(*inv.command) : std::string();
    hint += "Try 'chargerctl --help' for more information.\n";
    std::fwrite(hint.data(), 1, hint.size(), stderr);
    return kExitUsage;
}

}  // namespace chargerctl
