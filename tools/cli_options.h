// chargerctl's command line: its exit statuses, what a command takes, and
// the arguments parsed and checked against the command they name.
#pragma once

#include <stddef.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chargerctl {

// What each means: the "Exit status" help (cli_help.cpp).
enum ExitStatus : int {
    kExitOk = 0,
    kExitLibraryCode = 1,
    kExitUsage = 2,
    kExitUnknownScene = 3,
    kExitBadRoot = 4,
    kExitOutput = 5,
    kExitSohService = 6,
    kExitChart = 7,
    kExitCaptureDir = 8,
    kExitSessionSize = 9,
    kExitFindings = 10,
    kExitNoBattery = 11,
};

struct Invocation;

// The options that only some commands take.
enum CommandOption : unsigned {
    kJsonOption = 1u << 0,
    kCsvOption = 1u << 1,
    kPaceOptions = 1u << 2,    // --interval and --count
    kDeviceOptions = 1u << 3,  // --root, -v, --soh-service: the command reads or writes
    kEndsOnSignal = 1u << 4,   // only reads: SIGINT and SIGTERM end it at once
    kOutputOption = 1u << 5,   // -o, --output
    kSvgOption = 1u << 6,
    kRecordOptions = 1u << 7,  // --duration, --max-size
    kReplayOptions = 1u << 8,  // --into, --speed, --loop
    kPolicyOptions = 1u << 9,  // --sepolicy, --domain, --init-rc
    kFailOnOption = 1u << 10,  // check --fail-on
};

struct Command {
    std::string_view name;
    std::string_view operands;  // as in the usage line
    std::string_view summary;
    std::string_view details;
    size_t minOperands;
    size_t maxOperands;
    unsigned options;  // CommandOption bits
    int (*run)(const Invocation &);
};

// watch --interval: from 1 ms to one day, 1 s when not given.
constexpr long long kDefaultIntervalMs = 1000;
constexpr long long kMaxIntervalMs = 86400LL * 1000;
// replay --speed, times 1000: at most 10000.
constexpr long long kMaxReplaySpeedMilli = 10000LL * 1000;
// watch --count: at most this many samples.
constexpr unsigned long long kMaxCount = 1000000000000ULL;

struct Invocation {
    const Command *command = nullptr;
    std::vector<std::string_view> operands;
    std::optional<std::string_view> root;
    bool verbose = false;
    bool sohService = false;
    bool help = false;
    bool helpAll = false;
    bool version = false;
    bool json = false;
    bool compact = false;  // --compact: each JSON document on one line
    bool csv = false;
    std::optional<long long> intervalMs;
    std::optional<unsigned long long> count;
    std::optional<std::string_view> output;      // plot -o: "-" is standard output
    std::optional<std::string_view> svg;         // watch --svg
    std::optional<long long> durationMs;         // record --duration
    std::optional<unsigned long long> maxBytes;  // record --max-size
    std::optional<std::string_view> into;        // replay --into
    std::optional<long long> speedMilli;         // replay --speed, times 1000
    bool loop = false;                           // replay --loop
    bool sepolicy = false;                       // nodes --sepolicy
    std::optional<std::string_view> domain;      // nodes --sepolicy --domain
    bool initRc = false;                         // nodes --init-rc
    std::optional<std::string_view> failOn;      // check --fail-on
};

// Options (getopt_long: short ones combine, long ones take "--name VALUE" or
// "--name=VALUE") anywhere among the operands; an operand may be a negative
// number; "--" ends the options. Returns the usage error, if any.
std::optional<std::string> ParseArguments(std::span<char *const> args, Invocation &inv);

// The options and operands against what the command takes; the usage error, if any.
std::optional<std::string> CheckOperands(const Invocation &inv);

// The device root the command uses: --root, else a non-empty CHARGER_DEVICE_ROOT;
// none means the real device paths.
std::optional<std::string> DeviceRootOf(const Invocation &inv);

// The message, the command's usage line and the hint on stderr; kExitUsage.
int UsageError(const Invocation &inv, std::string_view message);

}  // namespace chargerctl
