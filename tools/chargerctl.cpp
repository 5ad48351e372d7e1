// chargerctl: reads and changes battery and charger state through the exported
// entry points of lib_charger_interface (reads through KvCommGetPowerState,
// writes through KvCommSetPowerState), against the device or a simulated one
// below a device root. The help text is the documentation: 'chargerctl
// --help-all' prints all of it, and the man page chargerctl(1) is made from
// that at build time. tools/chargerctl.bash completes commands, options and
// scene names.
#include <android/log.h>
#include <getopt.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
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

#include "battery_status.h"
#include "capture.h"
#include "charger_bounded.h"
#include "charger_interface.h"
#include "charger_version.h"
#include "core/scene_table.h"
#include "sample_pacer.h"
#include "soh_service.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

namespace fs = std::filesystem;

// The process exit statuses, returned by the run functions and by Main. The main function below
// passes Main's value on unless the last flush of stdout fails, when kExitOutput takes its place.
// The numbers are typed again by hand in kExitStatusHelp and in several command details, so a
// changed value has to be changed there too.
enum ExitStatus : int {
    kExitOk = 0,
    kExitLibraryCode = 1,
    kExitUsage = 2,
    kExitUnknownScene = 3,
    kExitBadRoot = 4,
    kExitOutput = 5,
    kExitSohService = 6,
    kExitCaptureDir = 7,
};

// GeneralHelp and CommandHelp both end with this text, while AllHelp gets it once, through
// GeneralHelp. The status numbers are literal text here and do not follow the ExitStatus
// enumerators.
constexpr std::string_view kExitStatusHelp =
    "Exit status:\n"
    "  0  every read or write returned 0; dump, status: the report was printed, whatever\n"
    "     the codes; watch: it stopped after --count samples; capture: the manifest was\n"
    "     written, whatever could not be read\n"
    "  1  the library returned a non-zero code for at least one scene\n"
    "  2  usage error: unknown command or option, missing or extra argument, a SCENE\n"
    "     read or written in a direction it does not have, or a device root given to a\n"
    "     device build\n"
    "  3  a SCENE that is not in the scene table; nothing was read or written\n"
    "  4  the device root is missing, not a directory, or cannot be read\n"
    "  5  the output could not be written\n"
    "  6  the state-of-health service could not be registered\n"
    "  7  capture: DIR exists and is not an empty directory, cannot be made, or lies in\n"
    "     the device root; nothing was read (a file of DIR that cannot be written is\n"
    "     status 5, and DIR then holds no capture.json)\n"
    "  130, 143  get, dump, status and watch: ended by SIGINT (Ctrl-C) or SIGTERM (128 +\n"
    "     the signal's number), at once, even in a read that blocks; what was printed\n"
    "     before is whole lines\n";

// Covers the options shared by the commands. --json, --csv, --interval and --count are described
// in the details of the commands that take them, so a new option is documented in one of the two
// places, besides its entry in kLongOptions and its case in ParseArguments.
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

// ---------------------------------------------------------------- result codes

struct ResultMeaning {
    int code;
    const char *meaning;
};

// MeaningOf searches this table and ResultCodesHelp prints it in this order, so the help and the
// error lines cannot differ in their wording. Each code should stand once, since the search stops
// at the first match.
constexpr ResultMeaning kResultMeanings[] = {
    {0, "success"},
    {1, "a node failed to open, or an operation or a read case failed"},
    {2, "a missing argument, or a failed read system call"},
    {3, "an unknown scene, a bad value, or a failed write system call"},
    {-1, "a failed OEM-information access"},
};

// Never returns null: a code outside the table gets a fixed text, so ErrorText can append the
// result without a check. The strings are literals and stay valid for the whole run.
const char *MeaningOf(int code) {
    for (const ResultMeaning &r : kResultMeanings) {
        if (r.code == code) return r.meaning;
    }
    return "unknown result code";
}

std::string ResultCodesHelp() {
    std::string text = "Result codes of the library:\n";
    for (const ResultMeaning &r : kResultMeanings) {
        // The longest line made from the table is about 70 characters, so it fits. snprintf would
        // cut a meaning too long for the buffer without an error, and the newline at its end would
        // be lost with it.
        char line[128];
        std::snprintf(line, sizeof(line), "  %2d  %s\n", r.code, r.meaning);
        text += line;
    }
    return text;
}

// For code 1 this gives "error 1 (a node failed to open, or an operation or a read case failed)".
// GetLine and RunSet put the scene's name in front of it.
std::string ErrorText(int code) {
    return "error " + std::to_string(code) + " (" + MeaningOf(code) + ")";
}

// ---------------------------------------------------------------- the scene table

std::string_view NameOf(const KvSceneRecord &scene) {
    // The length is bounded by the size of the name field, so a name that fills the field without
    // a zero byte is still read correctly. The view points into the record itself: pass a record
    // that outlives it, such as a row of the scene table, not a temporary copy.
    return {scene.name, strnlen(scene.name, KV_SCENE_NAME_SIZE)};
}

// Routes are indexed by the scene's id, not by its position in kKvSceneTable. The two numbers are
// separate, as the POS and ID columns of RunScenes show, so a loop position must not be used here.
const KvSceneRoute &RouteOf(const KvSceneRecord &scene) { return kKvSceneRoutes[scene.id]; }

// The scene whose value a read of this scene returns, when it is another one.
const KvSceneRecord *ReadsAs(const KvSceneRecord &scene) {
    const KvSceneRoute &route = RouteOf(scene);
    // The readAs field is consulted for alias routes alone. Callers take null to mean that the
    // scene reads as itself, and then leave out the "as OTHER" text or the "readsAs" member.
    return route.read == KvReadRoute::kAlias ? kv::SceneById(route.readAs) : nullptr;
}

const char *ReadRouteName(KvReadRoute route) {
    // There is no default case, so that a compiler can warn when an enumerator is added without a
    // name here. The return after the switch covers a value outside the enumeration.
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
    // An alias is shown with its target's name and id, in the form "as OTHER (ID)"; any other
    // scene shows the plain route name. RunScenes measures its READ column with this same text, so
    // the widths fit whatever is returned here.
    if (const KvSceneRecord *other = ReadsAs(scene)) {
        return "as " + std::string(NameOf(*other)) + " (" + std::to_string(other->id) + ")";
    }
    return ReadRouteName(RouteOf(scene).read);
}

// ---------------------------------------------------------------- output

void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// SIGINT and SIGTERM end a reading command at once, even inside a read that
// blocks, with 128 + the signal's number as the shell reports it. They wait
// while output is written, so what was printed is whole lines.
void EndOnSignal(int signal) { _exit(128 + signal); }

// The handlers and Emit share this one set. A signal added to the handlers but not to the set
// could end the process in the middle of a write.
sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// The handler leaves through _exit, which may be called from a signal handler but does not flush
// stdio. Output still buffered at that moment is lost, so a command that runs with these handlers
// has to write through Emit, which flushes each time.
void EndOnStopSignals() {
    struct sigaction action {};
    action.sa_handler = EndOnSignal;
    // While one stop signal is being handled the other is held back, so the exit status is that of
    // the signal handled first.
    action.sa_mask = StopSignals();
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Writes text out at once, the stop signals held meanwhile; false when the
// output cannot take it.
bool Emit(std::string_view text) {
    // A stop signal that arrives between the block and the restore stays pending and is delivered
    // when the mask is put back. The text is then already flushed whole, and the process ends
    // right after it.
    const sigset_t stop = StopSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &stop, &before);
    Print(text);
    // The error flag of stdout is sticky, so this also catches a write that failed inside Print,
    // or in an earlier call, even when the flush itself has nothing left to do and succeeds.
    const bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
    // Puts the earlier mask back instead of unblocking the two signals, so a signal that was
    // blocked before the call stays blocked.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok;
}

// The tool's own texts (units, help) in the locale's character set: UTF-8,
// or ASCII stand-ins for any other. Node values are printed as they are.
bool gUtf8Output = true;

// Finds the character set of the user's environment by switching LC_CTYPE to it for a moment and
// then back. An environment that names a locale the system does not have counts as not UTF-8, and
// the tool's texts then use the ASCII forms.
bool LocaleIsUtf8() {
    const char *current = setlocale(LC_CTYPE, nullptr);
    // The name is copied because a later setlocale call may overwrite the string that the query
    // returned.
    const std::string saved = current != nullptr ? current : "C";
    bool utf8 = false;
    if (setlocale(LC_CTYPE, "") != nullptr) {
        const char *codeset = nl_langinfo(CODESET);
        utf8 =
            codeset != nullptr && (strcmp(codeset, "UTF-8") == 0 || strcmp(codeset, "utf8") == 0);
    }
    setlocale(LC_CTYPE, saved.c_str());  // the library's conversions keep their locale
    return utf8;
}

// Returns the text unchanged for a UTF-8 locale. Otherwise "25 °C" becomes "25 deg C" and "µ"
// becomes "u". Main sets gUtf8Output after parsing the arguments and before the first call of this
// function.
std::string ForOutput(std::string text) {
    if (gUtf8Output) return text;
    struct Stand {
        std::string_view utf8;
        std::string_view ascii;
    };
    // The degree sign is matched together with its C, so a degree sign standing alone is left as
    // it is. A new non-ASCII character in the help or the status text needs a row here to be
    // readable in other locales.
    constexpr Stand kStands[] = {{"\u00b0C", "deg C"}, {"\u00b5", "u"}};
    for (const Stand &stand : kStands) {
        for (size_t at = text.find(stand.utf8); at != std::string::npos;
             at = text.find(stand.utf8, at + stand.ascii.size())) {
            text.replace(at, stand.utf8.size(), stand.ascii);
        }
    }
    return text;
}

void PrintError(std::string_view message) {
    // The line is put together first and handed over in one call, so the prefix, the message and
    // the newline are not written as separate pieces.
    std::string line = "chargerctl: " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Counts bytes, not screen columns, and returns a text that is already wide enough uncut:
// Padded("get", 5) adds two spaces, Padded("status", 5) adds none. RightAligned follows the same
// rules with the spaces in front. Callers that need columns to line up measure the widest text
// first.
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

// ---------------------------------------------------------------- library calls

Reading ReadScene(const KvSceneRecord &scene) {
    char result[CHARGER_RESULT_BUFFER_SIZE] = {};  // the extra byte stays zero
    // The code and the text are both kept, whatever the code is. The JSON output and the dump
    // table show both, while GetLine drops the text of a failed read.
    int code = KvCommGetPowerState(scene.name, result);
    // The text ends at the first zero byte, or at CHARGER_RESULT_SIZE when there is none. As the
    // buffer starts zeroed, a call that writes nothing gives an empty text.
    return {code, std::string(result, strnlen(result, CHARGER_RESULT_SIZE))};
}

// ---------------------------------------------------------------- commands

struct Invocation;

// The options that only some commands take.
enum CommandOption : unsigned {
    // Each enumerator is a separate bit, combined in Command::options. The last one is not
    // something a user types: it makes Main install the stop-signal handlers, which end the
    // process wherever it is. The commands that write, set and capture, therefore go without it.
    kJsonOption = 1u << 0,
    kCsvOption = 1u << 1,
    kPaceOptions = 1u << 2,    // --interval and --count
    kDeviceOptions = 1u << 3,  // --root, -v, --soh-service: the command reads or writes
    kEndsOnSignal = 1u << 4,   // only reads: SIGINT and SIGTERM end it at once
};

// One row of kCommands. Main calls run after CheckOperands has compared the number of operands
// with minOperands and maxOperands, so a run function may index its operands without looking at
// their count. The details may hold the marker %STATUS_FIELDS%, which CommandDetails fills in.
struct Command {
    std::string_view name;
    std::string_view operands;  // as in the usage line
    std::string_view summary;
    std::string_view details;
    size_t minOperands;
    // Both limits are inclusive, and SIZE_MAX stands for no upper limit.
    size_t maxOperands;
    unsigned options;  // CommandOption bits
    int (*run)(const Invocation &);
};

enum class WatchForm { kLines, kJson, kCsv };

// watch --interval: from 1 ms to one day, 1 s when not given.
constexpr long long kDefaultIntervalMs = 1000;
// 86400 seconds times 1000, or 86,400,000 ms. ParseInterval accepts exactly this value and refuses
// one millisecond more.
constexpr long long kMaxIntervalMs = 86400LL * 1000;
// watch --count: at most this many samples.
constexpr unsigned long long kMaxCount = 1000000000000ULL;

// Filled by ParseArguments and only read afterwards. The views point at the process's argument
// strings, which are not copied. A null command is normal after parsing, for instance with a bare
// --help; CheckOperands refuses it before anything runs.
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
    bool csv = false;
    // Empty when the option was not given, which is what lets RunWatch apply its default and lets
    // CheckOperands tell a given option from an absent one. The same holds for count, where empty
    // means no limit.
    std::optional<long long> intervalMs;
    std::optional<unsigned long long> count;
};

enum class Direction { kRead, kWrite };

// Every name must be in the table and have the direction asked for; the
// first that fails is reported, before the library is called.
int ResolveScenes(std::span<const std::string_view> names, Direction direction,
                  std::vector<const KvSceneRecord *> &out) {
    // Scenes are appended in the order given and repeats are kept, so "get A A" reads A twice.
    // After a failure out still holds the scenes before the bad name; the callers return at once
    // and do not use it.
    for (std::string_view name : names) {
        // Exact, case-sensitive: the rule of the write entry point, and the tool's rule for both.
        const KvSceneRecord *scene = kv::SceneByName(name);
        if (scene == nullptr) {
            PrintError("unknown scene '" + std::string(name) + "' (see 'chargerctl scenes')");
            return kExitUnknownScene;
        }
        const KvSceneRoute &route = RouteOf(*scene);
        // Write-only scenes are turned away here as a usage error, status 2, whereas a name that
        // is not in the table gives status 3. Both are decided by table lookups alone, without
        // touching the device.
        if (direction == Direction::kRead && route.read == KvReadRoute::kNone) {
            PrintError("scene '" + std::string(name) +
                       "' is write-only: it has no read case (see 'chargerctl scenes')");
            return kExitUsage;
        }
        if (direction == Direction::kWrite && route.write == KvWriteFamily::kNoHandler) {
            PrintError("scene '" + std::string(name) +
                       "' is read-only: it has no write handler (see 'chargerctl scenes')");
            return kExitUsage;
        }
        out.push_back(scene);
    }
    return kExitOk;
}

// "SCENE: VALUE", or "SCENE: error CODE (MEANING)" for a non-zero code.
std::string GetLine(const KvSceneRecord &scene, const Reading &reading) {
    std::string line(NameOf(scene));
    line += ": ";
    if (reading.code == 0) {
        line += WithoutTrailingNewline(reading.text);
    } else {
        line += ErrorText(reading.code);
    }
    return line;
}

// The scene pointers are not owned: they refer to records that must outlive the row. Every command
// that prints scene values as JSON goes through this type, so that get, dump and watch write the
// same members.
struct DumpRow {
    const KvSceneRecord *scene;
    const KvSceneRecord *readsAs;  // null unless the scene reads as another one
    Reading reading;
};

// The members of one scene's object, each "name": value, in a fixed order.
std::vector<std::string> JsonMembers(const DumpRow &row) {
    std::vector<std::string> members;
    members.push_back("\"scene\": " + JsonString(NameOf(*row.scene)));
    members.push_back("\"id\": " + std::to_string(row.scene->id));
    if (row.readsAs != nullptr) {
        members.push_back("\"readsAs\": " + JsonString(NameOf(*row.readsAs)));
    }
    // The result and the value are written for a failed read as well, so every object has the same
    // members apart from "readsAs". The RunWatch loop relies on getting a list here, to put "time"
    // in front of the members.
    members.push_back("\"result\": " + std::to_string(row.reading.code));
    members.push_back("\"value\": " + JsonString(WithoutTrailingNewline(row.reading.text)));
    return members;
}

// An array of one object per row, two-space indentation.
std::string JsonRows(const std::vector<DumpRow> &rows) {
    // Without this an empty list would come out as brackets with a blank line between them.
    if (rows.empty()) return "[]\n";
    std::string out = "[";
    for (const DumpRow &row : rows) {
        // The first row is recognised by its address, which works because the loop variable is a
        // reference into the vector. With a copy, no row would compare equal and the array would
        // begin with a comma. The member loop below uses the same test.
        out += &row == &rows.front() ? "\n  {" : ",\n  {";
        const std::vector<std::string> members = JsonMembers(row);
        for (const std::string &member : members) {
            out += (&member == &members.front() ? "\n    " : ",\n    ") + member;
        }
        out += "\n  }";
    }
    return out + "\n]\n";
}

int RunGet(const Invocation &inv) {
    std::vector<const KvSceneRecord *> scenes;
    // All names are resolved before the first read, so a misspelt last name prints no values at
    // all.
    if (int rc = ResolveScenes(inv.operands, Direction::kRead, scenes); rc != kExitOk) return rc;
    int status = kExitOk;
    std::vector<DumpRow> rows;
    for (const KvSceneRecord *scene : scenes) {
        rows.push_back({scene, ReadsAs(*scene), ReadScene(*scene)});
        // One failed read sets the status for the whole command. Later successes do not reset it,
        // and the remaining scenes are still read.
        if (rows.back().reading.code != 0) status = kExitLibraryCode;
        // Each line is written out as soon as its scene is read, so the values already read are
        // visible even if a later read blocks or a signal ends the command.
        if (!inv.json && !Emit(GetLine(*scene, rows.back().reading) + "\n")) return kExitOutput;
    }
    // The array is written after the last read. A command ended by a signal during the reads
    // therefore prints nothing in this form, not half an array.
    if (inv.json && !Emit(JsonRows(rows))) return kExitOutput;
    return status;
}

int RunSet(const Invocation &inv) {
    std::vector<const KvSceneRecord *> scenes;
    // Only the first operand is a scene name; the second is the value and is passed to the library
    // as given, even when it is empty. CheckOperands has made sure that there are exactly two.
    if (int rc = ResolveScenes(std::span(inv.operands).first(1), Direction::kWrite, scenes);
        rc != kExitOk) {
        return rc;
    }
    const KvSceneRecord &scene = *scenes.front();
    std::string value(inv.operands[1]);
    int code = KvCommSetPowerState(scene.name, value.c_str());
    // Print leaves the text in the stdout buffer. The last flush in main writes it and reports a
    // failure with status 5, although by then the library has already been called.
    Print(std::string(NameOf(scene)) + ": " + (code == 0 ? std::string("ok") : ErrorText(code)) +
          "\n");
    return code == 0 ? kExitOk : kExitLibraryCode;
}

std::vector<DumpRow> ReadRoutedScenes() {
    std::vector<DumpRow> rows;
    for (const KvSceneRecord &scene : kKvSceneTable) {
        // Scenes without a read route are left out of the dump instead of being shown as errors.
        // An alias is read under its own name and gets its own row, with readsAs naming the other
        // scene.
        if (RouteOf(scene).read == KvReadRoute::kNone) continue;
        rows.push_back({&scene, ReadsAs(scene), ReadScene(scene)});
    }
    return rows;
}

// Used both to measure the column and to fill it, so a changed label keeps the table aligned.
std::string SceneLabel(const DumpRow &row) {
    std::string label(NameOf(*row.scene));
    if (row.readsAs != nullptr) label += " (as " + std::string(NameOf(*row.readsAs)) + ")";
    return label;
}

std::string DumpTable(const std::vector<DumpRow> &rows) {
    // Starting from the heading's own width keeps the column wide enough even when every label is
    // shorter than "SCENE".
    size_t width = std::string_view("SCENE").size();
    for (const DumpRow &row : rows) width = std::max(width, SceneLabel(row).size());
    // The spaces before ID are a two-space gap plus the right-aligned three-character field used
    // for the ids, and RESULT is as wide as the six-character field below it. Change a heading and
    // its field width together. VALUE comes last and needs no padding.
    std::string out = Padded("SCENE", width) + "   ID  RESULT  VALUE\n";
    for (const DumpRow &row : rows) {
        out += Padded(SceneLabel(row), width) + "  " +
               RightAligned(std::to_string(row.scene->id), 3) + "  " +
               RightAligned(std::to_string(row.reading.code), 6) + "  " +
               TableCell(WithoutTrailingNewline(row.reading.text)) + "\n";
    }
    return out;
}

int RunDump(const Invocation &inv) {
    std::vector<DumpRow> rows = ReadRoutedScenes();
    // Result codes do not change the exit status: a dump full of failed reads still returns 0 once
    // it is written.
    return Emit(inv.json ? JsonRows(rows) : DumpTable(rows)) ? kExitOk : kExitOutput;
}

int RunStatus(const Invocation &inv) {
    // BuildStatus gets its values through this callback, so the report uses the same ReadScene as
    // the other commands. The table lookup is dereferenced directly, which requires every id that
    // BuildStatus asks for to be in the scene table.
    StatusReport report =
        BuildStatus([](KvSceneId id) { return ReadScene(*kv::SceneById(KvIdNumber(id))); });
    // Only the text form goes through ForOutput. The JSON form is written just as StatusJson
    // returns it.
    return Emit(inv.json ? StatusJson(report) : ForOutput(StatusText(report))) ? kExitOk
                                                                               : kExitOutput;
}

// The columns follow the order in which RunWatch builds each row: time, elapsed seconds, then the
// scenes as given. A scene named twice has two columns.
std::string CsvHeader(const std::vector<const KvSceneRecord *> &scenes) {
    std::string header = "time,elapsed_s";
    for (const KvSceneRecord *scene : scenes) header += "," + CsvField(NameOf(*scene));
    return header + "\n";
}

int RunWatch(const Invocation &inv) {
    std::vector<const KvSceneRecord *> scenes;
    if (int rc = ResolveScenes(inv.operands, Direction::kRead, scenes); rc != kExitOk) return rc;
    // CheckOperands refuses --json and --csv together, so the order of these tests decides
    // nothing.
    const WatchForm form = inv.csv    ? WatchForm::kCsv
                           : inv.json ? WatchForm::kJson
                                      : WatchForm::kLines;
    SamplePacer pacer(inv.intervalMs.value_or(kDefaultIntervalMs));
    if (form == WatchForm::kCsv && !Emit(CsvHeader(scenes))) return kExitOutput;
    // Holds the last reading by position, not by scene, so a scene given twice is tracked
    // separately for each place. The empty entries make every scene count as changed at the first
    // sample.
    std::vector<std::optional<Reading>> last(scenes.size());
    long long firstMs = 0;  // when the first sample was taken
    // Without --count the loop has no end of its own: it runs until a stop signal ends the process
    // or the output fails.
    for (unsigned long long sample = 1;; ++sample) {
        // Taken once, before the reads, so all lines of a sample carry the same time even when the
        // reads are slow.
        const std::string time = LocalTimestamp();
        const long long nowMs = pacer.ElapsedMs();
        if (sample == 1) firstMs = nowMs;
        // Measured from the first sample and not from the start of the pacer, so the first row
        // counts as 0 and the time spent on the CSV header is left out.
        const long long elapsedMs = nowMs - firstMs;
        std::string out;
        std::string row = CsvField(time) + "," + FixedDecimal(elapsedMs, 3, 3);
        for (size_t i = 0; i < scenes.size(); ++i) {
            DumpRow now{scenes[i], ReadsAs(*scenes[i]), ReadScene(*scenes[i])};
            // The empty case is tested first, which keeps the later comparisons from looking into
            // an empty entry. The raw text is compared, including the trailing newline that is
            // dropped when printing, and a changed code counts even when the text is the same.
            const bool changed =
                !last[i] || last[i]->code != now.reading.code || last[i]->text != now.reading.text;
            if (form == WatchForm::kCsv) {
                // The separator is added even when the read failed. The field then stays empty and
                // the later values keep their columns.
                row += ",";
                if (now.reading.code == 0) {
                    row += CsvField(WithoutTrailingNewline(now.reading.text));
                }
            } else if (changed && form == WatchForm::kLines) {
                out += time + " " + GetLine(*now.scene, now.reading) + "\n";
            } else if (changed) {
                out += "{\"time\": " + JsonString(time);
                for (const std::string &member : JsonMembers(now)) out += ", " + member;
                out += "}\n";
            }
            // The reading is moved, so this has to stay after the last use of now in the loop
            // body.
            last[i] = std::move(now.reading);
        }
        if (form == WatchForm::kCsv) out = row + "\n";
        if (!Emit(out)) return kExitOutput;
        // Checked after the sample is written and before the wait, so the command ends without a
        // last idle interval: --count 3 takes three samples and waits twice.
        if (inv.count && sample >= *inv.count) break;
        pacer.WaitForNext();
    }
    return kExitOk;
}

int RunCapture(const Invocation &inv) {
    // Progress lines are asked for only when stderr is a terminal, which keeps them out of logs
    // and pipes.
    switch (CaptureDevice(std::string(inv.operands[0]), isatty(STDERR_FILENO) == 1)) {
        case CaptureResult::kDone:
            return kExitOk;
        case CaptureResult::kRefusedDir:
            return kExitCaptureDir;
        case CaptureResult::kWriteFailed:
            break;
    }
    return kExitOutput;
}

int RunScenes(const Invocation & /*inv*/) {
    // Both widths are measured over the whole table before the first row is made. This command
    // reads no scene values, so it needs no device root.
    size_t width = std::string_view("SCENE").size();
    for (const KvSceneRecord &scene : kKvSceneTable) width = std::max(width, NameOf(scene).size());
    size_t readWidth = std::string_view("READ").size();
    for (const KvSceneRecord &scene : kKvSceneTable) {
        readWidth = std::max(readWidth, ReadRouteText(scene).size());
    }
    std::string out =
        "POS   ID  " + Padded("SCENE", width) + "  " + Padded("READ", readWidth) + "  WRITE\n";
    // The position is what the POS column shows, which is why this loop counts instead of walking
    // the records. The heading "POS   ID" matches two right-aligned fields of three characters
    // with two spaces between them.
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

// The order here is the order in the help and in the messages built by CommandsTaking. Optional
// operands must be written in brackets after a space, because GeneralHelp cuts the synopsis at the
// first " [". The option bits, not the operand text, decide what CheckOperands accepts.
constexpr Command kCommands[] = {
    {"get", "SCENE... [--json]", "print the value of each SCENE",
     "Reads each SCENE with KvCommGetPowerState and prints one line per scene, in the\n"
     "order given: \"SCENE: VALUE\", the value text without the node's trailing newline\n"
     "(a value of several lines prints as it is), or \"SCENE: error CODE (MEANING)\" when\n"
     "the library returns a non-zero code. Every SCENE is checked before the first read:\n"
     "one without a read route (write-only, see 'chargerctl scenes') is refused with exit\n"
     "status 2. Exit status 0 only when every read returned 0.\n"
     "\n"
     "  --json  print an array with one object per SCENE, in the order given, as dump\n"
     "          --json writes them.\n",
     1, SIZE_MAX, kJsonOption | kDeviceOptions | kEndsOnSignal, RunGet},
    {"set", "SCENE VALUE", "apply VALUE to SCENE",
     "Calls KvCommSetPowerState with SCENE and VALUE and prints \"SCENE: ok\" or\n"
     "\"SCENE: error CODE (MEANING)\". An unknown SCENE is refused before anything is\n"
     "written (exit status 3), and so is one without a write handler (read-only, see\n"
     "'chargerctl scenes'; exit status 2). Exit status 0 only when the write returned 0.\n"
     "A VALUE that begins with '-' and is not a negative number follows \"--\".\n",
     2, 2, kDeviceOptions, RunSet},
    {"dump", "[--json]", "read every scene that has a read route",
     "Reads every scene that has a read route, in table order, and prints a table of\n"
     "SCENE, ID, RESULT and VALUE; a scene read as another one shows as \"SCENE (as OTHER)\".\n"
     "Values are one line each: \\\\, \\n, \\r, \\t and \\xHH stand for a backslash, control\n"
     "bytes and bytes that are not valid UTF-8. Exit status 0 once the table is printed.\n"
     "\n"
     "  --json  print an array of {\"scene\", \"id\", \"readsAs\" (only for a scene read as\n"
     "          another), \"result\", \"value\"} instead, the value without its trailing\n"
     "          newline. The JSON is ASCII: quotes, backslashes and control characters are\n"
     "          escaped, every other non-ASCII character is written \\uXXXX, and a byte\n"
     "          that is not part of valid UTF-8 stands for U+00XX and appears as \\u00XX.\n",
     0, 0, kJsonOption | kDeviceOptions | kEndsOnSignal, RunDump},
    {"status", "[--json]", "the battery and charger at a glance, in units",
     "Reads the battery and charger scenes once and prints what they say, like dumpsys\n"
     "battery or upower -d: one line per figure under the headings battery and charger,\n"
     "and main battery and aux battery on a device with two batteries (a battery\n"
     "identity, Battery_SN, of two non-empty lines). Each figure is computed from its\n"
     "scene's value and printed with its unit. A scene that fails, gives no value or\n"
     "gives a value the figure cannot use shows as \"unavailable (SCENE: REASON)\",\n"
     "never as a value of the tool's own. Exit status 0 once the report is printed.\n"
     "\n"
     "The figures, their scenes and units:\n"
     "%STATUS_FIELDS%"
     "\n"
     "  --json  print one object instead: \"batteries\" (1 or 2), then every figure\n"
     "          under a key that ends with its unit (voltage_v, current_a,\n"
     "          temperature_celsius, design_capacity_mah, ...): numbers as numbers,\n"
     "          yes and no as true and false, text as strings, and null for a figure\n"
     "          that is unavailable.\n",
     0, 0, kJsonOption | kDeviceOptions | kEndsOnSignal, RunStatus},
    {"watch", "SCENE... [--interval S] [--count N] [--json|--csv]",
     "print each change of the SCENEs' values",
     "Reads the SCENEs now and then every interval, and prints a line for each scene\n"
     "whose value or result code changed since the sample before, every scene at the\n"
     "first sample: \"TIME SCENE: VALUE\" or \"TIME SCENE: error CODE (MEANING)\", TIME\n"
     "being the local time in RFC 3339 form with milliseconds\n"
     "(2025-01-31T14:05:09.250+01:00). Each sample is written out before the next one\n"
     "is taken. It stops after --count samples with exit status 0, or at once when it\n"
     "receives SIGINT (Ctrl-C) or SIGTERM, with exit status 130 or 143, even inside a\n"
     "read that blocks; the lines written before are whole. A SCENE without a read\n"
     "route is refused with exit status 2.\n"
     "\n"
     "  --interval S  seconds from one sample to the next: above 0, at most 86400, with\n"
     "                at most three decimals (default 1)\n"
     "  --count N     stop after N samples\n"
     "  --json        one line per change instead, an object {\"time\", \"scene\", \"id\",\n"
     "                \"readsAs\" (only for a scene read as another), \"result\",\n"
     "                \"value\"} as dump --json writes them\n"
     "  --csv         a header \"time,elapsed_s,SCENE...\", then one row per sample,\n"
     "                changed or not: the time, the seconds since the first sample and\n"
     "                each value, quoted as RFC 4180 quotes; empty after a failed read\n",
     1, SIZE_MAX, kJsonOption | kCsvOption | kPaceOptions | kDeviceOptions | kEndsOnSignal,
     RunWatch},
    {"capture", "DIR", "copy what the library reads into DIR, a replayable root", kCaptureHelp, 1,
     1, kDeviceOptions, RunCapture},
    {"scenes", "", "list the scene table with read routes and write families",
     "Lists the scene table in stored order: position, id, name, read route (\"as OTHER\n"
     "(ID)\" for a scene read as another one) and write family.\n",
     0, 0, 0, RunScenes},
};

// The name must match exactly; abbreviations are not accepted. The result points into the static
// table, so it stays valid, and null means there is no such command.
const Command *FindCommand(std::string_view name) {
    for (const Command &command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// "get, dump, status and watch": the commands that take all of the options.
std::string CommandsTaking(unsigned options) {
    std::vector<std::string_view> names;
    for (const Command &command : kCommands) {
        // A command is listed only if it has all the bits asked for. For kDeviceOptions the result
        // is "get, set, dump, status, watch and capture"; for kPaceOptions it is "watch" alone,
        // with no separator.
        if ((command.options & options) == options) names.push_back(command.name);
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

std::string CommandDetails(const Command &command) {
    std::string details(command.details);
    constexpr std::string_view kFields = "%STATUS_FIELDS%";
    // The list of figures comes from a function call and so cannot be part of the constant table.
    // Only the first marker in a text is replaced; a text without one is returned as it is.
    if (size_t at = details.find(kFields); at != std::string::npos) {
        details.replace(at, kFields.size(), StatusFieldsHelp());
    }
    return details;
}

std::string UsageLine(const Command &command) {
    std::string line = "Usage: chargerctl ";
    // A command without device options shows none of them: for scenes the line is "Usage:
    // chargerctl scenes".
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
    for (const Command &command : kCommands) {
        // The operands up to the first optional one.
        std::string synopsis(command.name);
        // For get, "SCENE... [--json]" is cut to "SCENE...". For dump, "[--json]" has no space
        // before its bracket and stays whole, so the test on the next line drops it by its first
        // character. Without a match, find returns npos and substr keeps the entire text.
        std::string_view operands = command.operands.substr(0, command.operands.find(" ["));
        if (!operands.empty() && operands.front() != '[') synopsis += " " + std::string(operands);
        // The longest synopsis, "set SCENE VALUE", has 15 characters and fits the column of 16. A
        // longer one would not be cut but would push its summary to the right.
        text += "  " + Padded(synopsis, 16) + "  " + std::string(command.summary) + "\n";
    }
    text += "\n" + std::string(kOptionsHelp) +
            "\nSCENE is a scene name spelt exactly as 'chargerctl scenes' lists it.\n"
            "'chargerctl COMMAND --help' describes one command.\n\n" +
            ResultCodesHelp() + "\n" + std::string(kExitStatusHelp);
    return text;
}

// The shared options and the result codes are added only for commands that use the device; the
// exit statuses are added for every command.
std::string CommandHelp(const Command &command) {
    std::string text = UsageLine(command) + "\n" + CommandDetails(command);
    if (command.options & kDeviceOptions) {
        text += "\n" + std::string(kOptionsHelp) + "\n" + ResultCodesHelp();
    }
    return text + "\n" + std::string(kExitStatusHelp);
}

// Printed by AllHelp alone. It begins with a newline because it follows straight after the end of
// GeneralHelp.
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

// The general help and every command's: the text the man page is made of.
std::string AllHelp() {
    std::string text = GeneralHelp() + std::string(kSohServiceHelp);
    for (const Command &command : kCommands) {
        // Uses the usage line and the details, not CommandHelp, which would repeat the options,
        // result codes and exit statuses for every command after GeneralHelp has already given
        // them.
        text += "\nCommand " + std::string(command.name) + ":\n  " + UsageLine(command) + "\n" +
                CommandDetails(command);
    }
    return text;
}

std::string VersionText() {
    unsigned short number = 0;
    const char *bounded = GetKvSecureCVersion(&number);
    // Room for "0x", four hexadecimal digits and the zero byte, seven characters in all. A 16-bit
    // number never needs more than four digits.
    char hex[8];
    std::snprintf(hex, sizeof(hex), "0x%04X", static_cast<unsigned>(number));
    // Both project versions are the macro's value as compiled into this tool. Only the name and
    // number of the bounded functions are asked for at run time, and a null name is shown as
    // empty.
    return "chargerctl " CHARGER_VERSION
           "\n"
           "lib_charger_interface " CHARGER_VERSION
           "\n"
           "bounded functions: " +
           std::string(bounded != nullptr ? bounded : "") + " (version " + hex + ")\n";
}

// ---------------------------------------------------------------- command line

// An argument that begins with '-' is an option, unless it is "-" or a negative number.
bool IsOption(std::string_view arg) {
    // Only the character after the dash is tested, so "-5" is an operand, while "-.5" counts as an
    // option and has to follow "--". The caller handles "--" itself before asking.
    return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

// Seconds with at most three decimals, as milliseconds from 1 to kMaxIntervalMs.
std::optional<long long> ParseInterval(std::string_view text) {
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    auto digits = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Both sides of a point must have digits, so ".5" and "1." are refused, as are signs and
    // spaces. The limit of five whole digits is enough for 86400 and keeps the conversion below
    // far from overflow.
    if (whole.empty() || whole.size() > 5 || fraction.size() > 3 || !digits(whole) ||
        !digits(fraction) || (point != std::string_view::npos && fraction.empty())) {
        return std::nullopt;
    }
    long long ms = std::stoll(std::string(whole)) * 1000;
    for (size_t i = 0; i < 3; ++i) {
        // Missing decimals count as zero. For "1.25" the sum is 1000 + 2 * 100 + 5 * 10 + 0 = 1250
        // ms.
        ms += (i < fraction.size() ? fraction[i] - '0' : 0) * (i == 0 ? 100 : i == 1 ? 10 : 1);
    }
    // This refuses "0" and "0.000", which give 0 ms, and also "86400.001", which passes the digit
    // checks but gives 86,400,001 ms.
    if (ms < 1 || ms > kMaxIntervalMs) return std::nullopt;
    return ms;
}

// A whole number from 1 to kMaxCount.
std::optional<unsigned long long> ParseCount(std::string_view text) {
    // kMaxCount has 13 digits, and the largest 13-digit number fits easily into 64 bits, so the
    // loop cannot overflow. Leading zeros are allowed within that length: "007" is 7.
    if (text.empty() || text.size() > 13) return std::nullopt;
    unsigned long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n < 1 || n > kMaxCount) return std::nullopt;
    return n;
}

// The values start above the range of a character, so they cannot collide with the short option
// letters or with the ':' and '?' that getopt_long returns.
enum LongOnly : int {
    kOptSohService = 256,
    kOptHelpAll,
    kOptVersion,
    kOptJson,
    kOptCsv,
    kOptRoot,
    kOptInterval,
    kOptCount,
};

// The options with a short form return its letter, so both spellings reach the same case in
// ParseArguments. The all-zero entry at the end tells getopt_long where the table stops and must
// stay last.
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
    {nullptr, 0, nullptr, 0},
};

// The message for an option given without its value.
std::string MissingValue(int option) {
    // Used both when the value is absent and when ParseInterval or ParseCount refuses it, which is
    // why the texts state the accepted range.
    switch (option) {
        case kOptRoot:
            return "option --root needs a directory";
        case kOptInterval:
            return "option --interval needs seconds above 0 and at most 86400, with at most "
                   "three decimals";
        case kOptCount:
            return "option --count needs a whole number of samples above 0";
        default:
            return "option '-" + std::string(1, static_cast<char>(option)) + "' needs a value";
    }
}

// Options (getopt_long: short ones combine, long ones take "--name VALUE" or
// "--name=VALUE") anywhere among the operands; an operand may be a negative
// number; "--" ends the options. Returns the usage error, if any.
std::optional<std::string> ParseArguments(std::span<char *const> args, Invocation &inv) {
    // getopt_long expects a program name first and a null pointer last, so both are put around the
    // arguments. Only the pointers are copied, so the views stored in inv stay valid after this
    // vector is gone.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("chargerctl"));
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size() - 1);
    std::vector<std::string_view> positional;
    // Stops getopt_long from printing messages of its own; errors are returned as text, and
    // UsageError prints them.
    opterr = 0;
    optind = 1;  // Main runs once: getopt_long starts its scan here
    for (;;) {
        // getopt_long stops ("+") at each operand, which is taken here, so that
        // a negative number stays an operand.
        if (optind >= argc) break;
        std::string_view arg = argv[static_cast<size_t>(optind)];
        if (arg == "--") {
            // Everything behind "--" is taken as it stands, the command name included if it has
            // not come yet. The end is moved back by one to leave out the null pointer.
            positional.insert(positional.end(), argv.begin() + optind + 1, argv.end() - 1);
            break;
        }
        if (!IsOption(arg)) {
            positional.push_back(arg);
            ++optind;
            continue;
        }
        const int before = optind;
        // The colon in the option string makes a missing value come back as ':' instead of '?'.
        // For combined letters such as "-vh" the first call returns 'v' and leaves optind in
        // place; the next pass sees the same argument again and gets 'h'.
        const int c = getopt_long(argc, argv.data(), "+:vh", kLongOptions, nullptr);
        if (c == -1) {
            if (optind == before) ++optind;  // cannot happen for an option; never loop
            continue;
        }
        // An option without a value leaves optarg null, and a string_view must not be made from a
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
                // A repeated option overwrites the earlier value, so the last --root wins;
                // --interval and --count behave the same way.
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
            case ':':
                // Here optopt holds the value from kLongOptions of the option that lacks its
                // argument, which selects the matching message.
                return MissingValue(optopt);
            default: {
                // An unknown long option is the whole argument; a short one its letter.
                if (optopt != 0)
                    return "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'";
                std::string_view bad = argv[static_cast<size_t>(optind - 1)];
                return "unknown option '" + std::string(bad.substr(0, bad.find('='))) + "'";
            }
        }
    }
    // The first operand is the command, wherever the options stand. Whether an option suits the
    // command can therefore be checked only after the whole line is parsed, which CheckOperands
    // does. No operand at all is not an error yet, because --help and --version need no command.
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
    // A given --root wins even when it is empty: "--root=" does not fall back to the environment,
    // and PrepareDeviceRoot then reports that it does not exist. An empty environment variable, in
    // contrast, counts as unset.
    if (inv.root) return std::string(*inv.root);
    const char *env = std::getenv("CHARGER_DEVICE_ROOT");
    if (env != nullptr && env[0] != '\0') return std::string(env);
    return std::nullopt;
}

std::optional<std::string> CheckOperands(const Invocation &inv) {
    if (inv.command == nullptr) return "missing command";
    const Command &command = *inv.command;
    struct OptionUse {
        bool given;
        const char *name;
        unsigned needs;
    };
    // Pairs each option given with the bit its command must have. An option for certain commands
    // only needs a row here, or it would be accepted by the others without any effect.
    const OptionUse uses[] = {
        {inv.json, "--json", kJsonOption},
        {inv.csv, "--csv", kCsvOption},
        {inv.intervalMs.has_value(), "--interval", kPaceOptions},
        {inv.count.has_value(), "--count", kPaceOptions},
        {inv.sohService, "--soh-service", kDeviceOptions},
    };
    for (const OptionUse &use : uses) {
        if (use.given && (command.options & use.needs) == 0) {
            return "option " + std::string(use.name) + " applies to " + CommandsTaking(use.needs) +
                   " only";
        }
    }
    // Reached only when the command takes both options, which is true of watch alone. With get,
    // --csv has already been refused above.
    if (inv.json && inv.csv) return "options --json and --csv exclude each other";
    // The service answers from a file below the device root, so without a root there would be no
    // path to give it.
    if (inv.sohService && !DeviceRootOf(inv)) {
        return "option --soh-service needs a device root (--root DIR or CHARGER_DEVICE_ROOT)";
    }
    if (inv.operands.size() < command.minOperands) {
        // The plural depends on how many are missing: set without operands gives "missing
        // arguments", set with only a scene gives "missing argument".
        return std::string(command.minOperands - inv.operands.size() > 1 ? "missing arguments"
                                                                         : "missing argument");
    }
    if (inv.operands.size() > command.maxOperands) return "too many arguments";
    return std::nullopt;
}

// Writes to stderr and returns the status, so a caller can report and leave in one statement. The
// usage line is shown only if the command was recognised before the error was found.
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
    // Set before any text goes through ForOutput. Usage errors found while parsing are printed
    // earlier, but they do not use it.
    gUtf8Output = LocaleIsUtf8();
    // Comes before CheckOperands, so "get --help" works without a SCENE. When both help options
    // are given, --help-all wins.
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
    // For a command without device options the root stays empty, so scenes works even when
    // CHARGER_DEVICE_ROOT names a folder that does not exist.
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
    // Installed before the service is registered and before the first read, so a read that blocks
    // can already be ended by a stop signal.
    if (inv.command->options & kEndsOnSignal) EndOnStopSignals();
    if (inv.sohService) {
        // CheckOperands has made sure that --soh-service comes with a device root and a command
        // that uses it, so absoluteRoot has been filled in by this point.
        std::string values = absoluteRoot + "/" + kSohValuesFile;
        // The registration has to come before run, because the library may ask the service as soon
        // as the first scene is read.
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
