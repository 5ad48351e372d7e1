#include "cli_help.h"

#include <cstdio>

#include "battery_status.h"
#include "charger_bounded.h"
#include "charger_version.h"
#include "commands.h"
#include "device_check.h"
#include "scene_forms.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

constexpr std::string_view kExitStatusHelp =
    "Exit status:\n"
    "  0  every read or write returned 0; dump, status: the report was printed, whatever\n"
    "     the codes; watch: it stopped after --count samples; plot: the chart was written;\n"
    "     capture: the manifest was written, whatever could not be read\n"
    "  1  the library returned a non-zero code for at least one scene\n"
    "  2  usage error: unknown command or option, missing or extra argument, a SCENE\n"
    "     read or written in a direction it does not have, or a device root given to a\n"
    "     device build\n"
    "  3  a SCENE that is not in the scene table; nothing was read or written\n"
    "  4  the device root is missing, not a directory, or cannot be read\n"
    "  5  the output could not be written (the chart's file of plot --output or watch\n"
    "     --svg too)\n"
    "  6  the state-of-health service could not be registered\n"
    "  7  plot: the input cannot be read or is not watch --csv output; watch --svg:\n"
    "     the samples cannot be charted\n"
    "  8  capture: DIR exists and is not an empty directory, cannot be made, or lies in\n"
    "     the device root; nothing was read (a file of DIR that cannot be written is\n"
    "     status 5, and DIR then holds no capture.json)\n"
    "  SIGINT, SIGTERM  get, dump, status and watch: ended by SIGINT (Ctrl-C) or SIGTERM\n"
    "     at once, even in a read that blocks: after its cleanup the tool resets the\n"
    "     handler and raises the signal again, so it dies by it (a shell shows 130 or\n"
    "     143, and a shell loop around it stops); what was printed before is whole lines\n";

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
    if (command.options & kDeviceOptions) line += "[--root DIR] [-v] [--soh-service] ";
    line += command.name;
    if (!command.operands.empty()) line += " " + std::string(command.operands);
    return line + "\n";
}

std::string GeneralHelp() {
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
            ResultCodesHelp() + "\n" + std::string(kExitStatusHelp);
    return text;
}

std::string CommandHelp(const Command &command) {
    std::string text = UsageLine(command) + "\n" + CommandDetails(command);
    if (command.options & kDeviceOptions) {
        text += "\n" + std::string(kOptionsHelp) + "\n" + ResultCodesHelp();
    }
    return text + "\n" + std::string(kExitStatusHelp);
}

// The general help and every command's: the text the man page is made of.
std::string AllHelp() {
    std::string text = GeneralHelp() + std::string(kSohServiceHelp);
    for (const Command &command : Commands()) {
        text += "\nCommand " + std::string(command.name) + ":\n  " + UsageLine(command) + "\n" +
                CommandDetails(command);
    }
    return text;
}

std::string VersionText() {
    unsigned short number = 0;
    const char *bounded = GetKvSecureCVersion(&number);
    char hex[8];
    std::snprintf(hex, sizeof(hex), "0x%04X", static_cast<unsigned>(number));
    return "chargerctl " CHARGER_VERSION
           "\n"
           "lib_charger_interface " CHARGER_VERSION
           "\n"
           "bounded functions: " +
           std::string(bounded != nullptr ? bounded : "") + " (version " + hex + ")\n";
}

}  // namespace chargerctl
