/*
 * Rebuilds a recorded device tree in an empty folder and then plays the recorded node changes on
 * it against the monotonic clock. The source is checked and read into memory first, as a sorted
 * tree of entries and, for a session, a list of samples; the target folder is opened after that,
 * so a damaged source leaves it untouched. Playing keeps two maps by device path, the state at the
 * start and the state now in the folder, and a looped run uses their difference to get back to the
 * start. Stop signals are blocked before the first write and are noticed in the waits, which keeps
 * a sample's changes together.
 */
#include "replay.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "capture.h"
#include "cli_options.h"
#include "cli_output.h"
#include "json_reader.h"
#include "session.h"
#include "session_folder.h"
#include "text_forms.h"

#include "sample_pacer.h"

namespace chargerctl {

namespace {

using Clock = long long;  // nanoseconds of CLOCK_MONOTONIC

// The most of one file of a start state that is copied: a node is at most
// what a capture keeps; the properties and the service's values are line files.
constexpr size_t kMaxStartFile = 1 << 20;

// The relative path has no leading slash and joins its parts with '/', the form StartStateOf looks
// up. A folder's bytes stay empty.
struct StartEntry {
    std::string relative;
    bool folder;
    std::string bytes;
};

// The session's own files at DIR's top, which are no part of the device root.
bool IsSessionFile(std::string_view name) {
    return name == kCaptureManifest || name == kSessionManifest || name == kSceneLog ||
           name == kNodeLog;
}

// Every entry below the folder fd, depth first, parents before children; an
// entry that is no regular file or folder (a link, a FIFO) is refused.
bool ReadTree(int fd, const std::string &prefix, std::vector<StartEntry> &out, std::string &error,
              int depth) {
    if (depth > 32) {
        error = "'" + prefix + "' is nested too deep";
        return false;
    }
    // On success the stream owns fd and closedir below closes it; only a failed fdopendir leaves
    // fd to be closed by hand.
    DIR *folder = fdopendir(fd);
    if (folder == nullptr) {
        error = std::strerror(errno);
        close(fd);
        return false;
    }
    // Names are gathered and sorted before any entry is opened, because readdir gives them in
    // whatever order the file system has. The copy is then made in the same order on each run.
    std::vector<std::string> names;
    while (const dirent *entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        // The names are left out at the top alone; deeper down, a file with such a name counts as
        // a node.
        if (prefix.empty() && IsSessionFile(entry->d_name)) continue;
        names.emplace_back(entry->d_name);
    }
    std::sort(names.begin(), names.end());
    bool ok = true;
    for (const std::string &name : names) {
        const std::string relative = prefix.empty() ? name : prefix + "/" + name;
        struct stat st {};
        // Without AT_SYMLINK_NOFOLLOW a link would show its target's type and would miss the
        // refusal at the end of this chain.
        if (fstatat(dirfd(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            error = "'" + relative + "': " + std::strerror(errno);
            ok = false;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            // The folder goes in before its contents, so ReplaySession can create entries in list
            // order and find each parent in place.
            out.push_back({relative, true, {}});
            const int child = openat(dirfd(folder), name.c_str(),
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !ReadTree(child, relative, out, error, depth + 1)) {
                // A failed inner ReadTree has already set the error with the deeper path; only a
                // failed openat still needs a message.
                if (child < 0) error = "'" + relative + "': " + std::strerror(errno);
                ok = false;
                break;
            }
        } else if (S_ISREG(st.st_mode)) {
            // An early answer from the recorded size; the read loop counts again, since the file
            // may grow in between.
            if (static_cast<size_t>(st.st_size) > kMaxStartFile) {
                error = "'" + relative + "' is larger than a capture's file may be";
                ok = false;
                break;
            }
            const int file =
                openat(dirfd(folder), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            std::string bytes;
            char buf[4096];
            ssize_t n = 0;
            // The loop ends with n at 0 only at the end of the file. A read error or a total above
            // the limit leaves n nonzero, which the test after the loop turns into a refusal. A
            // file of exactly 1048576 bytes passes: the limit is reached but not exceeded, and the
            // next read gives 0.
            while (file >= 0 && (n = read(file, buf, sizeof(buf))) != 0) {
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 || bytes.size() + static_cast<size_t>(n) > kMaxStartFile) break;
                bytes.append(buf, static_cast<size_t>(n));
            }
            if (file >= 0) close(file);
            if (file < 0 || n != 0) {
                error = "'" + relative + "' cannot be read";
                ok = false;
                break;
            }
            out.push_back({relative, false, std::move(bytes)});
        } else {
            error = "'" + relative + "' is " + (S_ISLNK(st.st_mode) ? "a link" : "a special file") +
                    ", which no capture holds";
            ok = false;
            break;
        }
    }
    closedir(folder);
    return ok;
}

// Any answer other than kFile becomes false, so the caller words its own message.
bool ReadWhole(const SafeFolder &folder, const char *name, std::string &bytes, size_t limit) {
    return folder.Look(name, &bytes, limit) == SafeFolder::Entry::kFile;
}

// Device paths start with a slash and the tree's keys do not, so "/sys/a" is looked up as "sys/a".
// The path must not be empty, as substr(1) would throw. A path that the tree lacks gets the
// default state.
NodeState StartStateOf(const std::map<std::string, const StartEntry *> &tree,
                       const std::string &devicePath) {
    NodeState state;
    auto it = tree.find(devicePath.substr(1));
    if (it == tree.end()) return state;
    if (it->second->folder) {
        state.kind = NodeState::Kind::kStandIn;
    } else {
        state.kind = NodeState::Kind::kHeld;
        state.bytes = it->second->bytes;
    }
    return state;
}

// False means the change was not made; the caller then words the message from errno.
bool Apply(const SafeFolder &root, const NodeChange &change) {
    const std::string relative = change.path.substr(1);
    switch (change.state.kind) {
        case NodeState::Kind::kHeld:
            return root.Replace(relative, change.state.bytes);
        case NodeState::Kind::kStandIn:
            return root.ReplaceWithFolder(relative);
        case NodeState::Kind::kAbsent:
            return root.Remove(relative);
    }
    return false;
}

std::string Seconds(long long ms) { return FixedDecimal(ms, 3, 3); }

}  // namespace

// The exit status tells which side failed: kExitChart for a source that is refused,
// kExitCaptureDir for an unusable target, kExitOutput for a failed write, and 128 plus the signal
// number when stopped.
int ReplaySession(const std::string &dir, const std::string &rootPath, const ReplayPlan &plan) {
    auto refuse = [&dir](const std::string &why) {
        PrintError("cannot replay '" + dir + "': " + why);
        return kExitChart;
    };
    std::string error;
    std::optional<SafeFolder> source = SafeFolder::Open(dir, error);
    if (!source) return refuse(error);
    std::string manifest, log;
    bool session = false;
    std::vector<SessionSample> samples;
    long long intervalMs = 1000;
    if (ReadWhole(*source, kSessionManifest, manifest, 64 << 20)) {
        JsonValue json;
        if (!ParseJson(manifest, json, error)) {
            return refuse(std::string(kSessionManifest) + " is not JSON: " + error);
        }
        if (json["kind"].String() != "session" || json["schema_version"].Number() != 1) {
            return refuse(std::string(kSessionManifest) + " is not a session manifest of schema 1");
        }
        if (json["interval_s"].IsNumber() && json["interval_s"].Number() > 0) {
            // Adding 0.5 before the cut rounds to the nearest millisecond: 2.5 s gives 2500.5 and
            // then 2500. The interval serves only as the pause between two rounds of a loop.
            intervalMs = static_cast<long long>(json["interval_s"].Number() * 1000 + 0.5);
        }
        if (!ReadWhole(*source, kNodeLog, log, static_cast<size_t>(kMostMaxSessionBytes))) {
            return refuse(std::string(kNodeLog) + " is missing or cannot be read");
        }
        if (!ReadNodeLog(log, samples, error)) return refuse(std::string(kNodeLog) + " " + error);
        // A log cut off between two samples may still parse, so its count is held against the
        // manifest's.
        if (json["samples"].Number() != static_cast<double>(samples.size())) {
            return refuse(std::string(kNodeLog) + " holds " + std::to_string(samples.size()) +
                          " samples where the manifest names " +
                          std::to_string(static_cast<long long>(json["samples"].Number())));
        }
        session = true;
    } else if (source->Look(kNodeLog, nullptr, 0) != SafeFolder::Entry::kMissing) {
        // Tested before the capture manifest, because a folder with both a node log and a capture
        // manifest would otherwise pass for a plain capture.
        return refuse("an unfinished session: it has no " + std::string(kSessionManifest));
    } else if (source->Look(kCaptureManifest, nullptr, 0) != SafeFolder::Entry::kFile) {
        return refuse("it is neither a session (" + std::string(kSessionManifest) +
                      ") nor a capture (" + kCaptureManifest + ")");
    }
    std::vector<StartEntry> tree;
    const int top = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (top < 0 || !ReadTree(top, "", tree, error, 0)) {
        return refuse(top < 0 ? std::string(std::strerror(errno)) : error);
    }
    // The map points into tree, which must not change from here on.
    std::map<std::string, const StartEntry *> byPath;
    for (const StartEntry &e : tree) byPath[e.relative] = &e;

    // Asked before the target is opened, since writing there would alter the session being read.
    if (PathWithin(rootPath, dir)) {
        PrintError("replay root '" + rootPath + "' is in the session it would replay");
        return kExitCaptureDir;
    }
    std::string why;
    const int rootFd = OpenEmptyFolder(rootPath, why);
    if (rootFd < 0) {
        PrintError("replay root '" + rootPath + "' " + why);
        return kExitCaptureDir;
    }
    std::optional<SafeFolder> root = SafeFolder::Adopt(rootFd, rootPath);
    const sigset_t stop = StopSignalSet();
    // A blocked signal stays pending until WaitUntilOrStopped reports it, so it cannot end the
    // process between two changes of one sample.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // Reads errno, so it has to be called right after the step that failed.
    auto cannotWrite = [&rootPath](const std::string &relative) {
        PrintError("cannot write '" + rootPath + "/" + relative + "': " + std::strerror(errno));
        return kExitOutput;
    };
    size_t files = 0;
    for (const StartEntry &e : tree) {
        if (e.folder) {
            if (!root->ReplaceWithFolder(e.relative)) return cannotWrite(e.relative);
            continue;
        }
        const int fd = root->CreateNew(e.relative);
        if (fd < 0) return cannotWrite(e.relative);
        const bool ok = WriteAll(fd, e.bytes);
        // close comes first in the test so that the descriptor is released after a failed write
        // too; an error from close also counts as a failed write.
        if (close(fd) != 0 || !ok) return cannotWrite(e.relative);
        ++files;
    }
    std::printf("replay: %s holds the start state of %s (%zu files)\n", rootPath.c_str(),
                dir.c_str(), files);
    // Piped output is held in a buffer, and a program waiting for this line would not see it
    // without the flush.
    std::fflush(stdout);
    if (!session) return kExitOk;

    // The node states of the start, to put back before each loop.
    std::map<std::string, NodeState> start, now;
    // Only nodes that some sample changes are tracked; the others keep their copied content for
    // the whole run.
    for (const SessionSample &s : samples) {
        for (const NodeChange &c : s.changes) {
            if (!start.contains(c.path)) start[c.path] = StartStateOf(byPath, c.path);
        }
    }
    now = start;
    Clock t0 = MonotonicNs();
    const long long speed = plan.speedMilli;
    for (unsigned long long round = 1;; ++round) {
        for (const SessionSample &s : samples) {
            // Due times count from t0 and not from the previous sample, so one late write does not
            // delay the rest. At speed 2 (speedMilli 2000) a sample at 5000 ms is due 5000 * 1e9 /
            // 2000 = 2.5e9 ns, or 2.5 s, after t0. The speed must not be 0, and long double keeps
            // the product from overflowing a long long.
            const Clock due = t0 + static_cast<Clock>(static_cast<long double>(s.elapsedMs) *
                                                      1000000000.0L / speed);
            if (const int signal = WaitUntilOrStopped(due); signal != 0) {
                std::printf("replay: stopped by a signal; %s is at sample %llu\n", rootPath.c_str(),
                            s.number - 1);
                return 128 + signal;
            }
            for (const NodeChange &c : s.changes) {
                if (!Apply(*root, c)) return cannotWrite(c.path.substr(1));
                // Recorded after the write succeeded, so that now matches what the folder holds.
                now[c.path] = c.state;
            }
            std::printf("replay: sample %llu of %zu at %s s (session time %s s): %zu nodes\n",
                        s.number, samples.size(), Seconds((MonotonicNs() - t0) / 1000000).c_str(),
                        Seconds(s.elapsedMs).c_str(), s.changes.size());
            std::fflush(stdout);
        }
        // The test for no samples also protects samples.back() below.
        if (!plan.loop || samples.empty()) break;
        // The next round starts one interval after the last sample.
        const long long roundMs = samples.back().elapsedMs + intervalMs;
        // t0 moves by the length of a round instead of being read from the clock again, so rounds
        // do not drift. With the last sample at 60000 ms, an interval of 1000 ms and speed 1, the
        // next round starts 61 s after this one.
        t0 += static_cast<Clock>(static_cast<long double>(roundMs) * 1000000000.0L / speed);
        if (const int signal = WaitUntilOrStopped(t0); signal != 0) {
            std::printf("replay: stopped by a signal; %s is at sample %zu\n", rootPath.c_str(),
                        samples.size());
            return 128 + signal;
        }
        size_t reset = 0;
        for (const auto &[path, state] : start) {
            // Nodes already back at their start state are not rewritten, so a reader sees no
            // needless replacement.
            if (now[path].SameAs(state)) continue;
            if (!Apply(*root, {path, state})) return cannotWrite(path.substr(1));
            now[path] = state;
            ++reset;
        }
        std::printf("replay: round %llu: the start state again (%zu nodes)\n", round + 1, reset);
        std::fflush(stdout);
    }
    return kExitOk;
}

}  // namespace chargerctl
