// chargerctl record DIR: a session of the device over time. DIR is first a
// capture of the start state (capture.cpp, DIR/capture.json and the device
// root's files), so that 'chargerctl --root DIR' answers as the device did at
// the start; then, at every interval, one sample:
//   - DIR/nodes.log: each node that the library reads and whose content
//     changed since the sample before (the start state for the first),
//     whole, so that a replay is exact;
//   - DIR/scenes.csv: the values of the session's scenes as watch --csv
//     writes them (a header, then one row per sample), for charts and
//     figures.
// Last, DIR/session.json, the session manifest: a folder without it is an
// unfinished session. The files of DIR are written through a descriptor of
// DIR (session_folder.h).
//
// nodes.log is text with byte-counted node contents:
//   chargerctl node log 1
//   sample N MS               N from 1; MS milliseconds since sample 1
//   held PATH SIZE            then SIZE bytes and a newline: the node's content
//   absent PATH REASON        the node cannot be read and is left out
//   standin PATH REASON       the node opens but fails to read: an empty folder
// PATH is a device path of the node list; each sample's lines follow its
// "sample" line, one per node that changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/scenes.h"

namespace chargerctl {

inline constexpr char kSessionManifest[] = "session.json";
inline constexpr char kSceneLog[] = "scenes.csv";
inline constexpr char kNodeLog[] = "nodes.log";
inline constexpr std::string_view kNodeLogHeader = "chargerctl node log 1\n";

// record --max-size: the most a session may take, all of its files.
inline constexpr unsigned long long kDefaultMaxSessionBytes = 64ULL << 20;
inline constexpr unsigned long long kLeastMaxSessionBytes = 64ULL << 10;
inline constexpr unsigned long long kMostMaxSessionBytes = 1ULL << 40;

// A node of a session at one moment.
struct NodeState {
    enum class Kind { kHeld, kAbsent, kStandIn };
    Kind kind = Kind::kAbsent;
    std::string bytes;   // kHeld: the node's content
    std::string reason;  // kAbsent, kStandIn: why it was not read

    bool SameAs(const NodeState &other) const { return kind == other.kind && bytes == other.bytes; }
};

struct NodeChange {
    std::string path;  // a device path of the node list
    NodeState state;
};

struct SessionSample {
    unsigned long long number = 0;
    long long elapsedMs = 0;
    std::vector<NodeChange> changes;
};

// Reads nodes.log whole; false with the line at fault in error. Every PATH
// must be a readable node of the node list, every content at most the size
// a capture keeps, the samples numbered from 1 with times that never go back.
bool ReadNodeLog(std::string_view text, std::vector<SessionSample> &samples, std::string &error);

struct RecordPlan {
    std::vector<const kv::Scene *> scenes;
    long long intervalMs = 1000;
    std::optional<unsigned long long> count;
    std::optional<long long> durationMs;
    unsigned long long maxBytes = kDefaultMaxSessionBytes;
    bool progress = false;  // a progress line on stderr
};

// The scenes a session records when none are named: those of the status
// report, and the battery identity that tells it one battery from two.
std::vector<const kv::Scene *> StatusReportScenes();

// Records a session into dir; the exit status.
int RecordSession(const std::string &dir, const RecordPlan &plan);

// The help text of record, after its usage line.
inline constexpr std::string_view kRecordHelp =
    "Records a session of the device into DIR: first a capture of the start state,\n"
    "as capture makes it (DIR/capture.json and the device root's files, so that\n"
    "'chargerctl --root DIR' answers as the device did at the start), then one\n"
    "sample now and at every interval, each stamped with its time:\n"
    "  DIR/nodes.log   every node that the library reads whose content changed since\n"
    "                  the sample before, whole (the first sample against the start\n"
    "                  state), or that it can no longer be read and why: what replay\n"
    "                  writes back\n"
    "  DIR/scenes.csv  the values of the SCENEs as watch --csv writes them, one row\n"
    "                  per sample: what compare and report chart and measure\n"
    "Without SCENEs it records those of the status report (capacity, charge_status,\n"
    "vbat, ibat, batt_temp, charger_online, ...). Last, DIR/session.json, the session\n"
    "manifest: {\"schema_version\", \"kind\": \"session\", \"tool\", \"library\", \"root\"\n"
    "(null on the device's own paths), \"start_time\", \"end_time\", \"interval_s\",\n"
    "\"samples\", \"duration_s\", \"ended_by\" (count, duration, signal or size limit),\n"
    "\"scenes\", \"size_bytes\", \"max_size_bytes\", \"bytes_per_sample\",\n"
    "\"bytes_per_hour\", \"not_read\": [{\"kind\" (node or scene), \"path\" or \"scene\",\n"
    "\"error\": {\"code\", \"reason\"}, \"first_sample\", \"samples\"}]}; a folder without\n"
    "it is an unfinished session. DIR is taken as capture takes it (exit status 8).\n"
    "\n"
    "A sample takes the bytes of its row in scenes.csv and a line in nodes.log, plus\n"
    "each node that changed: record states them at the start and at the end, with\n"
    "the bytes per hour at that pace. A session that would outgrow --max-size is\n"
    "refused before anything is written when --count or --duration say it must (exit\n"
    "status 9), and otherwise ends complete at the last sample that fits (exit\n"
    "status 9 too). SIGINT (Ctrl-C) and SIGTERM end it after the sample being taken,\n"
    "with a complete session; then it dies by the signal (a shell shows 130 or 143).\n"
    "On a terminal, stderr shows\n"
    "the time elapsed, the samples and the last values.\n"
    "\n"
    "  --interval S    seconds from one sample to the next (default 1), as for watch\n"
    "  --count N       stop after N samples\n"
    "  --duration D    stop after D: seconds, or a number with s, m, h or d (90, 30m,\n"
    "                  1.5h); not with --count. Without either, it runs until a signal\n"
    "  --max-size SIZE the most the session may take, in bytes or with K, M or G\n"
    "                  (KiB, MiB, GiB): from 64K to 1024G, 64M when not given\n";

}  // namespace chargerctl
