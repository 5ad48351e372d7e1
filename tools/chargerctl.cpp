/*
 * chargerctl(1)
 *
 * NAME
 *     chargerctl - read and change battery and charger state through lib_charger_interface
 *
 * SYNOPSIS
 *     chargerctl [--root DIR] [-v] [--soh-service] get SCENE...
 *     chargerctl [--root DIR] [-v] [--soh-service] set SCENE VALUE
 *     chargerctl [--root DIR] [-v] [--soh-service] dump [--json]
 *     chargerctl scenes
 *     chargerctl [COMMAND] --help
 *
 * DESCRIPTION
 *     A client of the library's exported entry points only: reads go through
 *     KvCommGetPowerState, writes through KvCommSetPowerState. SCENE is a scene name
 *     spelt exactly as 'chargerctl scenes' lists it. Every SCENE is checked against the
 *     scene table before the library is called, so bad input reads and writes nothing.
 *     With --soh-service the tool also hosts, in its own process, the state-of-health
 *     service that the library asks over binder (tools/soh_service.h).
 *
 *     get     Prints one line per SCENE, in the order given: "SCENE: VALUE", where VALUE is
 *             the result text (at most 1024 bytes) without the node's trailing newline; a
 *             value of several lines prints as it is. When the library returns a non-zero
 *             code the line is "SCENE: error CODE (MEANING)". A scene without a read route
 *             gives an empty value.
 *     set     Applies VALUE to SCENE and prints "SCENE: ok" or "SCENE: error CODE (MEANING)".
 *     dump    Reads every scene that has a read route, in table order, and prints a table
 *             of SCENE, ID, RESULT and VALUE. A scene that the library reads as another one
 *             is listed as "SCENE (as OTHER)". Each value is one line: a backslash, control
 *             bytes and bytes that are not valid UTF-8 are escaped (\\, \n, \r, \t, \xHH).
 *             With --json it prints an array of objects {"scene", "id", "readsAs" (only for
 *             such scenes), "result", "value"}, the value without its trailing newline. The
 *             JSON is ASCII: control characters, quotes and backslashes are escaped, every
 *             other non-ASCII character is written \uXXXX, and a byte that is not part of
 *             valid UTF-8 stands for the character U+00XX (its Latin-1 reading), so it
 *             appears as \u00XX.
 *     scenes  Lists the scene table in stored order: position, id, name, read route (for a
 *             scene read as another one, "as OTHER (ID)") and write family.
 *
 * OPTIONS
 *     --root DIR, --root=DIR
 *             Use the simulated device below DIR: sets CHARGER_DEVICE_ROOT before the first
 *             call. Without it CHARGER_DEVICE_ROOT from the environment applies, or the real
 *             device paths when that is unset or empty.
 *     -v, --verbose
 *             Show the library's log lines on stderr ("P/tag: message"). Without it they
 *             are silenced.
 *     --soh-service
 *             Before the command runs, register in this process a state-of-health service
 *             under "soh.service" that answers from the device root's file soh/values and
 *             records every write in it. The file holds "scene=value" lines: the key is the
 *             text before the first '=', compared exactly and case-sensitively, the value
 *             the rest of the line; blank lines, '#' lines and lines without '=' are no
 *             entries, and the first line of a key wins. A read of a scene without an entry
 *             gets an empty answer (the library then uses its defaults). A write sets the
 *             key's line, keeps every other line, and replaces the file atomically; a scene
 *             that is empty or holds '=', a newline or a zero byte, or a value that holds a
 *             newline or a zero byte, is refused and nothing is written. The library asks
 *             the service only while the property vendor.soh_service is "start"; otherwise
 *             its defaults answer reads and its writes fail. Needs a device root.
 *     --json  (dump only) Print JSON instead of a table.
 *     -h, --help
 *             Print help (for COMMAND, when one is named) and exit 0.
 *     --      End of options. Any other argument that begins with '-' and is not a negative
 *             number is an option.
 *
 * EXIT STATUS
 *     0   every read or write returned 0; dump: the table was printed, whatever the codes
 *     1   the library returned a non-zero code for at least one scene
 *     2   usage error: unknown command or option, missing or extra argument
 *     3   a SCENE that is not in the scene table; nothing was read or written
 *     4   the device root is missing, not a directory, or cannot be read; nothing was
 *         read or written
 *     5   the output could not be written
 *     6   the state-of-health service could not be registered; nothing was read or written
 */
#include <android/log.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charger_interface.h"
#include "core/scene_table.h"
#include "soh_service.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

namespace fs = std::filesystem;

enum ExitStatus : int {
    kExitOk = 0,
    kExitLibraryCode = 1,
    kExitUsage = 2,
    kExitUnknownScene = 3,
    kExitBadRoot = 4,
    kExitOutput = 5,
    kExitSohService = 6,
};

constexpr std::string_view kExitStatusHelp =
    "Exit status:\n"
    "  0  every read or write returned 0; dump: the table was printed, whatever the codes\n"
    "  1  the library returned a non-zero code for at least one scene\n"
    "  2  usage error: unknown command or option, missing or extra argument\n"
    "  3  a SCENE that is not in the scene table; nothing was read or written\n"
    "  4  the device root is missing, not a directory, or cannot be read\n"
    "  5  the output could not be written\n"
    "  6  the state-of-health service could not be registered\n";

constexpr std::string_view kOptionsHelp =
    "Options:\n"
    "  --root DIR     use the simulated device below DIR (sets CHARGER_DEVICE_ROOT);\n"
    "                 without it CHARGER_DEVICE_ROOT or the real device paths apply\n"
    "  -v, --verbose  show the library's log lines on stderr\n"
    "  --soh-service  serve the state-of-health service from <root>/soh/values\n"
    "                 (\"scene=value\" lines; asked while vendor.soh_service=start)\n"
    "  -h, --help     show help\n"
    "  --             end of options\n";

// ---------------------------------------------------------------- result codes

struct ResultMeaning {
    int code;
    const char *meaning;
};

constexpr ResultMeaning kResultMeanings[] = {
    {0, "success"},
    {1, "a node failed to open, or an operation or a read case failed"},
    {2, "a missing argument, or a failed read system call"},
    {3, "an unknown scene, a bad value, or a failed write system call"},
    {-1, "a failed OEM-information access"},
};

const char *MeaningOf(int code) {
    for (const ResultMeaning &r : kResultMeanings) {
        if (r.code == code) return r.meaning;
    }
    return "unknown result code";
}

std::string ResultCodesHelp() {
    std::string text = "Result codes of the library:\n";
    for (const ResultMeaning &r : kResultMeanings) {
        char line[128];
        std::snprintf(line, sizeof(line), "  %2d  %s\n", r.code, r.meaning);
        text += line;
    }
    return text;
}

std::string ErrorText(int code) {
    return "error " + std::to_string(code) + " (" + MeaningOf(code) + ")";
}

// ---------------------------------------------------------------- the scene table

std::string_view NameOf(const KvSceneRecord &scene) {
    return {scene.name, strnlen(scene.name, KV_SCENE_NAME_SIZE)};
}

const KvSceneRoute &RouteOf(const KvSceneRecord &scene) { return kKvSceneRoutes[scene.id]; }

// The scene whose value a read of this scene returns, when it is another one.
const KvSceneRecord *ReadsAs(const KvSceneRecord &scene) {
    const KvSceneRoute &route = RouteOf(scene);
    return route.read == KvReadRoute::kAlias ? kv::SceneById(route.readAs) : nullptr;
}

const char *ReadRouteName(KvReadRoute route) {
    switch (route) {
        case KvReadRoute::kNone:
            return "none";
        case KvReadRoute::kDirect:
            return "node";
        case KvReadRoute::kChargerStatus:
            return "charger-status";
        case KvReadRoute::kBatteryIdentity:
            return "battery-identity";
        case KvReadRoute::kTestResult:
            return "test-result";
        case KvReadRoute::kStateOfHealth:
            return "soh-service";
        case KvReadRoute::kAlias:
            return "as";
    }
    return "?";
}

const char *WriteFamilyName(KvWriteFamily family) {
    switch (family) {
        case KvWriteFamily::kNoHandler:
            return "none";
        case KvWriteFamily::kInteger:
            return "integer";
        case KvWriteFamily::kText:
            return "text";
    }
    return "?";
}

std::string ReadRouteText(const KvSceneRecord &scene) {
    if (const KvSceneRecord *other = ReadsAs(scene)) {
        return "as " + std::string(NameOf(*other)) + " (" + std::to_string(other->id) + ")";
    }
    return ReadRouteName(RouteOf(scene).read);
}

// ---------------------------------------------------------------- output

void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void PrintError(std::string_view message) {
    std::string line = "chargerctl: " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string Padded(std::string_view text, size_t width) {
    std::string out(text);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

std::string RightAligned(std::string_view text, size_t width) {
    std::string out;
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += text;
    return out;
}

// ---------------------------------------------------------------- the library's log

void SilentLogger(const __android_log_message * /*message*/) {}

void StderrLogger(const __android_log_message *m) {
    static constexpr char kLetters[] = "??VDIWEFS";
    char letter =
        (m->priority >= 0 && m->priority <= ANDROID_LOG_SILENT) ? kLetters[m->priority] : '?';
    std::string_view text = WithoutTrailingNewline(m->message ? m->message : "");
    std::fprintf(stderr, "%c/%s: %.*s\n", letter, m->tag ? m->tag : "",
                 static_cast<int>(text.size()), text.data());
}

// ---------------------------------------------------------------- library calls

struct Reading {
    int code;
    std::string text;  // the result buffer as text of at most CHARGER_RESULT_SIZE bytes
};

Reading ReadScene(const KvSceneRecord &scene) {
    char result[CHARGER_RESULT_BUFFER_SIZE] = {};  // the extra byte stays zero
    int code = KvCommGetPowerState(scene.name, result);
    return {code, std::string(result, strnlen(result, CHARGER_RESULT_SIZE))};
}

// ---------------------------------------------------------------- commands

struct Invocation;

struct Command {
    std::string_view name;
    std::string_view operands;  // as in the usage line
    std::string_view summary;
    std::string_view details;
    size_t minOperands;
    size_t maxOperands;
    bool acceptsJson;
    bool usesDevice;
    int (*run)(const Invocation &);
};

struct Invocation {
    const Command *command = nullptr;
    std::vector<std::string_view> operands;
    std::optional<std::string_view> root;
    bool verbose = false;
    bool sohService = false;
    bool help = false;
    bool json = false;
};

// Every name must be in the table; the first unknown one is reported.
int ResolveScenes(std::span<const std::string_view> names,
                  std::vector<const KvSceneRecord *> &out) {
    for (std::string_view name : names) {
        // Exact, case-sensitive: the rule of the write entry point, and the tool's rule for both.
        const KvSceneRecord *scene = kv::SceneByName(name);
        if (scene == nullptr) {
            PrintError("unknown scene '" + std::string(name) + "' (see 'chargerctl scenes')");
            return kExitUnknownScene;
        }
        out.push_back(scene);
    }
    return kExitOk;
}

int RunGet(const Invocation &inv) {
    std::vector<const KvSceneRecord *> scenes;
    if (int rc = ResolveScenes(inv.operands, scenes); rc != kExitOk) return rc;
    int status = kExitOk;
    for (const KvSceneRecord *scene : scenes) {
        Reading reading = ReadScene(*scene);
        std::string line(NameOf(*scene));
        line += ": ";
        if (reading.code == 0) {
            line += WithoutTrailingNewline(reading.text);
        } else {
            line += ErrorText(reading.code);
            status = kExitLibraryCode;
        }
        Print(line + "\n");
    }
    return status;
}

int RunSet(const Invocation &inv) {
    std::vector<const KvSceneRecord *> scenes;
    if (int rc = ResolveScenes(std::span(inv.operands).first(1), scenes); rc != kExitOk) return rc;
    const KvSceneRecord &scene = *scenes.front();
    std::string value(inv.operands[1]);
    int code = KvCommSetPowerState(scene.name, value.c_str());
    Print(std::string(NameOf(scene)) + ": " + (code == 0 ? std::string("ok") : ErrorText(code)) +
          "\n");
    return code == 0 ? kExitOk : kExitLibraryCode;
}

struct DumpRow {
    const KvSceneRecord *scene;
    const KvSceneRecord *readsAs;  // null unless the scene reads as another one
    Reading reading;
};

std::vector<DumpRow> ReadRoutedScenes() {
    std::vector<DumpRow> rows;
    for (const KvSceneRecord &scene : kKvSceneTable) {
        if (RouteOf(scene).read == KvReadRoute::kNone) continue;
        rows.push_back({&scene, ReadsAs(scene), ReadScene(scene)});
    }
    return rows;
}

std::string SceneLabel(const DumpRow &row) {
    std::string label(NameOf(*row.scene));
    if (row.readsAs != nullptr) label += " (as " + std::string(NameOf(*row.readsAs)) + ")";
    return label;
}

std::string DumpTable(const std::vector<DumpRow> &rows) {
    size_t width = std::string_view("SCENE").size();
    for (const DumpRow &row : rows) width = std::max(width, SceneLabel(row).size());
    std::string out = Padded("SCENE", width) + "   ID  RESULT  VALUE\n";
    for (const DumpRow &row : rows) {
        out += Padded(SceneLabel(row), width) + "  " +
               RightAligned(std::to_string(row.scene->id), 3) + "  " +
               RightAligned(std::to_string(row.reading.code), 6) + "  " +
               TableCell(WithoutTrailingNewline(row.reading.text)) + "\n";
    }
    return out;
}

// Two-space indentation, members in a fixed order.
std::string DumpJson(const std::vector<DumpRow> &rows) {
    if (rows.empty()) return "[]\n";
    std::string out = "[";
    for (const DumpRow &row : rows) {
        out += &row == &rows.front() ? "\n  {\n" : ",\n  {\n";
        out += "    \"scene\": " + JsonString(NameOf(*row.scene)) + ",\n";
        out += "    \"id\": " + std::to_string(row.scene->id) + ",\n";
        if (row.readsAs != nullptr) {
            out += "    \"readsAs\": " + JsonString(NameOf(*row.readsAs)) + ",\n";
        }
        out += "    \"result\": " + std::to_string(row.reading.code) + ",\n";
        out += "    \"value\": " + JsonString(WithoutTrailingNewline(row.reading.text)) + "\n  }";
    }
    return out + "\n]\n";
}

int RunDump(const Invocation &inv) {
    std::vector<DumpRow> rows = ReadRoutedScenes();
    Print(inv.json ? DumpJson(rows) : DumpTable(rows));
    return kExitOk;
}

int RunScenes(const Invocation & /*inv*/) {
    size_t width = std::string_view("SCENE").size();
    for (const KvSceneRecord &scene : kKvSceneTable) width = std::max(width, NameOf(scene).size());
    size_t readWidth = std::string_view("READ").size();
    for (const KvSceneRecord &scene : kKvSceneTable) {
        readWidth = std::max(readWidth, ReadRouteText(scene).size());
    }
    std::string out =
        "POS   ID  " + Padded("SCENE", width) + "  " + Padded("READ", readWidth) + "  WRITE\n";
    for (size_t pos = 0; pos < KV_SCENE_COUNT; ++pos) {
        const KvSceneRecord &scene = kKvSceneTable[pos];
        out += RightAligned(std::to_string(pos), 3) + "  " +
               RightAligned(std::to_string(scene.id), 3) + "  " + Padded(NameOf(scene), width) +
               "  " + Padded(ReadRouteText(scene), readWidth) + "  " +
               WriteFamilyName(RouteOf(scene).write) + "\n";
    }
    Print(out);
    return kExitOk;
}

constexpr Command kCommands[] = {
    {"get", "SCENE...", "print the value of each SCENE",
     "Reads each SCENE with KvCommGetPowerState and prints one line per scene, in the\n"
     "order given: \"SCENE: VALUE\", the value text without the node's trailing newline,\n"
     "or \"SCENE: error CODE (MEANING)\" when the library returns a non-zero code. A scene\n"
     "without a read route gives an empty value. Every SCENE is checked before the first\n"
     "read. Exit status 0 only when every read returned 0.\n",
     1, SIZE_MAX, false, true, RunGet},
    {"set", "SCENE VALUE", "apply VALUE to SCENE",
     "Calls KvCommSetPowerState with SCENE and VALUE and prints \"SCENE: ok\" or\n"
     "\"SCENE: error CODE (MEANING)\". An unknown SCENE is refused before anything is\n"
     "written. Exit status 0 only when the write returned 0. A VALUE that begins with\n"
     "'-' and is not a negative number follows \"--\".\n",
     2, 2, false, true, RunSet},
    {"dump", "[--json]", "read every scene that has a read route",
     "Reads every scene that has a read route, in table order, and prints a table of\n"
     "SCENE, ID, RESULT and VALUE; a scene read as another one shows as \"SCENE (as OTHER)\".\n"
     "Values are one line each: \\\\, \\n, \\r, \\t and \\xHH stand for a backslash, control\n"
     "bytes and bytes that are not valid UTF-8. Exit status 0 once the table is printed.\n"
     "\n"
     "  --json  print an array of {\"scene\", \"id\", \"readsAs\" (only for a scene read as\n"
     "          another), \"result\", \"value\"} instead. The JSON is ASCII; a byte that is\n"
     "          not part of valid UTF-8 stands for U+00XX and appears as \\u00XX.\n",
     0, 0, true, true, RunDump},
    {"scenes", "", "list the scene table with read routes and write families",
     "Lists the scene table in stored order: position, id, name, read route (\"as OTHER\n"
     "(ID)\" for a scene read as another one) and write family.\n",
     0, 0, false, false, RunScenes},
};

const Command *FindCommand(std::string_view name) {
    for (const Command &command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

std::string UsageLine(const Command &command) {
    std::string line = "Usage: chargerctl ";
    if (command.usesDevice) line += "[--root DIR] [-v] [--soh-service] ";
    line += command.name;
    if (!command.operands.empty()) line += " " + std::string(command.operands);
    return line + "\n";
}

std::string GeneralHelp() {
    std::string text =
        "Usage: chargerctl [--root DIR] [-v] [--soh-service] COMMAND [ARGUMENTS]\n"
        "\n"
        "Reads and changes battery and charger state through lib_charger_interface.\n"
        "\n"
        "Commands:\n";
    for (const Command &command : kCommands) {
        std::string synopsis(command.name);
        if (!command.operands.empty()) synopsis += " " + std::string(command.operands);
        text += "  " + Padded(synopsis, 16) + "  " + std::string(command.summary) + "\n";
    }
    text += "\n" + std::string(kOptionsHelp) +
            "\nSCENE is a scene name spelt exactly as 'chargerctl scenes' lists it.\n"
            "'chargerctl COMMAND --help' describes one command.\n\n" +
            ResultCodesHelp() + "\n" + std::string(kExitStatusHelp);
    return text;
}

std::string CommandHelp(const Command &command) {
    std::string text = UsageLine(command) + "\n" + std::string(command.details);
    if (command.usesDevice) text += "\n" + std::string(kOptionsHelp) + "\n" + ResultCodesHelp();
    return text + "\n" + std::string(kExitStatusHelp);
}

// ---------------------------------------------------------------- command line

// An argument that begins with '-' is an option, unless it is "-" or a negative number.
bool IsOption(std::string_view arg) {
    return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

// Returns the usage error, if any.
std::optional<std::string> ParseArguments(std::span<char *const> args, Invocation &inv) {
    std::vector<std::string_view> positional;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (optionsEnded || !IsOption(arg)) {
            positional.push_back(arg);
        } else if (arg == "-v" || arg == "--verbose") {
            inv.verbose = true;
        } else if (arg == "--soh-service") {
            inv.sohService = true;
        } else if (arg == "-h" || arg == "--help") {
            inv.help = true;
        } else if (arg == "--json") {
            inv.json = true;
        } else if (arg == "--root") {
            if (i + 1 == args.size()) return "option --root needs a directory";
            inv.root = std::string_view(args[++i]);
        } else if (arg.starts_with("--root=")) {
            inv.root = arg.substr(std::string_view("--root=").size());
        } else {
            return "unknown option '" + std::string(arg) + "'";
        }
    }
    if (!positional.empty()) {
        inv.command = FindCommand(positional.front());
        if (inv.command == nullptr)
            return "unknown command '" + std::string(positional.front()) + "'";
        inv.operands.assign(positional.begin() + 1, positional.end());
    }
    return std::nullopt;
}

// The device root the command uses: --root, else a non-empty CHARGER_DEVICE_ROOT;
// none means the real device paths.
std::optional<std::string> DeviceRootOf(const Invocation &inv) {
    if (inv.root) return std::string(*inv.root);
    const char *env = std::getenv("CHARGER_DEVICE_ROOT");
    if (env != nullptr && env[0] != '\0') return std::string(env);
    return std::nullopt;
}

std::optional<std::string> CheckOperands(const Invocation &inv) {
    if (inv.command == nullptr) return "missing command";
    const Command &command = *inv.command;
    if (inv.json && !command.acceptsJson) return "option --json applies to dump only";
    if (inv.sohService && !command.usesDevice) {
        return "option --soh-service applies to get, set and dump only";
    }
    if (inv.sohService && !DeviceRootOf(inv)) {
        return "option --soh-service needs a device root (--root DIR or CHARGER_DEVICE_ROOT)";
    }
    if (inv.operands.size() < command.minOperands) {
        return std::string(command.minOperands - inv.operands.size() > 1 ? "missing arguments"
                                                                         : "missing argument");
    }
    if (inv.operands.size() > command.maxOperands) return "too many arguments";
    return std::nullopt;
}

int UsageError(const Invocation &inv, std::string_view message) {
    PrintError(message);
    std::string hint = inv.command != nullptr ? UsageLine(*inv.command) : std::string();
    hint += "Try 'chargerctl --help' for more information.\n";
    std::fwrite(hint.data(), 1, hint.size(), stderr);
    return kExitUsage;
}

// Points the library at the device root, after checking that it can be used;
// absoluteRoot receives its absolute path.
int PrepareDeviceRoot(const std::string &root, std::string &absoluteRoot) {
    std::error_code ec;
    fs::file_type type = fs::status(root, ec).type();
    const char *problem = nullptr;
    if (type == fs::file_type::not_found) {
        problem = "does not exist";
    } else if (type == fs::file_type::none || type == fs::file_type::unknown) {
        problem = "cannot be read";
    } else if (type != fs::file_type::directory) {
        problem = "is not a directory";
    } else if (access(root.c_str(), R_OK | X_OK) != 0) {
        problem = "cannot be read";
    }
    if (problem != nullptr) {
        PrintError("device root '" + root + "' " + problem);
        return kExitBadRoot;
    }
    fs::path absolute = fs::absolute(root, ec);
    absoluteRoot = ec ? root : absolute.string();
    if (setenv("CHARGER_DEVICE_ROOT", absoluteRoot.c_str(), 1) != 0) {
        PrintError("cannot set CHARGER_DEVICE_ROOT");
        return kExitBadRoot;
    }
    return kExitOk;
}

int Main(std::span<char *const> args) {
    Invocation inv;
    if (std::optional<std::string> error = ParseArguments(args, inv))
        return UsageError(inv, *error);
    if (inv.help) {
        Print(inv.command != nullptr ? CommandHelp(*inv.command) : GeneralHelp());
        return kExitOk;
    }
    if (std::optional<std::string> error = CheckOperands(inv)) return UsageError(inv, *error);
    __android_log_set_logger(inv.verbose ? StderrLogger : SilentLogger);
    std::optional<std::string> root = inv.command->usesDevice ? DeviceRootOf(inv) : std::nullopt;
    std::string absoluteRoot;
    if (root) {
        if (int rc = PrepareDeviceRoot(*root, absoluteRoot); rc != kExitOk) return rc;
    }
    if (inv.sohService) {
        std::string values = absoluteRoot + "/" + kSohValuesFile;
        if (android::status_t status = RegisterSohFileService(values); status != android::OK) {
            PrintError("cannot register " + std::string(kSohServiceName) + ": status " +
                       std::to_string(status));
            return kExitSohService;
        }
    }
    return inv.command->run(inv);
}

}  // namespace
}  // namespace chargerctl

int main(int argc, char **argv) {
    int status = chargerctl::Main(std::span<char *const>(argv + 1, argc > 0 ? argc - 1 : 0));
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("chargerctl: cannot write the output\n", stderr);
        return chargerctl::kExitOutput;
    }
    return status;
}
