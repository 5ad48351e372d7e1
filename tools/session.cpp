/*
 * Records a session into a directory and parses its node log back. RecordSession captures the
 * device once, then takes samples on a fixed time grid: each adds a row of scene values to one log
 * and, to the other, a sample line followed by the nodes whose state differs from the last one
 * logged. The manifest is written last, once the totals are known. ReadNodeLog accepts the format
 * that ChangeText and the sample lines produce, so the two sides must change together. Size is
 * accounted for before each write, so that a session stopped by its limit still has room for the
 * manifest.
 */
#include "session.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "battery_status.h"
#include "capture.h"
#include "catalog/nodes.h"
#include "charger_interface.h"
#include "charger_version.h"
#include "cli_options.h"
#include "cli_output.h"
#include "sample_pacer.h"
#include "scene_forms.h"
#include "session_folder.h"
#include "text_forms.h"

namespace chargerctl {

namespace {

namespace fs = std::filesystem;

using Clock = long long;  // nanoseconds of CLOCK_MONOTONIC

// Divides by 1024 until the figure is below it or TiB is reached: 1536 gives "1.5 KiB", 1000 gives
// "1000 bytes".
std::string SizeText(double bytes) {
    const char *units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    size_t u = 0;
    while (bytes >= 1024 && u + 1 < std::size(units)) {
        bytes /= 1024;
        ++u;
    }
    char text[48];
    if (u == 0) {
        std::snprintf(text, sizeof(text), "%.0f bytes", bytes);
    } else {
        std::snprintf(text, sizeof(text), "%.1f %s", bytes, units[u]);
    }
    return text;
}

std::string Seconds(long long ms) { return FixedDecimal(ms, 3, 3); }

struct SceneReading {
    int code;
    std::string text;
};

SceneReading ReadOne(const kv::Scene &scene) {
    char result[CHARGER_RESULT_BUFFER_SIZE] = {};  // the extra byte stays zero
    const int code = KvCommGetPowerState(scene.name, result);
    // The length is bounded, so a result that fills its whole size without a closing zero is still
    // taken correctly. The text is kept on failure too; users check code first.
    return {code, std::string(result, strnlen(result, CHARGER_RESULT_SIZE))};
}

// One row of scenes.csv, as watch --csv writes it.
std::string SceneRow(const std::string &time, long long elapsedMs,
                     const std::vector<SceneReading> &readings) {
    std::string row = CsvField(time) + "," + FixedDecimal(elapsedMs, 3, 3);
    for (const SceneReading &r : readings) {
        // The comma is written even for a failed reading, which leaves its field empty and keeps
        // later values under their own headings.
        row += ",";
        if (r.code == 0) row += CsvField(WithoutTrailingNewline(r.text));
    }
    return row + "\n";
}

// The readings keep the order of scenes, so index i pairs a reading with its scene in the row, the
// progress line and the failure notes.
std::vector<SceneReading> ReadScenes(const std::vector<const kv::Scene *> &scenes) {
    std::vector<SceneReading> readings;
    readings.reserve(scenes.size());
    for (const kv::Scene *scene : scenes) readings.push_back(ReadOne(*scene));
    return readings;
}

// Held content is preceded by its byte count, so it may contain newlines or text that looks like a
// log line: the three bytes "87\n" are logged with size 3, then the bytes, then a closing newline.
// The other kinds take one line, and their reason is whatever follows the path.
std::string ChangeText(const NodeChange &change) {
    switch (change.state.kind) {
        case NodeState::Kind::kHeld:
            return "held " + change.path + " " + std::to_string(change.state.bytes.size()) + "\n" +
                   change.state.bytes + "\n";
        case NodeState::Kind::kAbsent:
            return "absent " + change.path + " " + change.state.reason + "\n";
        case NodeState::Kind::kStandIn:
            return "standin " + change.path + " " + change.state.reason + "\n";
    }
    return {};
}

// Takes the copy by value so that the content can be moved into the state instead of being copied
// again.
NodeState StateOf(NodeCopy copy) {
    NodeState state;
    if (copy.read) {
        state.kind = NodeState::Kind::kHeld;
        state.bytes = std::move(copy.bytes);
    } else {
        state.kind = copy.standIn ? NodeState::Kind::kStandIn : NodeState::Kind::kAbsent;
        state.reason = copy.reason;
    }
    return state;
}

// The start state as the capture stored it in DIR: what a replay's ROOT
// holds before the first sample.
NodeState StoredState(const SafeFolder &folder, const char *devicePath) {
    NodeState state;
    std::string bytes;
    // The leading slash is dropped to make the device path relative to the session folder.
    switch (folder.Look(devicePath + 1, &bytes, kMaxCaptureFileSize)) {
        case SafeFolder::Entry::kFile:
            state.kind = NodeState::Kind::kHeld;
            state.bytes = std::move(bytes);
            break;
        // A folder in a node's place stands for a node that exists but has no stored content.
        case SafeFolder::Entry::kFolder:
            state.kind = NodeState::Kind::kStandIn;
            state.reason = "not read at the start";
            break;
        default:
            state.reason = "not read at the start";
            break;
    }
    return state;
}

// What could not be read during the session, by item.
struct NotRead {
    std::string kind;     // "node" or "scene"
    std::string subject;  // the path or the scene
    std::string code;     // a JSON value: the capture's reason word, or the result code
    std::string reason;
    // The number of the sample at which the item first failed.
    unsigned long long first = 0;
    unsigned long long samples = 0;
};

// Gathers failures by item, so a node that fails in a thousand samples takes one manifest entry
// with a count. The map owns the items and order_ keeps them in order of first failure; its
// pointers stay valid because adding to a std::map does not move existing elements.
class NotReadLog {
  public:
    void Note(const std::string &kind, const std::string &subject, const std::string &code,
              const std::string &reason, unsigned long long sample) {
        // The kind is part of the key, so a node and a scene with the same text stay separate.
        auto [it, added] = items_.try_emplace(kind + " " + subject);
        if (added) {
            order_.push_back(&it->second);
            // The count starts at 0 because the increment below also counts this first failure.
            // Later failures keep the first code and reason, even if theirs differ.
            it->second = {kind, subject, code, reason, sample, 0};
        }
        ++it->second.samples;
    }
    std::string Json() const {
        std::string json = "[";
        for (const NotRead *item : order_) {
            json += (item == order_.front() ? "\n    " : ",\n    ");
            // The code is inserted as it stands, since Note is given a ready JSON value; the other
            // texts are quoted here.
            json += "{\"kind\": " + JsonString(item->kind) + ", " +
                    (item->kind == "node" ? "\"path\": " : "\"scene\": ") +
                    JsonString(item->subject) + ", \"error\": {\"code\": " + item->code +
                    ", \"reason\": " + JsonString(item->reason) +
                    "}, \"first_sample\": " + std::to_string(item->first) +
                    ", \"samples\": " + std::to_string(item->samples) + "}";
        }
        return json + (order_.empty() ? "]" : "\n  ]");
    }

  private:
    std::map<std::string, NotRead> items_;
    std::vector<const NotRead *> order_;
};

// The progress line of a terminal: elapsed time, samples, the last values.
void ShowProgress(long long elapsedMs, unsigned long long samples,
                  const std::vector<const kv::Scene *> &scenes,
                  const std::vector<SceneReading> &readings) {
    const long long s = elapsedMs / 1000;
    char head[64];
    // The carriage return redraws the line in place. 3725000 ms shows as 1:02:05.
    std::snprintf(head, sizeof(head), "\rrecord: %lld:%02lld:%02lld, %llu samples", s / 3600,
                  s / 60 % 60, s % 60, samples);
    std::string line = head;
    // Scenes are added only while the line is under 110 characters; the cut below then handles a
    // last value that runs too long.
    for (size_t i = 0; i < scenes.size() && line.size() < 110; ++i) {
        line += ", " + std::string(NameOf(*scenes[i])) + " ";
        line += readings[i].code == 0 ? TableCell(WithoutTrailingNewline(readings[i].text))
                                      : std::string("error ") + std::to_string(readings[i].code);
    }
    if (line.size() > 120) line = line.substr(0, 117) + "...";
    // Erases what a longer earlier line left behind; added after the cut so that the sequence
    // itself is never shortened.
    line += "\033[K";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Uses the error-code forms, so a failure while walking the tree ends the sum there instead of
// throwing.
unsigned long long TreeBytes(const std::string &dir) {
    unsigned long long total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    }
    return total;
}

// The order is the precedence: a signal outranks the size limit, and the plan's own end is named
// only when neither applied.
const char *EndedByWord(int signal, bool sizeLimit, bool duration) {
    if (signal != 0) return "signal";
    if (sizeLimit) return "size limit";
    return duration ? "duration" : "count";
}

}  // namespace

// The scenes that the status report needs, in the order of its fields and each once, as several
// fields may use the same scene. Ids without a scene are skipped.
std::vector<const kv::Scene *> StatusReportScenes() {
    std::vector<const kv::Scene *> scenes;
    auto add = [&scenes](KvSceneId id) {
        const kv::Scene *scene = kv::SceneOf(id);
        if (scene != nullptr && std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) {
            scenes.push_back(scene);
        }
    };
    for (const StatusField &field : StatusFields()) {
        add(field.scene);
        // A ratio is worked out from two scenes, so the second must be recorded as well.
        if (field.form == FigureForm::kRatioPercent) add(field.ofScene);
    }
    add(KvSceneId::kBatterySn);
    return scenes;
}

// The checks on size and place come first, while nothing is on disk. Then stop signals are
// blocked, the start capture is made, the logs are opened and the sampling loop runs. The exit
// status tells how it ended; a session ended by a signal or by the size limit still gets its
// manifest.
int RecordSession(const std::string &dir, const RecordPlan &plan) {
    // The scenes once, before anything is written: the least a sample takes.
    const std::string probeTime = LocalTimestamp();
    // The probe reads the scenes for real, so the estimate rests on this device's values. A row of
    // 60 bytes gives 60 + 11 + 8 = 79.
    const size_t leastSample = SceneRow(probeTime, 0, ReadScenes(plan.scenes)).size() +
                               std::strlen("sample 1 0\n") + 8;  // the number's digits grow
    std::optional<unsigned long long> planned = plan.count;
    if (plan.durationMs) {
        // The extra one is the sample at time 0: 60000 ms at every 10000 gives 7 samples, at 0, 10
        // and so on up to 60 s. The loop's own duration test ends at the same number.
        planned = static_cast<unsigned long long>(*plan.durationMs / plan.intervalMs) + 1;
    }
    // Multiplied as doubles, since a very large count could overflow the integer product and pass
    // the test.
    if (planned && static_cast<double>(*planned) * static_cast<double>(leastSample) >
                       static_cast<double>(plan.maxBytes)) {
        PrintError("record: " + std::to_string(*planned) + " samples of at least " +
                   std::to_string(leastSample) + " bytes each take more than the session may (" +
                   SizeText(static_cast<double>(plan.maxBytes)) +
                   ", --max-size); nothing was recorded");
        return kExitSessionSize;
    }
    // Tested before the capture, which would otherwise put the session's own files inside the tree
    // being recorded.
    if (const std::optional<std::string> root = DeviceRootOf(Invocation{});
        root && PathWithin(dir, *root)) {
        PrintError("record directory '" + dir + "' is in the device root that it would record");
        return kExitCaptureDir;
    }

    // From here a stop signal ends the session after the sample being taken.
    const sigset_t stop = StopSignalSet();
    // Blocked signals stay pending instead of ending the process, which lets sigpending see them
    // in the loop and WaitUntilOrStopped take them.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    switch (CaptureDevice(dir, plan.progress)) {
        case CaptureResult::kDone:
            break;
        case CaptureResult::kRefusedDir:
            return kExitCaptureDir;
        case CaptureResult::kWriteFailed:
            return kExitOutput;
    }
    const std::string startTime = LocalTimestamp();
    std::string error;
    std::optional<SafeFolder> folder = SafeFolder::Open(dir, error);
    if (!folder) {
        PrintError("cannot open '" + dir + "': " + error);
        return kExitOutput;
    }
    // Returns the exit status as well as printing, so a failed write can be reported and left in
    // one statement.
    auto cannotWrite = [&dir](const char *file) {
        PrintError("cannot write '" + dir + "/" + file + "': " + std::strerror(errno));
        return kExitOutput;
    };
    const int nodesFd = folder->CreateNew(kNodeLog);
    if (nodesFd < 0) return cannotWrite(kNodeLog);
    const int scenesFd = folder->CreateNew(kSceneLog);
    if (scenesFd < 0) {
        close(nodesFd);
        return cannotWrite(kSceneLog);
    }
    // Closes both logs on each return from here on, the early ones after a failed write included.
    struct Closer {
        int a, b;
        ~Closer() {
            close(a);
            close(b);
        }
    } closer{nodesFd, scenesFd};

    // Two parallel lists: state[i] is the last logged state of nodes[i], beginning with the start
    // capture. Nodes that cannot be read are left out, as ReadableNodePath refuses them on reading
    // back.
    std::vector<const kv::NodeRow *> nodes;
    std::vector<NodeState> state;
    for (const kv::NodeRow &row : kv::kNodeRows) {
        if (!kv::Readable(row.direction)) continue;
        nodes.push_back(&row);
        state.push_back(StoredState(*folder, row.path));
    }
    const std::string header = CsvHeader(plan.scenes);
    // Both headers are written before the folder is measured, so the running size includes them.
    if (!WriteAll(nodesFd, kNodeLogHeader)) return cannotWrite(kNodeLog);
    if (!WriteAll(scenesFd, header)) return cannotWrite(kSceneLog);
    // The capture and the two headers.
    unsigned long long written = TreeBytes(dir);
    unsigned long long sampleBytes = 0;  // of every sample
    size_t largestSample = 0;

    std::printf(
        "record: a sample every %s s into %s: %zu bytes now (its row of %s and its "
        "line in %s), and each node that changes; at most %s (--max-size)\n",
        Seconds(plan.intervalMs).c_str(), dir.c_str(), leastSample - 8, kSceneLog, kNodeLog,
        SizeText(static_cast<double>(plan.maxBytes)).c_str());
    // Flushed so that the line is seen now and not at the end of a long recording when standard
    // output is buffered.
    std::fflush(stdout);

    NotReadLog notRead;
    const std::optional<std::string> root = DeviceRootOf(Invocation{});
    std::string scenes;
    for (const kv::Scene *scene : plan.scenes) {
        scenes += (scenes.empty() ? "" : ", ") + JsonString(NameOf(*scene));
    }
    struct Manifest {
        std::string text;
        unsigned long long total;  // the session's size with the manifest
        double perSample, perHour;
    };
    // The manifest of the session as it stands; written is the size of
    // every other file.
    auto makeManifest = [&](const std::string &endedBy, unsigned long long samples,
                            long long lastElapsedMs, const std::string &endTime,
                            unsigned long long sampleBytes, size_t largestSample,
                            unsigned long long written) {
        // Samples can be 0, when a stop arrives before the first one or the first one does not
        // fit. The parameters hide the outer variables of the same names, which lets the size
        // check ask for the manifest of a sample not yet written.
        const double perSample = samples > 0 ? static_cast<double>(sampleBytes) / samples : 0;
        // 200 bytes per sample at 10000 ms is 200 * 360 = 72000 bytes per hour.
        const double perHour = perSample * 3600000.0 / static_cast<double>(plan.intervalMs);
        std::string manifest = "{\n";
        manifest += "  \"schema_version\": 1,\n";
        manifest += "  \"kind\": \"session\",\n";
        manifest += "  \"tool\": " + JsonString("chargerctl " CHARGER_VERSION) + ",\n";
        manifest +=
            "  \"library\": " + JsonString("lib_charger_interface " CHARGER_VERSION) + ",\n";
        manifest += "  \"root\": " + (root ? JsonString(*root) : std::string("null")) + ",\n";
        manifest += "  \"start_time\": " + JsonString(startTime) + ",\n";
        manifest += "  \"end_time\": " + JsonString(endTime) + ",\n";
        manifest += "  \"interval_s\": " + ExactDecimal(plan.intervalMs, 3) + ",\n";
        manifest += "  \"samples\": " + std::to_string(samples) + ",\n";
        manifest += "  \"duration_s\": " + ExactDecimal(lastElapsedMs, 3) + ",\n";
        manifest += "  \"ended_by\": " + JsonString(endedBy) + ",\n";
        manifest += "  \"scenes\": [" + scenes + "],\n";
        manifest +=
            "  \"files\": {\"start\": \"capture.json\", \"scenes\": " + JsonString(kSceneLog) +
            ", \"nodes\": " + JsonString(kNodeLog) + "},\n";
        // Built ahead of the size line because its length is part of the total. Adding 0.5 rounds
        // the averages to the nearest whole byte.
        const std::string tail = "  \"max_size_bytes\": " + std::to_string(plan.maxBytes) +
                                 ",\n  \"bytes_per_sample\": " +
                                 std::to_string(static_cast<unsigned long long>(perSample + 0.5)) +
                                 ",\n  \"largest_sample_bytes\": " + std::to_string(largestSample) +
                                 ",\n  \"bytes_per_hour\": " +
                                 std::to_string(static_cast<unsigned long long>(perHour + 0.5)) +
                                 ",\n  \"not_read\": " + notRead.Json() + "\n}\n";
        // The manifest's own size counts; its digits are known before it is written.
        const std::string sizeLine = "  \"size_bytes\": ";
        // The 2 is the comma and newline after the number, so rest is the whole manifest without
        // the digits of the total.
        const size_t rest = manifest.size() + sizeLine.size() + 2 + tail.size();
        unsigned long long total = written + rest;
        // The digits of the total count in the total, so it is worked out again until it settles:
        // 998 bytes without them gives 1001, then 1002, and 1002 again.
        for (int i = 0; i < 3; ++i) total = written + rest + std::to_string(total).size();
        manifest += sizeLine + std::to_string(total) + ",\n" + tail;
        return Manifest{std::move(manifest), total, perSample, perHour};
    };
    // The zero point of the session: elapsed times and due times are both counted from here, after
    // the capture is done.
    const Clock t0 = MonotonicNs();
    int signal = 0;
    bool sizeLimit = false;
    unsigned long long samples = 0;
    long long lastElapsedMs = 0;
    std::string endTime = startTime;
    std::vector<SceneReading> readings;
    for (unsigned long long number = 1;; ++number) {
        sigset_t pending;
        sigpending(&pending);
        // Catches a stop that arrived during the capture or the last sample. The wait with a due
        // time of 0 returns at once and takes the pending signal, which gives its number.
        if (sigismember(&pending, SIGINT) || sigismember(&pending, SIGTERM)) {
            signal = WaitUntilOrStopped(0);
            break;
        }
        const std::string time = LocalTimestamp();
        const long long elapsedMs = number == 1 ? 0 : (MonotonicNs() - t0) / 1000000;
        readings = ReadScenes(plan.scenes);
        std::string chunk =
            "sample " + std::to_string(number) + " " + std::to_string(elapsedMs) + "\n";
        std::vector<std::pair<size_t, NodeState>> changed;
        for (size_t i = 0; i < nodes.size(); ++i) {
            NodeCopy copy = CopyNode(nodes[i]->path);
            if (!copy.read) {
                // Noted before the comparison, so a node that stays unreadable is counted at each
                // sample although its unchanged state adds nothing to the log.
                notRead.Note("node", nodes[i]->path, JsonString(copy.reason),
                             copy.error.empty() ? copy.reason : copy.error, number);
            }
            NodeState now = StateOf(std::move(copy));
            // Compared with the last logged state, not the start: a value that goes 80, 81, 81, 80
            // after a start of 80 is logged at the second and fourth samples.
            if (now.SameAs(state[i])) continue;
            chunk += ChangeText({nodes[i]->path, now});
            // Kept aside until the sample has passed the size check and is written, so state
            // describes only what the log holds.
            changed.emplace_back(i, std::move(now));
        }
        for (size_t i = 0; i < readings.size(); ++i) {
            if (readings[i].code == 0) continue;
            notRead.Note("scene", std::string(NameOf(*plan.scenes[i])),
                         std::to_string(readings[i].code), ErrorText(readings[i].code), number);
        }
        const std::string row = SceneRow(time, elapsedMs, readings);
        // The sample must leave room for the manifest, which the end writes;
        // near the limit its size is taken as it would then be ("size limit"
        // is the longest ended_by, and the times' digits stay alike).
        const unsigned long long after = written + chunk.size() + row.size();
        // Building a manifest costs more than this sum, so it is done only within 4096 bytes of
        // the limit. With a limit of 100000, a size of 97000 leads to the exact check, and a total
        // of 98500 there still lets the sample in.
        if (after + 4096 > plan.maxBytes) {
            const size_t sample = chunk.size() + row.size();
            const Manifest end =
                makeManifest("size limit", number, elapsedMs, time, sampleBytes + sample,
                             std::max(largestSample, sample), after);
            if (end.total + 16 > plan.maxBytes) {
                // The sample is dropped whole: neither log has been touched, and the counters
                // still describe the last one written.
                sizeLimit = true;
                break;
            }
        }
        if (!WriteAll(nodesFd, chunk)) return cannotWrite(kNodeLog);
        if (!WriteAll(scenesFd, row)) return cannotWrite(kSceneLog);
        // Only now do the new states, the sizes and the last sample's figures move on, after both
        // writes succeeded.
        for (auto &[i, now] : changed) state[i] = std::move(now);
        written += chunk.size() + row.size();
        sampleBytes += chunk.size() + row.size();
        largestSample = std::max(largestSample, chunk.size() + row.size());
        samples = number;
        lastElapsedMs = elapsedMs;
        endTime = time;
        if (plan.progress) ShowProgress(elapsedMs, samples, plan.scenes, readings);
        if (plan.count && number >= *plan.count) break;
        // Due times are multiples of the interval from t0, so small delays do not add up. Unlike
        // SamplePacer, an overrun does not shift the grid: at 1000 ms, if sample 3 ends at 4500,
        // samples 4 and 5 follow without a wait and sample 6 is due at 5000.
        const long long nextMs = static_cast<long long>(number) * plan.intervalMs;
        if (plan.durationMs && nextMs > *plan.durationMs) break;
        signal = WaitUntilOrStopped(t0 + nextMs * 1000000LL);
        if (signal != 0) break;
    }
    // Ends the progress line, which has no newline of its own, so that later messages start on a
    // fresh line.
    if (plan.progress && samples > 0) std::fputc('\n', stderr);

    const std::string endedBy = EndedByWord(signal, sizeLimit, plan.durationMs.has_value());
    const Manifest manifest =
        makeManifest(endedBy, samples, lastElapsedMs, endTime, sampleBytes, largestSample, written);
    const unsigned long long total = manifest.total;
    const double perSample = manifest.perSample;
    const double perHour = manifest.perHour;
    // Written after the last sample, as its counts, end time and total size are final only now.
    if (!folder->Replace(kSessionManifest, manifest.text)) return cannotWrite(kSessionManifest);

    std::printf(
        "record: %llu samples over %s s into %s, %s: %.0f bytes per sample, %s per hour "
        "at this pace; ended by %s\n",
        samples, Seconds(lastElapsedMs).c_str(), dir.c_str(),
        SizeText(static_cast<double>(total)).c_str(), perSample, SizeText(perHour).c_str(),
        EndedByWord(signal, sizeLimit, plan.durationMs.has_value()));
    if (sizeLimit) {
        PrintError("record: the next sample would take the session over " +
                   SizeText(static_cast<double>(plan.maxBytes)) +
                   " (--max-size); it ended complete before it");
    }
    // The shell's convention for a command ended by a signal: 130 for SIGINT, 143 for SIGTERM.
    if (signal != 0) return 128 + signal;
    return sizeLimit ? kExitSessionSize : kExitOk;
}

// ---------------------------------------------------------------- reading back

namespace {

// Limits the paths accepted from a log to the readable nodes of the catalog, compared exactly, so
// a path from elsewhere never reaches the caller.
bool ReadableNodePath(std::string_view path) {
    for (const kv::NodeRow &row : kv::kNodeRows) {
        if (kv::Readable(row.direction) && path == row.path) return true;
    }
    return false;
}

// Takes decimal digits alone, without sign or blanks. Nineteen digits fit in 64 unsigned bits, so
// the sum cannot overflow. After a false return, value is not to be used.
bool ParseWhole(std::string_view text, unsigned long long &value) {
    if (text.empty() || text.size() > 19) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

}  // namespace

// Checks the log strictly and stops at the first thing wrong, with its line number in error. On
// failure, samples keeps what was parsed before that point. A log with only the header is valid
// and gives no samples.
bool ReadNodeLog(std::string_view text, std::vector<SessionSample> &samples, std::string &error) {
    samples.clear();
    size_t at = 0;
    size_t line = 1;
    auto fail = [&](const std::string &why) {
        error = "line " + std::to_string(line) + ": " + why;
        return false;
    };
    if (text.substr(0, kNodeLogHeader.size()) != kNodeLogHeader) {
        return fail("not a node log: the first line is not \"chargerctl node log 1\"");
    }
    at = kNodeLogHeader.size();
    ++line;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        // A line without its newline means that writing was cut off, so even a readable one is
        // refused.
        if (end == std::string_view::npos) return fail("the last line is not whole");
        const std::string_view l = text.substr(at, end - at);
        at = end + 1;
        // Splits at the first two blanks only: "absent PATH not read at the start" gives the word,
        // the path and a reason that keeps its own blanks. Missing parts come out empty.
        const size_t blank = l.find(' ');
        const std::string_view word = l.substr(0, blank);
        const std::string_view rest =
            blank == std::string_view::npos ? std::string_view() : l.substr(blank + 1);
        const size_t second = rest.find(' ');
        const std::string_view first = rest.substr(0, second);
        const std::string_view tail =
            second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
        if (word == "sample") {
            unsigned long long number = 0, ms = 0;
            if (!ParseWhole(first, number) || !ParseWhole(tail, ms)) {
                return fail("a sample line without its number and milliseconds");
            }
            // Samples are numbered from 1 without gaps, so a lost or repeated one is noticed here.
            if (number != samples.size() + 1) {
                return fail("sample " + std::to_string(number) + " where " +
                            std::to_string(samples.size() + 1) + " is due");
            }
            // Equal times pass; only a step back is refused.
            if (!samples.empty() && static_cast<long long>(ms) < samples.back().elapsedMs) {
                return fail("the time goes back");
            }
            samples.push_back({number, static_cast<long long>(ms), {}});
            ++line;
            continue;
        }
        if (word != "held" && word != "absent" && word != "standin") {
            return fail("an unknown line");
        }
        if (samples.empty()) return fail("a node before the first sample line");
        if (!ReadableNodePath(first)) {
            // The path comes from the log itself, so it is shortened and passed through TableCell
            // before it goes into the message.
            return fail("'" + TableCell(first.substr(0, 80)) + "' is not a node the library reads");
        }
        NodeChange change{std::string(first), {}};
        if (word == "held") {
            unsigned long long size = 0;
            // The size is bounded before it is used, which also keeps the size + 1 below from
            // overflowing.
            if (!ParseWhole(tail, size) || size > kMaxCaptureFileSize) {
                return fail("a node's size that is not a number up to 64 KiB");
            }
            // The length test comes first, so the index of the closing newline lies within the
            // text when it is read.
            if (text.size() - at < size + 1 || text[at + size] != '\n') {
                return fail("the node's content is cut short");
            }
            change.state.kind = NodeState::Kind::kHeld;
            change.state.bytes = std::string(text.substr(at, size));
            // Keeps error line numbers true across content of several lines: "87\n" and its
            // closing newline take two lines, and the held line itself is counted below.
            line += 1 + static_cast<size_t>(
                            std::count(change.state.bytes.begin(), change.state.bytes.end(), '\n'));
            // Steps over the content and its newline, so its bytes are never parsed as log lines.
            at += size + 1;
        } else {
            change.state.kind =
                word == "absent" ? NodeState::Kind::kAbsent : NodeState::Kind::kStandIn;
            change.state.reason = std::string(tail);
        }
        ++line;
        // A change belongs to the latest sample line above it, which the test for an empty list
        // has made sure exists.
        samples.back().changes.push_back(std::move(change));
    }
    return true;
}

}  // namespace chargerctl
