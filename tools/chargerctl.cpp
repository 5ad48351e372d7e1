// chargerctl: reads and changes battery and charger state through the exported
// entry points of lib_charger_interface (reads through KvCommGetPowerState,
// writes through KvCommSetPowerState), against the device or a simulated one
// below a device root. The help text is the documentation: 'chargerctl
// --help-all' prints all of it, and the man page chargerctl(1) is made from
// that at build time. tools/chargerctl.bash completes commands, options and
// scene names.
//
// This file runs one command line; the parts: cli_options (arguments, exit
// statuses), cli_help (the help texts), commands (the command table and what
// each command does), scene_forms and text_forms (the printed forms),
// cli_output (writing out, the stop signals).
#include <android/log.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "cli_help.h"
#include "cli_options.h"
#include "cli_output.h"
#include "soh_service.h"

namespace chargerctl {
namespace {

namespace fs = std::filesystem;

void SilentLogger(const __android_log_message * /*message*/) {}

// Points the library at the device root, after checking that it can be used;
// absoluteRoot receives its absolute path.
int PrepareDeviceRoot(const std::string &root, std::string &absoluteRoot) {
    // The error code overload keeps a failed lookup from throwing. It reports a path that does not
    // exist as not_found and most other failures as none, which the tests below turn into
    // different messages.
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
    // sim/phone as committed describes its OEM records in oeminfo.txt; the
    // build stages the records themselves.
    if (fs::exists(fs::path(root) / "oeminfo.txt", ec) &&
        !fs::exists(fs::path(root) / "oeminfo", ec)) {
        PrintError("device root '" + root +
                   "' has oeminfo.txt but no oeminfo/ folder of OEM records: it is an unstaged "
                   "description; use a copy of the staged phone (<build>/sim/phone) or of the "
                   "installed one (<prefix>/share/charger_interface/sim/phone)");
        return kExitBadRoot;
    }
    // The absolute path keeps the root valid if the working directory changes later. If it cannot
    // be worked out, the path is used as given.
    fs::path absolute = fs::absolute(root, ec);
    absoluteRoot = ec ? root : absolute.string();
    // Replaces any value already in the environment, so --root takes precedence there too. Main
    // does this before the command's run function makes its first library call.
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
    SetUtf8Output(LocaleIsUtf8());
    if (inv.helpAll || inv.help) {
        Print(ForOutput(inv.helpAll              ? AllHelp()
                        : inv.command != nullptr ? CommandHelp(*inv.command)
                                                 : GeneralHelp()));
        return kExitOk;
    }
    if (inv.version) {
        Print(VersionText());
        return kExitOk;
    }
    if (std::optional<std::string> error = CheckOperands(inv)) return UsageError(inv, *error);
    // Under -v the library's lines go to the platform's stderr logger, which
    // filters them by ANDROID_LOG_TAGS as it does for any program.
    __android_log_set_logger(inv.verbose ? __android_log_stderr_logger : SilentLogger);
    const bool usesDevice = (inv.command->options & kDeviceOptions) != 0;
    std::optional<std::string> root = usesDevice ? DeviceRootOf(inv) : std::nullopt;
#if !CHARGER_HOST_BUILD
    // The library of a device build opens the device's own paths whatever the
    // root says: a command meant for a copy would change the device.
    if (root) {
        return UsageError(inv, std::string(inv.root ? "option --root" : "CHARGER_DEVICE_ROOT") +
                                   ": a device build has no device root; it opens the device's "
                                   "own paths");
    }
#endif
    std::string absoluteRoot;
    if (root) {
        if (int rc = PrepareDeviceRoot(*root, absoluteRoot); rc != kExitOk) return rc;
    }
    if (inv.command->options & kEndsOnSignal) EndOnStopSignals();
    if (inv.sohService) {
        std::string values = absoluteRoot + "/" + kSohValuesFile;
        if (android::status_t status = RegisterSohFileService(values); status != android::OK) {
            PrintError("cannot register " + std::string(kv::kSohServiceName) + ": status " +
                       std::to_string(status));
            return kExitSohService;
        }
    }
    return inv.command->run(inv);
}

}  // namespace
}  // namespace chargerctl

int main(int argc, char **argv) {
    // A process can be started with an argument count of 0. The length is then 0 as well, so the
    // pointer past the first entry is not read.
    int status = chargerctl::Main(std::span<char *const>(argv + 1, argc > 0 ? argc - 1 : 0));
    // Help, version, scenes and set write through Print, which reports nothing, so their output
    // errors are found here. On a full disk the text may fit the buffer and fail only at this
    // flush. The failure replaces whatever status Main returned.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("chargerctl: cannot write the output\n", stderr);
        return chargerctl::kExitOutput;
    }
    return status;
}
