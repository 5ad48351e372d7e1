#include "cli_help.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "battery_status.h"
#include "charger_bounded.h"
#include "charger_version.h"
#include "commands.h"
#include "device_check.h"
#include "scene_forms.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

// Each exit status and the commands it applies to: their names, "*" for
// every command, "@device" for those that read or write the device,
// "@signal" for those that a stop signal ends at once.
struct ExitRow {
    const char *status;
    const char *commands;
    const char *meaning;
};

constexpr ExitRow kExitRows[] = {
    {"0", "get set", "every read or write returned 0"},
    {"0", "dump status", "the report was printed, whatever the codes"},
    {"0", "watch", "it stopped after --count samples"},
    {"0", "check", "no finding at or above the --fail-on level"},
    {"0", "capture", "the manifest was written, whatever could not be read"},
    {"0", "record", "the session ended after --count samples or --duration"},
    {"0", "replay", "the last sample was written"},
    {"0", "compare report", "the comparison or the page was written"},
    {"0", "plot", "the chart was written"},
    {"0", "scenes nodes", "the list was printed"},
    {"1", "get set", "the library returned a non-zero code for at least one scene"},
    {"2", "*", "usage error: unknown command or option, missing or extra argument"},
    {"2", "get set watch record", "a SCENE read or written in a direction it does not have"},
    {"2", "@device", "a device root given to a device build"},
    {"3", "get set watch record",
     "a SCENE that is not in the scene table; nothing was read or written"},
    {"4", "@device", "the device root is missing, not a directory, or cannot be read"},
    {"5", "*", "the output could not be written"},
    {"5", "plot watch", "the chart's file (plot --output, watch --svg) could not be written"},
    {"5", "capture record", "a file of DIR could not be written (DIR then holds no manifest)"},
    {"5", "replay", "a file of ROOT could not be written"},
    {"6", "@device", "the state-of-health service could not be registered (--soh-service)"},
    {"7", "plot", "the input cannot be read or is not watch --csv output"},
    {"7", "watch", "--svg: the samples cannot be charted"},
    {"7", "check", "a DIR that is no finished session, or whose files are damaged"},
    {"7", "replay compare report",
     "a DIR that is no finished session or capture, or whose files are damaged (nothing was "
     "written)"},
    {"8", "capture record",
     "DIR exists and is not an empty directory, cannot be made, lies in the device root, is a "
     "symbolic link, belongs to another user, or may be written by others and has no sticky "
     "bit; nothing was read"},
    {"8", "replay", "the same for ROOT, or ROOT lies in DIR"},
    {"9", "record",
     "the session would outgrow --max-size: refused before anything was written, or ended "
     "complete at the last sample that fitted"},
    {"10", "check", "a finding at or above the --fail-on level"},
    {"11", "status", "none of the battery's files exists (one line on stderr suggests --root)"},
    {"SIGINT, SIGTERM", "@signal",
     "ended by SIGINT (Ctrl-C) or SIGTERM at once, even in a read that blocks: after its "
     "cleanup the tool resets the handler and raises the signal again, so it dies by it (a "
     "shell shows 130 or 143, and a shell loop around it stops); what was printed before is "
     "whole lines"},
    {"SIGINT, SIGTERM", "capture plot",
     "ended at once, then dies by the signal (a shell shows 130 or 143): capture leaves no "
     "capture.json, or a whole one; plot leaves the chart's file whole, the one before or the "
     "new one"},
    {"SIGINT, SIGTERM", "record replay",
     "stopped between two samples, the session complete, ROOT at the last whole sample, then "
     "dies by the signal (a shell shows 130 or 143)"},
};

bool Applies(const ExitRow &row, const Command &command) {
    const std::string_view commands = row.commands;
    if (commands == "*") return true;
    if (commands == "@device") return (command.options & kDeviceOptions) != 0;
    if (commands == "@signal") return (command.options & kEndsOnSignal) != 0;
    for (size_t at = 0; at < commands.size();) {
        size_t end = commands.find(' ', at);
        if (end == std::string_view::npos) end = commands.size();
        if (commands.substr(at, end - at) == command.name) return true;
        at = end + 1;
    }
    return false;
}

// "get, set" for the row's commands; empty for every command.
std::string CommandNames(const ExitRow &row) {
    std::string_view commands = row.commands;
    if (commands == "*") return "";
    std::vector<std::string_view> names;
    for (const Command &command : Commands()) {
        if (Applies(row, command)) names.push_back(command.name);
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// The status and its text in lines of at most 80 columns, the text in one
// column after the status and two blanks (as help2man reads a tagged
// paragraph).
std::string Wrapped(const std::string &status, const std::string &text) {
    std::string out = "  " + status + "  ";
    const size_t indent = out.size();
    size_t column = indent;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view word(text.data() + at, end - at);
        if (column + word.size() > 80 && column > indent) {
            while (!out.empty() && out.back() == ' ') out.pop_back();
            out += "\n" + std::string(indent, ' ');
            column = indent;
        }
        out += word;
        column += word.size();
        if (end < text.size()) {
            out += ' ';
            ++column;
        }
        at = end + 1;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "\n";
}

// The exit statuses of one command, or of every command (each meaning after
// the commands it applies to) when command is null.
std::string ExitStatusHelp(const Command *command) {
    std::string out = "Exit status:\n";
    for (size_t i = 0; i < std::size(kExitRows);) {
        const std::string status = kExitRows[i].status;
        std::string text;
        for (; i < std::size(kExitRows) && kExitRows[i].status == status; ++i) {
            const ExitRow &row = kExitRows[i];
            if (command != nullptr && !Applies(row, *command)) continue;
            std::string part = row.meaning;
            if (command == nullptr) {
                const std::string names = CommandNames(row);
                if (!names.empty()) part = names + ": " + part;
            }
            text += (text.empty() ? "" : "; ") + part;
        }
        if (!text.empty()) out += Wrapped(status, text);
    }
    return out;
}

// CommandHelp shows this only for commands that take device options. Nothing derives it from
// kLongOptions or the short option string in ParseArguments, so a change to one of these options
// there has to be repeated here.
constexpr std::string_view kOptionsHelp =
    "Options:\n"
    "  --root DIR     use the simulated device below DIR (sets CHARGER_DEVICE_ROOT;\n"
    "                 also --root=DIR); without it CHARGER_DEVICE_ROOT or the real\n"
    "                 device paths apply. A device build has no device root: it\n"
    "                 refuses --root and CHARGER_DEVICE_ROOT (exit status 2)\n"
    "  -v, --verbose  show the library's log lines on stderr (\"P/tag: message\"), as\n"
    "                 ANDROID_LOG_TAGS filters them\n"
    "  --soh-service  serve the state-of-health service from <root>/soh/values\n"
    "                 (\"scene=value\" lines; asked while vendor.soh_service=start)\n"
    "  -h, --help     show help; --help-all shows the help of every command\n"
    "                 (short options combine: -vh)\n"
    "  --version      show the versions of chargerctl, the library and its bounded\n"
    "                 functions\n"
    "  --             end of options\n";

// The man page's ENVIRONMENT, FILES and EXAMPLES sections, at the end of
// --help-all.
constexpr std::string_view kManSectionsHelp =
    "\nEnvironment:\n"
    "  CHARGER_DEVICE_ROOT  the device root when --root is not given: the library\n"
    "                       opens every device path below it (host builds only; a\n"
    "                       device build refuses it with exit status 2)\n"
    "  ANDROID_LOG_TAGS     filters the library's log lines that -v shows, as for any\n"
    "                       program using the library: \"*:s\" silences them, \"*:e\"\n"
    "                       keeps errors only\n"
    "  LC_ALL, LC_CTYPE, LANG\n"
    "                       a character set other than UTF-8 gets units in ASCII\n"
    "                       (deg C, uV)\n"
    "\nFiles:\n"
    "  /sys/class/power_supply/battery/\n"
    "                       the battery's files that status and check read;\n"
    "                       'chargerctl nodes' lists every file the library opens\n"
    "  ROOT/properties      the system properties of a device root (key=value lines)\n"
    "  ROOT/oeminfo/ID      the OEM-information records 12 and 164 of a device root\n"
    "  ROOT/soh/values      the answers of --soh-service (scene=value lines)\n"
    "  DIR/capture.json     the manifest of 'chargerctl capture DIR', written last\n"
    "  DIR/session.json     the manifest of 'chargerctl record DIR', written last;\n"
    "                       DIR/nodes.log and DIR/scenes.csv hold its samples\n"
    "  PREFIX/share/charger_interface/sim/phone, PREFIX/share/charger_interface/sim/fold\n"
    "                       the simulated phones, one and two batteries\n"
    "  PREFIX/share/charger_interface/schemas/\n"
    "                       the JSON Schemas of every --json output, of capture.json\n"
    "                       and of session.json\n"
    "\nExamples:\n"
    "  $ chargerctl --root /tmp/phone status\n"
    "  $ chargerctl --root ./capture check --json --fail-on warning\n"
    "  $ chargerctl record /tmp/session --duration 1h && chargerctl check /tmp/session\n"
    "  $ chargerctl --root /tmp/phone watch capacity ibat --interval 60 --count 1440 --csv > "
    "run.csv\n"
    "  $ chargerctl plot run.csv -o run.svg\n"
    "  $ adb shell chargerctl capture /data/local/tmp/capture\n"
    "  $ while :; do chargerctl --root /tmp/phone watch capacity; done   # one Ctrl-C ends it\n";

// Used by AllHelp alone. It begins with its own newline, which gives the blank line after the
// general help it is appended to.
constexpr std::string_view kSohServiceHelp =
    "\nThe state-of-health service:\n"
    "  With --soh-service, before the command runs, chargerctl registers in its own process\n"
    "  a state-of-health service under \"soh.service\" that answers from the device root's\n"
    "  file soh/values and records every write in it. The file holds \"scene=value\" lines:\n"
    "  the key is the text before the first '=', compared exactly, the value the rest of\n"
    "  the line; blank lines, '#' lines and lines without '=' are no entries, and the first\n"
    "  line of a key wins. A read of a scene without an entry gets an empty answer (the\n"
    "  library then uses its defaults). A write sets the key's line, keeps every other\n"
    "  line and replaces the file atomically; a scene that is empty or holds '=', a newline\n"
    "  or a zero byte, or a value that holds a newline or a zero byte, is refused and\n"
    "  nothing is written. The library asks the service only while the property\n"
    "  vendor.soh_service is \"start\"; otherwise its defaults answer reads and its writes\n"
    "  fail.\n";

std::string CommandDetails(const Command &command) {
    std::string details(command.details);
    constexpr std::string_view kFields = "%STATUS_FIELDS%";
    if (size_t at = details.find(kFields); at != std::string::npos) {
        details.replace(at, kFields.size(), StatusFieldsHelp());
    }
    constexpr std::string_view kRules = "%CHECK_RULES%";
    if (size_t at = details.find(kRules); at != std::string::npos) {
        details.replace(at, kRules.size(), CheckRulesHelp());
    }
    return details;
}

}  // namespace

std::string UsageLine(const Command &command) {
    std::string line = "Usage: chargerctl ";
    // A command that shares no bit with kDeviceOptions gets no device options in its usage. One
    // named "get" that has them, with operands "SCENE", gives "Usage: chargerctl [--root DIR] [-v]
    // [--soh-service] get SCENE"; empty operands leave no trailing space.
    if (command.options & kDeviceOptions) line += "[--root DIR] [-v] [--soh-service] ";
    line += command.name;
    if (!command.operands.empty()) line += " " + std::string(command.operands);
    return line + "\n";
}

namespace {

// The general help up to its exit statuses.
std::string GeneralHead() {
    std::string text =
        "Usage: chargerctl [--root DIR] [-v] [--soh-service] COMMAND [ARGUMENTS]\n"
        "  or:  chargerctl --version\n"
        "\n"
        "Reads and changes battery and charger state through lib_charger_interface.\n"
        "\n"
        "Commands:\n";
    for (const Command &command : Commands()) {
        // The operands up to the first optional one.
        std::string synopsis(command.name);
        std::string_view operands = command.operands.substr(0, command.operands.find(" ["));
        if (!operands.empty() && operands.front() != '[') synopsis += " " + std::string(operands);
        text += "  " + Padded(synopsis, 16) + "  " + std::string(command.summary) + "\n";
    }
    text += "\n" + std::string(kOptionsHelp) +
            "\nSCENE is a scene name spelt exactly as 'chargerctl scenes' lists it.\n"
            "'chargerctl COMMAND --help' describes one command.\n\n" +
            ResultCodesHelp();
    return text;
}

}  // namespace

std::string GeneralHelp() { return GeneralHead() + "\n" + ExitStatusHelp(nullptr); }

std::string CommandHelp(const Command &command) {
    std::string text = UsageLine(command) + "\n" + CommandDetails(command);
    if (command.options & kDeviceOptions) {
        text += "\n" + std::string(kOptionsHelp) + "\n" + ResultCodesHelp();
    }
    return text + "\n" + ExitStatusHelp(&command);
}

// The general help and every command's, then the exit statuses and the
// environment, files and examples: the text the man page is made of, in the
// order of its sections.
std::string AllHelp() {
    std::string text = GeneralHead() + std::string(kSohServiceHelp);
    for (const Command &command : Commands()) {
        text += "\nCommand " + std::string(command.name) + ":\n  " + UsageLine(command) + "\n" +
                CommandDetails(command);
    }
    return text + "\n" + ExitStatusHelp(nullptr) + std::string(kManSectionsHelp);
}

std::string VersionText() {
    unsigned short number = 0;
    const char *bounded = GetKvSecureCVersion(&number);
    // Room for "0x", four digits and the terminating zero, 7 bytes in all: a 16-bit number needs
    // no more than four hex digits. 255 becomes "0x00FF".
    char hex[8];
    std::snprintf(hex, sizeof(hex), "0x%04X", static_cast<unsigned>(number));
    // CHARGER_VERSION has to be a string literal, as the compiler joins it to its neighbours. A
    // null name is replaced by an empty text because std::string cannot be built from a null
    // pointer.
    return "chargerctl " CHARGER_VERSION
           "\n"
           "lib_charger_interface " CHARGER_VERSION
           "\n"
           "bounded functions: " +
           std::string(bounded != nullptr ? bounded : "") + " (version " + hex + ")\n";
}

}  // namespace chargerctl
