/*
 * Runs the subcommands of chargerctl: a table pairs each name with its help text, operand limits,
 * option flags and run function, and the lookups at the end search that table. A run function
 * takes the parsed Invocation and returns the exit status. Those that take scene names resolve
 * them before the first library call, then read through ReadScene or write through
 * KvCommSetPowerState. The output text is built by form helpers and mostly written by Emit, whose
 * failure becomes kExitOutput. Commands that leave files behind set up their own stop-signal
 * cleanup before they start work; record and replay hand back a status that is turned into death
 * by the signal.
 */
#include "commands.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "battery_status.h"
#include "capture.h"
#include "catalog/nodes.h"
#include "catalog/scenes.h"
#include "charger_interface.h"
#include "cli_output.h"
#include "compare.h"
#include "csv_chart.h"
#include "device_check.h"
#include "json_value.h"
#include "node_policy.h"
#include "node_probe.h"
#include "replay.h"
#include "report_page.h"
#include "sample_pacer.h"
#include "scene_forms.h"
#include "session.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

// One read through the entry point; after a non-zero code, the files of the
// scene that cannot be read, with the system's error.
Reading ReadScene(const kv::Scene &scene) {
    char result[CHARGER_RESULT_BUFFER_SIZE] = {};  // the extra byte stays zero
    int code = KvCommGetPowerState(scene.name, result);
    // strnlen stops at the first zero byte or at CHARGER_RESULT_SIZE, whichever comes first, so a
    // result that fills the buffer without a terminator is still read within bounds. The text is
    // taken after a failure too, which lets watch compare code and text alike for good and failed
    // reads.
    Reading reading{code, std::string(result, strnlen(result, CHARGER_RESULT_SIZE))};
    // The files are looked at only after a non-zero code. On success problem keeps its default, so
    // nothing may take it as a sign of how the read went; code is that sign.
    if (code != 0) reading.problem = UnreadFiles(scene);
    return reading;
}

// The battery's own files, which a device has (its power-supply folder).
constexpr std::string_view kBatteryFolder = "/sys/class/power_supply/battery/";

// When none of the battery's files exists: the line that says so, naming the
// first, and suggests a device root; empty otherwise.
std::string NoBatteryHint(const Invocation &inv) {
    // Goes through the node table and gives up at the first battery file that turns out to exist.
    // Only when the loop ends without one is the hint built, so first and missing then describe
    // the whole set of readable battery nodes.
    const char *first = nullptr;
    size_t missing = 0;
    for (const kv::NodeRow &row : kv::kNodeRows) {
        // Nodes outside the battery folder say nothing about the battery, and a write-only node is
        // not meant to be read, so neither may count as missing.
        if (!std::string_view(row.path).starts_with(kBatteryFolder) ||
            row.direction == KvNodeDirection::kWrite) {
            continue;
        }
        const FileRead read = ReadDeviceFile(row.path);
        // Only "no such file" and "a part of the path is no folder" count as missing. A successful
        // read, or a failure such as EACCES, shows that something is there; the hint would then
        // mislead, and status goes on to report the reason scene by scene.
        if (read.error != ENOENT && read.error != ENOTDIR) return "";
        if (first == nullptr) first = row.path;
        ++missing;
    }
    // No row matched the folder and direction, so there is nothing to name. The return also keeps
    // missing - 1 below from wrapping round at 0.
    if (first == nullptr) return "";
    const std::optional<std::string> root = DeviceRootOf(inv);
    std::string where = root ? " below the device root '" + *root + "'" : "";
    // The first path is named and so left out of the number: with 9 files missing the line says
    // "and 8 more". The reason shown is ENOENT's text for the whole group, also where a read gave
    // ENOTDIR.
    std::string line = "no battery node exists" + where + " (" + first + ": " + strerror(ENOENT) +
                       ", and " + std::to_string(missing - 1) + " more); ";
    // The advice depends on whether a root is already in use: with one, that folder is the wrong
    // one; without one, the tool is probably not running on the device at all.
    line += root ? "give --root the folder of a capture or of a simulated phone"
                 : "on another machine than the device, give --root DIR: a capture "
                   "(chargerctl capture) or a simulated phone";
    return line;
}

// What RunWatch prints for a sample: kLines and kJson give output only for scenes that changed,
// kCsv gives one row per sample whether or not anything changed.
enum class WatchForm { kLines, kJson, kCsv };

// Which route of a scene ResolveScenes insists on: a read route other than kNone, or a write
// family other than kNoHandler.
enum class Direction { kRead, kWrite };

// Every name must be in the table and have the direction asked for; the
// first that fails is reported, before the library is called.
int ResolveScenes(std::span<const std::string_view> names, Direction direction,
                  std::vector<const kv::Scene *> &out) {
    // Names are taken in the order given and the scan stops at the first bad one. By then out may
    // already hold the scenes before it, so a caller must drop out on any status but kExitOk, as
    // the callers here do by returning.
    for (std::string_view name : names) {
        // Exact, case-sensitive: the rule of the write entry point, and the tool's rule for both.
        const kv::Scene *scene = kv::FindSceneByName(name);
        if (scene == nullptr) {
            PrintError("unknown scene '" + std::string(name) + "' (see 'chargerctl scenes')");
            return kExitUnknownScene;
        }
        // An unknown name and a known scene without the needed route are told apart: the first
        // ends with kExitUnknownScene, the second with kExitUsage. The route can be looked up only
        // now that scene is known not to be null.
        const KvSceneRoute &route = kv::RouteOf(*scene);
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
        // A name given twice is stored twice. The result therefore matches the operands one to
        // one, and get prints, and watch makes a column, for each operand.
        out.push_back(scene);
    }
    return kExitOk;
}

// Reads the scenes one after another. Text lines go out as each read finishes, while JSON has to
// wait for the last read because it is a single document built from rows.
int RunGet(const Invocation &inv) {
    std::vector<const kv::Scene *> scenes;
    if (int rc = ResolveScenes(inv.operands, Direction::kRead, scenes); rc != kExitOk) return rc;
    int status = kExitOk;
    std::vector<DumpRow> rows;
    for (const kv::Scene *scene : scenes) {
        rows.push_back({scene, ReadsAs(*scene), ReadScene(*scene)});
        // A failed read only marks the exit status; the scenes after it are still read and
        // printed. One failure among many is enough for kExitLibraryCode, and a later success does
        // not clear it.
        if (rows.back().reading.code != 0) status = kExitLibraryCode;
        // Output that cannot be written ends the command at once, without reading the remaining
        // scenes, and its status takes precedence over an earlier failed read.
        if (!inv.json && !Emit(GetLine(*scene, rows.back().reading) + "\n")) return kExitOutput;
    }
    if (inv.json && !Emit(JsonRows(rows, inv.compact))) return kExitOutput;
    return status;
}

// Applies one value to one scene. It needs exactly two operands, which the limits 2 and 2 in its
// kCommands entry stand for; operands[1] is read here with no check of its own.
int RunSet(const Invocation &inv) {
    std::vector<const kv::Scene *> scenes;
    // Only the first operand is a scene name. Passing the whole list would look the value up in
    // the scene table as well and refuse it as unknown.
    if (int rc = ResolveScenes(std::span(inv.operands).first(1), Direction::kWrite, scenes);
        rc != kExitOk) {
        return rc;
    }
    const kv::Scene &scene = *scenes.front();
    // The operand is a view, which need not end in a zero byte, while the library call takes a C
    // string. The copy supplies the terminator and must outlive the call.
    std::string value(inv.operands[1]);
    int code = KvCommSetPowerState(scene.name, value.c_str());
    Print(std::string(NameOf(scene)) + ": " + (code == 0 ? std::string("ok") : ErrorText(code)) +
          "\n");
    // The status follows the library's code alone. Print reports nothing back, so a caller learns
    // from the status whether the write worked, not whether the line was shown.
    return code == 0 ? kExitOk : kExitLibraryCode;
}

// Gathers one row for each scene with a read route, in table order. A failed read is kept as a row
// with its code and problem, so the caller can show it next to the good ones.
std::vector<DumpRow> ReadRoutedScenes() {
    std::vector<DumpRow> rows;
    for (const kv::Scene &scene : kv::kScenes) {
        if (kv::RouteOf(scene).read == KvReadRoute::kNone) continue;
        rows.push_back({&scene, ReadsAs(scene), ReadScene(scene)});
    }
    return rows;
}

// Reads everything before printing anything, so the table or the JSON document goes out as one
// text. Non-zero codes appear in the rows and do not change the exit status, unlike get.
int RunDump(const Invocation &inv) {
    std::vector<DumpRow> rows = ReadRoutedScenes();
    return Emit(inv.json ? JsonRows(rows, inv.compact) : DumpTable(rows)) ? kExitOk : kExitOutput;
}

int RunStatus(const Invocation &inv) {
    // Asked before the scenes are read: without any battery file the report would be a list of
    // unavailable figures, and one line with a suggestion helps more. An empty hint means that at
    // least one file exists or that the table has none to look for.
    if (std::string hint = NoBatteryHint(inv); !hint.empty()) {
        PrintError(hint);
        return kExitNoBattery;
    }
    // BuildStatus decides which scenes it needs and fetches each through this callback by id. The
    // result of SceneOf is dereferenced directly, so an id asked for there must have an entry in
    // the scene table.
    StatusReport report = BuildStatus([](KvSceneId id) { return ReadScene(*kv::SceneOf(id)); });
    return Emit(inv.json ? StatusJson(report, inv.compact) : ForOutput(StatusText(report)))
               ? kExitOk
               : kExitOutput;
}

// The chart of a watch --csv output into the file at path; the exit status.
int WriteChart(const std::string &csv, const std::string &path) {
    // The whole chart is made in memory first. If the samples cannot be charted the function
    // returns before ReplaceFile, so an existing file at path is left alone.
    const CsvChart chart = ChartFromWatchCsv(csv);
    if (!chart.error.empty()) {
        PrintError("no chart for '" + path + "': " + chart.error);
        return kExitChart;
    }
    std::string error;
    if (!ReplaceFile(path, chart.svg, error)) {
        PrintError("cannot write the chart to '" + path + "': " + error);
        return kExitOutput;
    }
    return kExitOk;
}

// A chart file can be made at path: its folder takes new files. Checked
// before a run, so that a long one does not end without its chart.
int CheckChartFile(const std::string &path) {
    // A bare name such as "run.svg" has an empty parent path; the access call below then tests "."
    // in its place, as an empty string names no folder.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    const char *problem = nullptr;
    // The error_code overload keeps a missing or unreachable path from throwing; it just gives
    // false, and the folder test after it decides. A directory has to be caught here, since its
    // parent may well be writable.
    if (std::filesystem::is_directory(path, ec)) {
        // The folder is tested and not the file, because ReplaceFile makes a new file beside the
        // old one and moves it into place. Making an entry in a folder takes both write and search
        // permission there.
        problem = "it is a directory";
    } else if (access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0) {
        problem = strerror(errno);
    }
    if (problem == nullptr) return kExitOk;
    PrintError("cannot write the chart to '" + path + "': " + problem);
    return kExitOutput;
}

// The samples of a watch run as watch --csv writes them, for the chart of
// --svg. The run's end writes the chart, or the thread that takes a stop
// signal, whichever comes first.
class SampleLog {
  public:
    explicit SampleLog(std::string path) : path_(std::move(path)) {}

    // Adds the header or one finished row. The lock is needed because the stop signals' thread may
    // be reading csv_ for the chart at the same time.
    void Append(std::string_view csv) {
        std::lock_guard hold(mutex_);
        csv_ += csv;
    }

    // The mutex stays held while the chart is written, so a second caller waits for the first to
    // finish and then gets kExitOk without writing. That value says only that nothing was left to
    // do: if the first call failed, the first caller alone has the status.
    int WriteChartOnce() {
        std::lock_guard hold(mutex_);
        if (written_) return kExitOk;
        // Set before the attempt, so a chart that failed is not tried again by the other thread
        // and its error is reported once.
        written_ = true;
        return WriteChart(csv_, path_);
    }

  private:
    // Guards csv_ and written_. path_ is const after construction and needs no lock.
    std::mutex mutex_;
    const std::string path_;
    std::string csv_;
    bool written_ = false;
};

// Samples the scenes until the count is reached, the output fails or a signal ends the process.
// Each pass builds two texts: row, the CSV line that the chart always gets, and out, what this
// form prints. They are the same only for kCsv.
int RunWatch(const Invocation &inv) {
    std::vector<const kv::Scene *> scenes;
    if (int rc = ResolveScenes(inv.operands, Direction::kRead, scenes); rc != kExitOk) return rc;
    const WatchForm form = inv.csv    ? WatchForm::kCsv
                           : inv.json ? WatchForm::kJson
                                      : WatchForm::kLines;
    std::shared_ptr<SampleLog> log;  // the stop signals' thread shares it
    if (inv.svg) {
        // The order matters: the path is checked before any signal handling is set up, and the log
        // must exist before the thread that may have to write it. The lambda holds its own
        // shared_ptr, so the log stays alive for that thread even after this function has
        // returned.
        if (int rc = CheckChartFile(std::string(*inv.svg)); rc != kExitOk) return rc;
        log = std::make_shared<SampleLog>(std::string(*inv.svg));
        EndOnStopSignalsAfter([log] { log->WriteChartOnce(); });
    }
    // What was printed and what the chart holds go together: a stop signal's
    // chart is taken between two samples.
    auto put = [&log](const std::string &csv, const std::string &out) {
        // The lock spans both steps, and Emit can take it again because the mutex is recursive.
        // The stop signals' thread runs its last work under the same lock, so it cannot get in
        // after a row was logged and before that row was printed.
        OutputLock hold;
        if (log) log->Append(csv);
        return Emit(out);
    };
    SamplePacer pacer(inv.intervalMs.value_or(kDefaultIntervalMs));
    int status = kExitOk;
    const std::string header = CsvHeader(scenes);
    // The chart needs the header in every form, because ChartFromWatchCsv reads complete watch
    // --csv text; it is printed only for kCsv. If this write fails, the loop below does not start.
    if (!put(header, form == WatchForm::kCsv ? header : "")) status = kExitOutput;
    // One slot per scene, by position. An empty slot means that no sample was taken yet, which
    // makes each scene count as changed in the first pass.
    std::vector<std::optional<Reading>> last(scenes.size());
    long long firstMs = 0;  // when the first sample was taken
    for (unsigned long long sample = 1; status == kExitOk; ++sample) {
        // The clock is read once, before the scenes, so the cells of a row and the lines of a
        // sample share one time even when a read takes long.
        const std::string time = LocalTimestamp();
        const long long nowMs = pacer.ElapsedMs();
        if (sample == 1) firstMs = nowMs;
        // Counted from the first sample and not from the start of the pacer, so the first row
        // starts at 0. If the first sample is taken at 4 ms and the next at 1006 ms, the second
        // row stands for 1002 ms.
        const long long elapsedMs = nowMs - firstMs;
        std::string out;
        std::string row = CsvField(time) + "," + FixedDecimal(elapsedMs, 3, 3);
        for (size_t i = 0; i < scenes.size(); ++i) {
            DumpRow now{scenes[i], ReadsAs(*scenes[i]), ReadScene(*scenes[i])};
            // Code and text are both compared, so a change from one error to another is reported
            // as well. The problem text is left out: the same code with a different reason does
            // not count as a change.
            const bool changed =
                !last[i] || last[i]->code != now.reading.code || last[i]->text != now.reading.text;
            // The comma is added whatever the read gave, and a failed read adds nothing after it.
            // With two scenes, the first one failing, the row ends in ",,VALUE", which keeps the
            // second value in its own column.
            row += ",";
            if (now.reading.code == 0) row += CsvField(WithoutTrailingNewline(now.reading.text));
            if (changed && form == WatchForm::kLines) {
                out += time + " " + GetLine(*now.scene, now.reading) + "\n";
            } else if (changed && form == WatchForm::kJson) {
                // Each change is a document of its own, kept on one line by Text(true) whether or
                // not --compact was given, so that a reader can take the output line by line.
                JsonTree line = JsonTree::Document();
                line.Add("time", JsonTree::String(time));
                AddRowMembers(now, line);
                out += line.Text(true);
            }
            // Moves the reading out of now, so this has to come after the last use of now.reading
            // in the pass. It is stored for unchanged scenes too, which is harmless as code and
            // text are equal.
            last[i] = std::move(now.reading);
        }
        row += "\n";
        if (form == WatchForm::kCsv) out = row;
        // Called even when out is empty because nothing changed, since the chart still needs the
        // row.
        if (!put(row, out)) status = kExitOutput;
        // Tested before the wait, so a run with --count 3 ends right after its third sample and
        // not one interval later. After failed output the wait is skipped as well, and the loop
        // condition ends the run.
        if (inv.count && sample >= *inv.count) break;
        if (status == kExitOk) pacer.WaitForNext();
    }
    if (log) {
        // The call stands in the initializer, so the chart is written even when the output failed
        // before. Its result is used only if status is still kExitOk, which keeps the first
        // failure as the one reported.
        if (int rc = log->WriteChartOnce(); status == kExitOk) status = rc;
    }
    return status;
}

// The whole of a file, or of standard input for "-"; false with the reason.
bool ReadAll(std::string_view input, std::string &text, std::string &error) {
    // Binary mode keeps the bytes as they are. Text is appended to what the caller passed in, and
    // after a read error it holds the part read so far, so it is of use only when the result is
    // true.
    FILE *in = input == "-" ? stdin : std::fopen(std::string(input).c_str(), "rb");
    if (in == nullptr) {
        error = strerror(errno);
        return false;
    }
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), in)) > 0) text.append(buffer, n);
    // fread gives 0 at the end and on an error alike; ferror tells them apart. errno is turned
    // into text before fclose, which could change it.
    const bool ok = !std::ferror(in);
    if (!ok) error = strerror(errno);
    if (in != stdin) std::fclose(in);
    return ok;
}

int RunPlot(const Invocation &inv) {
    // SIGINT and SIGTERM end it at once, even in a read that blocks, and
    // leave the chart's file as it was: whole or not there, never a part or
    // a temporary file.
    EndOnStopSignalsAfter(DropReplacementForExit);
    // No operand means the same as "-". The readable name made from it next is used in both error
    // messages, so they speak of standard input and not of a dash.
    const std::string_view input = inv.operands.empty() ? "-" : inv.operands.front();
    const std::string name = input == "-" ? "standard input" : "'" + std::string(input) + "'";
    std::string csv, error;
    if (!ReadAll(input, csv, error)) {
        PrintError("cannot read " + name + ": " + error);
        return kExitChart;
    }
    // Reading and charting are finished before any output is touched, so bad input leaves both
    // standard output and the target file without a byte written.
    const CsvChart chart = ChartFromWatchCsv(csv);
    if (!chart.error.empty()) {
        PrintError(name + " is not watch --csv output: " + chart.error);
        return kExitChart;
    }
    if (!inv.output || *inv.output == "-") return Emit(chart.svg) ? kExitOk : kExitOutput;
    const std::string path(*inv.output);
    if (!ReplaceFile(path, chart.svg, error)) {
        PrintError("cannot write the chart to '" + path + "': " + error);
        return kExitOutput;
    }
    return kExitOk;
}

int RunCapture(const Invocation &inv) {
    // SIGINT and SIGTERM end it at once, by the signal, with no manifest, or a
    // whole one; a file-size limit fails the write at hand (EFBIG) instead of
    // ending the process in the middle of a file.
    EndOnStopSignalsAfter(AbandonCaptureForExit);
    signal(SIGXFSZ, SIG_IGN);
    // The second argument tells whether stderr is a terminal. The switch has no default:
    // kWriteFailed, and any value added later without a case, leaves it and ends as kExitOutput.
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

// Fills one report from either of two sources, a recorded session or the device's files, and then
// prints and judges it the same way. session stays empty for a device check, which is how the
// output functions can tell the two apart.
int RunCheck(const Invocation &inv) {
    const std::string_view failOn = inv.failOn.value_or("error");
    const std::optional<std::string> root = DeviceRootOf(inv);
    CheckReport report;
    std::optional<SessionFacts> session;
    if (!inv.operands.empty()) {
        // A session brings its own files, so a root given next to it would have no effect; the
        // pair is refused as a usage error before anything is read.
        if (inv.root) return UsageError(inv, "a session DIR and option --root exclude each other");
        session.emplace();
        session->dir = std::string(inv.operands[0]);
        std::string error;
        if (CheckSession(session->dir, report, *session, error) != kCheckDone) {
            PrintError("cannot check '" + session->dir + "': " + error);
            return kExitChart;
        }
    } else {
        report = CheckDevice();
    }
    const std::string out = inv.json ? CheckJson(report, root, session, failOn, inv.compact)
                                     : ForOutput(CheckText(report, root, session));
    if (!Emit(out)) return kExitOutput;
    // The verdict comes after the report is out, so the findings are shown whether or not the
    // check fails. When the output itself failed, kExitOutput has already been returned and the
    // verdict is not given.
    return FailsAt(report, failOn) ? kExitFindings : kExitOk;
}

// record and replay take SIGINT and SIGTERM themselves and stop between two
// samples with 128 + the signal; the process then dies by it, as a shell
// expects of a command it runs in a loop.
int ByStopSignal(int status) {
    // Undoes the 128 + signal form: 130 gives 2, which is SIGINT. DieBySignal does not return, so
    // only other statuses reach the line below and pass through unchanged.
    if (status == 128 + SIGINT || status == 128 + SIGTERM) DieBySignal(status - 128);
    return status;
}

// Turns the operands and options into a RecordPlan. The first operand is the session's folder and
// the others are scenes, which must have a read route; with the folder alone the scenes of the
// status report are recorded.
int RunRecord(const Invocation &inv) {
    RecordPlan plan;
    if (inv.operands.size() > 1) {
        // Skips the folder. For the operands "out vbat ibat" the span covers vbat and ibat; the
        // size test above makes sure that at least one name is left.
        const std::span<const std::string_view> names(inv.operands.begin() + 1, inv.operands.end());
        if (int rc = ResolveScenes(names, Direction::kRead, plan.scenes); rc != kExitOk) return rc;
    } else {
        plan.scenes = StatusReportScenes();
    }
    plan.intervalMs = inv.intervalMs.value_or(kDefaultIntervalMs);
    // Count and duration are handed on as optional values, so an option that was not given stays
    // unset and does not turn into a limit of 0.
    plan.count = inv.count;
    plan.durationMs = inv.durationMs;
    plan.maxBytes = inv.maxBytes.value_or(kDefaultMaxSessionBytes);
    plan.progress = isatty(STDERR_FILENO) == 1;
    return ByStopSignal(RecordSession(std::string(inv.operands[0]), plan));
}

// Plays a session into the root given by --into. inv.into is dereferenced without a test, so it
// must be set before this runs; the speed is 1000 when no --speed was given.
int RunReplay(const Invocation &inv) {
    ReplayPlan plan;
    plan.speedMilli = inv.speedMilli.value_or(1000);
    plan.loop = inv.loop;
    return ByStopSignal(ReplaySession(std::string(inv.operands[0]), std::string(*inv.into), plan));
}

// The operands are views and CompareDirs takes strings, so each is copied in the order given. The
// status it returns is the command's own, as there is nothing left to print here.
int RunCompare(const Invocation &inv) {
    return CompareDirs(std::vector<std::string>(inv.operands.begin(), inv.operands.end()), inv.json,
                       inv.compact);
}

int RunReport(const Invocation &inv) {
    return WriteReport(std::vector<std::string>(inv.operands.begin(), inv.operands.end()),
                       inv.output);
}

int RunScenes(const Invocation &inv) {
    return Emit(inv.json ? SceneTableJson(inv.compact) : SceneTable()) ? kExitOk : kExitOutput;
}

// Without a policy option the list comes straight from the library's table. The two policy forms
// need real paths, so they first have PlaceNodes resolve each node against the device root.
int RunNodes(const Invocation &inv) {
    if (!inv.sepolicy && !inv.initRc) {
        return Emit(inv.json ? NodesJson(inv.compact) : NodeTable()) ? kExitOk : kExitOutput;
    }
    std::vector<PlacedNode> nodes;
    std::string origin;
    // Here a value means failure: the optional holds the error message, and an empty one says that
    // nodes and origin are filled and can be used.
    if (std::optional<std::string> error = PlaceNodes(DeviceRootOf(inv), nodes, origin)) {
        PrintError(*error);
        return kExitBadRoot;
    }
    // The init lines are chosen whenever initRc is set; the domain matters only to the SELinux
    // text and falls back to kDefaultPolicyDomain.
    Print(inv.initRc ? InitRcText(nodes, origin)
                     : SepolicyText(nodes, inv.domain.value_or(kDefaultPolicyDomain), origin));
    return kExitOk;
}

// The two numbers after each help text are the least and greatest operand counts, and run
// functions index operands by them: RunSet needs its 2, RunCapture its 1. The flags list what a
// command takes. get, dump, status, watch and check carry kEndsOnSignal, while capture and plot
// call EndOnStopSignalsAfter themselves and record and replay stop between samples, so a new
// command must settle how it ends on a signal.
constexpr Command kCommands[] = {
    {"get", "SCENE... [--json]", "print the value of each SCENE",
     "Reads each SCENE with KvCommGetPowerState and prints one line per scene, in the\n"
     "order given: \"SCENE: VALUE\", the value text without the node's trailing newline\n"
     "(a value of several lines prints as it is), or \"SCENE: error CODE (MEANING)\" when\n"
     "the library returns a non-zero code. Every SCENE is checked before the first read:\n"
     "one without a read route (write-only, see 'chargerctl scenes') is refused with exit\n"
     "status 2. Exit status 0 only when every read returned 0.\n"
     "\n"
     "  --json     print {\"schema_version\", \"scenes\"} instead, one object per SCENE in\n"
     "             the order given, as dump --json writes them\n"
     "  --compact  with --json: the document on one line\n",
     1, SIZE_MAX, kJsonOption | kDeviceOptions | kEndsOnSignal, RunGet},
    {"set", "SCENE VALUE", "apply VALUE to SCENE",
     "Calls KvCommSetPowerState with SCENE and VALUE and prints \"SCENE: ok\" or\n"
     "\"SCENE: error CODE (MEANING)\". An unknown SCENE is refused before anything is\n"
     "written (exit status 3), and so is one without a write handler (read-only, see\n"
     "'chargerctl scenes'; exit status 2). Exit status 0 only when the write returned 0.\n"
     "A VALUE that begins with '-' and is not a negative number follows \"--\".\n"
     "\n"
     "Some writes pause, as the library waits for the hardware: hiz 3 s (0 or 1);\n"
     "adaptor_online 3 s for the value 0 (a device with the sc path);\n"
     "charge_mode_setting 1 s, 2 s for a charge mode with a companion path (none for\n"
     "the buck selections 9 to 11); buck_chrg_only and aux_buck_chrg_only 1 s for a\n"
     "value other than 0; acr_rt_detect 1 s per poll of its node, up to 8 s, until\n"
     "the node reports a result.\n",
     2, 2, kDeviceOptions, RunSet},
    {"dump", "[--json]", "read every scene that has a read route",
     "Reads every scene that has a read route, in table order, and prints a table of\n"
     "SCENE, ID, RESULT and VALUE; a scene read as another one shows as \"SCENE (as OTHER)\".\n"
     "Values are one line each: \\\\, \\n, \\r, \\t and \\xHH stand for a backslash, control\n"
     "bytes and bytes that are not valid UTF-8. Exit status 0 once the table is printed.\n"
     "A charge-test result scene (hvc_result, lvc_result, sc_result, hsc_result,\n"
     "mainsc_result, mainhsc_result, auxsc_result, auxhsc_result, bucksc_result) pauses\n"
     "1 s when its test failed, while the library has the kernel dump its log.\n"
     "\n"
     "  --json     print {\"schema_version\", \"scenes\"} instead, \"scenes\" an array of\n"
     "             {\"scene\", \"id\", \"reads_as\" (null unless the scene reads as\n"
     "             another), \"result\", \"value\", \"error\"}: the value without its\n"
     "             trailing newline, or null after a non-zero result, with \"error\":\n"
     "             {\"code\": \"read_failed\", \"reason\"} naming the files that cannot be\n"
     "             read and the system's error. The JSON is ASCII: quotes, backslashes\n"
     "             and control characters are escaped, every other non-ASCII character\n"
     "             is written \\uXXXX, and a byte that is not part of valid UTF-8\n"
     "             stands for U+00XX and appears as \\u00XX.\n"
     "  --compact  with --json: the document on one line\n",
     0, 0, kJsonOption | kDeviceOptions | kEndsOnSignal, RunDump},
    {"status", "[--json]", "the battery and charger at a glance, in units",
     "Reads the battery and charger scenes once and prints what they say, like dumpsys\n"
     "battery or upower -d: one line per figure under the headings battery and charger,\n"
     "and main battery and aux battery on a device with two batteries (a battery\n"
     "identity, Battery_SN, of two non-empty lines). Each figure is computed from its\n"
     "scene's value and printed with its unit. A scene that fails, gives no value or\n"
     "gives a value the figure cannot use shows as \"unavailable (SCENE: REASON)\",\n"
     "never as a value of the tool's own; after a failed read the reason names the\n"
     "scene's files that cannot be read and the system's error. The current is shown\n"
     "as a magnitude; its direction comes from the status word (Charging, Discharging,\n"
     "Not charging, Full), from the sign only where there is none, and where the sign\n"
     "disagrees with the word the device's convention is noted (many drivers report\n"
     "discharge as positive). When none of the battery's files exists, one line on\n"
     "stderr says so and suggests --root (a capture or a simulated phone), with exit\n"
     "status 11. Exit status 0 once the report is printed.\n"
     "\n"
     "The figures, their scenes and units:\n"
     "%STATUS_FIELDS%"
     "\n"
     "  --json     print {\"schema_version\", \"battery\", \"batteries\", \"charger\"}\n"
     "             instead: \"battery\" the pack's figures under keys that end with\n"
     "             their unit (voltage_v, current_a, temperature_celsius, ...) with\n"
     "             current_direction (charging, discharging, not_charging, full or\n"
     "             null) and current_sign_convention (positive_charging,\n"
     "             positive_discharging, unknown); \"batteries\" one object per battery\n"
     "             (name: battery, or main and aux; cycle_count, serial_number);\n"
     "             \"charger\" online and type. Numbers as numbers, yes and no as true\n"
     "             and false, text as strings; an unavailable figure is null, with\n"
     "             KEY_error beside it: {\"code\" (read_failed, no_value,\n"
     "             unexpected_value, unknown), \"reason\"}\n"
     "  --compact  with --json: the document on one line\n",
     0, 0, kJsonOption | kDeviceOptions | kEndsOnSignal, RunStatus},
    {"watch", "SCENE... [--interval S] [--count N] [--json|--csv] [--svg FILE]",
     "print each change of the SCENEs' values",
     "Reads the SCENEs now and then every interval, and prints a line for each scene\n"
     "whose value or result code changed since the sample before, every scene at the\n"
     "first sample: \"TIME SCENE: VALUE\" or \"TIME SCENE: error CODE (MEANING)\", TIME\n"
     "being the local time in RFC 3339 form with milliseconds\n"
     "(2025-01-31T14:05:09.250+01:00). Each sample is written out before the next one\n"
     "is taken. It stops after --count samples with exit status 0, or at once when it\n"
     "receives SIGINT (Ctrl-C) or SIGTERM, even inside a read that blocks: it dies by\n"
     "the signal (a shell shows 130 or 143); the lines written before are whole. A\n"
     "SCENE without a read route is refused with exit status 2.\n"
     "\n"
     "  --interval S  seconds from one sample to the next: above 0, at most 86400, with\n"
     "                at most three decimals (default 1)\n"
     "  --count N     stop after N samples\n"
     "  --json        one line per change instead, an object {\"schema_version\",\n"
     "                \"time\", \"scene\", \"id\", \"reads_as\", \"result\", \"value\",\n"
     "                \"error\"} with the members dump --json gives a scene (--compact\n"
     "                is taken and changes nothing: each line is one document)\n"
     "  --csv         a header \"time,elapsed_s,SCENE...\", then one row per sample,\n"
     "                changed or not: the time, the seconds since the first sample and\n"
     "                each value, quoted as RFC 4180 quotes; empty after a failed read\n"
     "  --svg FILE    at the end write the chart of the run's samples to FILE, as plot\n"
     "                makes it from the --csv rows: after --count samples, or when\n"
     "                SIGINT or SIGTERM ends the run, then with the samples printed\n"
     "                before (and then dies by the signal). FILE is replaced\n"
     "                whole once the chart is complete; a FILE whose folder takes no\n"
     "                new file is refused before the first sample (exit status 5)\n",
     1, SIZE_MAX,
     kJsonOption | kCsvOption | kPaceOptions | kSvgOption | kDeviceOptions | kEndsOnSignal,
     RunWatch},
    {"check", "[DIR] [--json] [--fail-on LEVEL]",
     "check the battery's files against the kernel's units",
     "Reads the battery's files of the kernel's power-supply class\n"
     "(/sys/class/power_supply/battery/: capacity, status, voltage_now, current_now,\n"
     "temp, voltage_ocv, charge_counter, charge_full, charge_full_design) on the device,\n"
     "or below the device root (a capture, a simulated phone), and applies the rules\n"
     "below: one line per finding, its severity, its rule and a reason naming the file\n"
     "and its value; then the current's sign convention (positive while charging is the\n"
     "kernel's, and what status expects; many drivers report the reverse) and the\n"
     "counts. A file that is not there is left out, except the five every battery\n"
     "has. Nothing is written. Exit status 0 when no finding is at or above the\n"
     "--fail-on level, 10 otherwise.\n"
     "\n"
     "With DIR, a session that record made: the rules on the battery's files as the\n"
     "session started (its capture), then the session rules (node-frozen,\n"
     "level-against-current) over every sample of DIR/nodes.log; DIR is read through\n"
     "its descriptor, on a device build too, and --root does not apply. A DIR that is\n"
     "no finished session, or whose files are damaged, is refused with the reason and\n"
     "exit status 7.\n"
     "\n"
     "The rules, their ids and severities:\n"
     "%CHECK_RULES%"
     "\n"
     "  --fail-on LEVEL  the lowest severity that fails the check: info, warning or\n"
     "                   error (the default), or never\n"
     "  --json           print {\"schema_version\", \"root\" (null on the device's own\n"
     "                   paths and for a session), \"session\" (null, or {\"dir\",\n"
     "                   \"samples\", \"duration_s\"}), \"current_sign_convention\"\n"
     "                   (positive_charging, positive_discharging, unknown),\n"
     "                   \"fail_on\", \"passed\", \"counts\": {\"error\", \"warning\",\n"
     "                   \"info\"}, \"findings\": [{\"rule\", \"severity\", \"file\",\n"
     "                   \"value\" (null when the file was not read), \"reason\",\n"
     "                   \"sample\" (a session rule's sample, else null)}]} instead\n"
     "  --compact        with --json: the document on one line\n",
     0, 1, kJsonOption | kFailOnOption | kDeviceOptions | kEndsOnSignal, RunCheck},
    {"capture", "DIR", "copy what the library reads into DIR, a replayable root", kCaptureHelp, 1,
     1, kDeviceOptions, RunCapture},
    {"record", "DIR [SCENE...] [--interval S] [--count N|--duration D] [--max-size SIZE]",
     "record a session: the start state, then each change over time", kRecordHelp, 1, SIZE_MAX,
     kPaceOptions | kRecordOptions | kDeviceOptions, RunRecord},
    {"replay", "DIR --into ROOT [--speed N] [--loop]",
     "play a recorded session back into ROOT, a device root", kReplayHelp, 1, 1, kReplayOptions,
     RunReplay},
    {"compare", "A B [C...] [--json]", "captures or sessions side by side, what differs marked",
     kCompareHelp, 2, SIZE_MAX, kJsonOption, RunCompare},
    {"report", "DIR... [-o FILE.html]", "one self-contained HTML page of recorded sessions",
     kReportHelp, 1, SIZE_MAX, kOutputOption, RunReport},
    {"scenes", "[--json]", "list the scene table with read routes and write families",
     "Lists the scene table in stored order: position, id, name, read route (\"as OTHER\n"
     "(ID)\" for a scene read as another one) and write family. Exit status 0.\n"
     "\n"
     "  --json     print {\"schema_version\", \"scenes\"} instead, \"scenes\" an array of\n"
     "             {\"position\", \"id\", \"name\", \"read\" (node, charger-status,\n"
     "             battery-identity, test-result, soh-service, as or none),\n"
     "             \"reads_as\" (null unless read is as), \"write\" (integer, text or\n"
     "             none)}\n"
     "  --compact  with --json: the document on one line\n",
     0, 0, kJsonOption, RunScenes},
    {"nodes", "[--json [--compact] | --sepolicy [--domain NAME] | --init-rc]",
     "list every file the library opens, with direction and scenes",
     "Lists every file the library opens, in the order of its node list: the device\n"
     "path, the direction (read, write, read-write, or create: written, and made when it\n"
     "is missing) and the scenes whose read or write opens it; a scene read as another\n"
     "one opens that one's files and is not listed again. Nothing is opened: the list\n"
     "is the library's own, the files a device's SELinux policy must give each caller's\n"
     "domain access to. Exit status 0.\n"
     "\n"
     "  --json         print {\"schema_version\", \"nodes\"} instead, \"nodes\" an array\n"
     "                 of {\"path\", \"direction\", \"scenes\"}, the scenes an array of\n"
     "                 names\n"
     "  --compact      with --json: the document on one line\n"
     "  --sepolicy     print the SELinux policy for a caller's domain instead: the types\n"
     "                 and allow rules (DOMAIN.te), the genfs_contexts lines of the\n"
     "                 sysfs and proc files, the file_contexts lines of /dev/dsm and of\n"
     "                 the folder of the file the library creates, and the\n"
     "                 property_contexts and service_contexts lines, each part under a\n"
     "                 \"# ==== FILE ====\" banner. Files are labelled at their real\n"
     "                 paths: each node's path is resolved on the device, below the\n"
     "                 device root (--root), or taken from the manifest of a capture\n"
     "                 given as the root (its \"resolved_path\"); a node that is not\n"
     "                 there goes in its folder's real folder, and is named in a\n"
     "                 comment. Exit status 4 for a root that is no directory or a\n"
     "                 manifest that cannot be read.\n"
     "  --domain NAME  the caller's domain (default chargerctl)\n"
     "  --init-rc      print the init .rc lines for the files the library writes\n"
     "                 instead, at their real paths as for --sepolicy: chown to system\n"
     "                 and chmod on boot, and the folder of the file it creates made in\n"
     "                 post-fs-data.\n",
     0, 0, kJsonOption | kPolicyOptions, RunNodes},
    {"plot", "[FILE|-] [-o SVG]", "the chart of a watch --csv output, as SVG",
     "Reads what watch --csv wrote from FILE, or from standard input when FILE is \"-\"\n"
     "or not given, and writes its chart as SVG to standard output: a panel for each\n"
     "scene column, one above the other on a shared time axis in seconds, each value in\n"
     "the unit of its status figure (vbat in V, ibat in A, batt_temp in \u00b0C, ...). A\n"
     "failed read (an empty cell) or a value that is not a number breaks the line. An\n"
     "input that is not watch --csv output, or that cannot be read, is refused with the\n"
     "reason (the line at fault) and exit status 7, and nothing is written: so is a\n"
     "header of more scenes than the chart's panels can hold (201). Each panel's line\n"
     "is thinned to the plot's width, keeping each pixel column's least and greatest\n"
     "values, so a chart of any number of rows stays of a size to draw. SIGINT and\n"
     "SIGTERM end plot at once, by the signal (a shell shows 130 or 143); the chart's file is "
     "then\n"
     "the one before or the whole new chart, never a part, and no temporary file is\n"
     "left.\n"
     "\n"
     "  -o, --output SVG  write the chart to the file SVG instead (\"-\": standard\n"
     "                    output); the file is replaced whole once the chart is\n"
     "                    complete\n",
     0, 1, kOutputOption, RunPlot},
};

}  // namespace

// The span points at the constant table, which lives as long as the process, so callers may keep
// it and pointers into it.
std::span<const Command> Commands() { return kCommands; }

// Compares whole names, case included, so an abbreviation finds nothing. The result points into
// the table, or is null for an unknown name, which the caller has to test.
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
        // Every bit asked for must be present, not just one of them: with two flags in options, a
        // command that has one of the two is left out. For options 0 the test holds for each
        // command.
        if ((command.options & options) == options) names.push_back(command.name);
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        // The last name is joined by " and " and the ones before it by a comma. With four names, i
        // = 1 and 2 put ", " in front and i = 3 puts " and "; a single name gets no joiner, and no
        // match gives an empty string.
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace chargerctl
