/*
 * Loads a session or capture folder into memory and works out its figures from the sample rows.
 * LoadSession must succeed first: it fills a SessionData, and FiguresOf computes from that alone
 * without going back to the folder. Scenes are found by column name, and a scene that was not
 * recorded travels on as column -1, which ends as a figure with an error code in place of a
 * number. Times in the figures are seconds counted from the first sample row, whether or not that
 * row's reads succeeded.
 */
#include "session_figures.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "battery_status.h"
#include "capture.h"
#include "session.h"
#include "session_folder.h"

namespace chargerctl {
namespace {

// An entry that is missing, or is there but is not reported as a file, gives false alike; a caller
// that must tell the two apart asks Look itself, as LoadSession does for the node log.
bool ReadFile(const SafeFolder &folder, const char *name, std::string &bytes) {
    return folder.Look(name, &bytes, 1ULL << 32) == SafeFolder::Entry::kFile;
}

// Takes the -1 of ColumnOf as it comes, so callers need no check of their own before reading a
// cell. The row must be as wide as the header, since the index is not checked here.
std::optional<long long> NumberIn(const std::vector<std::string> &row, int column) {
    if (column < 0) return std::nullopt;
    return ParseInteger(row[static_cast<size_t>(column)]);
}

FigureValue Missing(const char *scene) {
    return {std::nullopt, "not_recorded",
            std::string("the session has no value of ") + scene + " to take it from"};
}

}  // namespace

// Gives the index of the scene's cell within a row, not the values, and -1 when the header lacks
// the scene. The search starts at index 2, so the two leading columns can never be taken for a
// scene.
int ColumnOf(const WatchTable &table, const char *scene) {
    for (size_t i = 2; i < table.header.size(); ++i) {
        if (table.header[i] == scene) return static_cast<int>(i);
    }
    return -1;
}

// The order of checks decides what the folder is: session.json makes it a session, a node log
// without it an unfinished session, and capture.json alone a capture. On failure out may be partly
// filled, but out.session is still false.
bool LoadSession(const std::string &dir, SessionData &out, std::string &error) {
    out = {};
    out.dir = dir;
    std::optional<SafeFolder> folder = SafeFolder::Open(dir, error);
    if (!folder) return false;
    std::string text;
    // A capture manifest that cannot be read is passed over here, since a session loads without
    // it; one that is read but does not parse fails the load even when session.json is good.
    if (ReadFile(*folder, kCaptureManifest, text) && !ParseJson(text, out.capture, error)) {
        error = std::string(kCaptureManifest) + " is not JSON: " + error;
        return false;
    }
    if (!ReadFile(*folder, kSessionManifest, text)) {
        // Anything under the node log's name counts, file or not. This has to come before the
        // capture test, because an unfinished session also holds a capture.json and would
        // otherwise pass as a plain capture.
        if (folder->Look(kNodeLog, nullptr, 0) != SafeFolder::Entry::kMissing) {
            error = "an unfinished session: it has no " + std::string(kSessionManifest);
            return false;
        }
        if (!out.capture.IsObject()) {
            error = "it is neither a session (" + std::string(kSessionManifest) +
                    ") nor a capture (" + kCaptureManifest + ")";
            return false;
        }
        // A capture: true is returned with out.session false and the table empty.
        return true;
    }
    if (!ParseJson(text, out.manifest, error)) {
        error = std::string(kSessionManifest) + " is not JSON: " + error;
        return false;
    }
    if (out.manifest["kind"].String() != "session" ||
        out.manifest["schema_version"].Number() != 1) {
        error = std::string(kSessionManifest) + " is not a session manifest of schema 1";
        return false;
    }
    if (!ReadFile(*folder, kSceneLog, out.csv)) {
        error = std::string(kSceneLog) + " is missing or cannot be read";
        return false;
    }
    if (std::string why = ReadWatchTable(out.csv, out.table); !why.empty()) {
        error = std::string(kSceneLog) + " " + why;
        return false;
    }
    // The row count must equal the manifest's, so a scenes.csv that was cut short or added to is
    // refused rather than measured.
    if (static_cast<double>(out.table.rows.size()) != out.manifest["samples"].Number()) {
        error = std::string(kSceneLog) + " holds " + std::to_string(out.table.rows.size()) +
                " samples where the manifest names " +
                std::to_string(static_cast<long long>(out.manifest["samples"].Number()));
        return false;
    }
    // An interval that is absent or not positive leaves the default of 1 second.
    if (out.manifest["interval_s"].Number() > 0)
        out.intervalS = out.manifest["interval_s"].Number();
    out.session = true;
    return true;
}

// Also works for a capture alone: with no rows and no columns the figures come out as no_samples
// or not_recorded, and only the capture's unread items are listed.
SessionFigures FiguresOf(const SessionData &s) {
    SessionFigures f;
    const WatchTable &t = s.table;
    if (!t.rows.empty()) {
        // From first to last sample, so a single sample gives 0.
        f.duration.number = t.seconds.back() - t.seconds.front();
    } else {
        f.duration = {std::nullopt, "no_samples", "the session holds no sample"};
    }
    const int capacity = ColumnOf(t, "capacity");
    const int ibat = ColumnOf(t, "ibat");
    const int temp = ColumnOf(t, "batt_temp");
    const int online = ColumnOf(t, "charger_online");
    const int status = ColumnOf(t, "charge_status");

    // The levels: the first and last that were read.
    std::vector<std::pair<double, long long>> levels;  // seconds, %
    for (size_t r = 0; r < t.rows.size(); ++r) {
        if (auto v = NumberIn(t.rows[r], capacity)) levels.emplace_back(t.seconds[r], *v);
    }
    if (capacity < 0) {
        f.startLevel = f.endLevel = Missing("capacity");
    } else if (levels.empty()) {
        f.startLevel = f.endLevel = {std::nullopt, "not_read", "no read of capacity succeeded"};
    } else {
        f.startLevel.number = static_cast<double>(levels.front().second);
        f.endLevel.number = static_cast<double>(levels.back().second);
        // Each 10 % step past the start level, up while it charges, down while
        // it discharges, up to the furthest level reached.
        const long long start = levels.front().second;
        long long highest = start, lowest = start;
        for (const auto &[sec, v] : levels) {
            highest = std::max(highest, v);
            lowest = std::min(lowest, v);
        }
        // The last level against the first sets the direction, not the extremes: 50, 80, 38 counts
        // as falling and yields only step 40. An unchanged level counts as rising.
        const bool rising = levels.back().second >= start;
        if (rising) {
            // The first step lies strictly above the start: from 43 up to 67 gives 50 and 60, and
            // a start of 50 begins at 60.
            for (long long step = (start / 10 + 1) * 10; step <= std::max(highest, start);
                 step += 10) {
                f.steps.push_back(static_cast<int>(step));
            }
        } else {
            // Rounding up before taking one off keeps the first step strictly below the start: 67
            // and 70 both begin at 60.
            for (long long step = ((start + 9) / 10 - 1) * 10; step >= lowest && step >= 0;
                 step -= 10) {
                f.steps.push_back(static_cast<int>(step));
            }
        }
        for (int step : f.steps) {
            FigureValue v{std::nullopt, "not_reached",
                          "the level never reached " + std::to_string(step) + " %"};
            // The first sample at or past the step counts, so a jump from 49 to 61 gives 50 and 60
            // the same time.
            for (const auto &[sec, level] : levels) {
                if (rising ? level >= step : level <= step) {
                    v = {sec - t.seconds.front(), "", ""};
                    break;
                }
            }
            f.stepReached.push_back(v);
        }
        // The mean current of the samples in each band the level was in.
        std::set<int> bands;
        // Capping at 99 puts a full 100 into band 90 instead of a band of its own; 87 goes to 80.
        // The set leaves the bands in ascending order.
        for (const auto &[sec, v] : levels)
            bands.insert(static_cast<int>(std::min(v, 99LL) / 10 * 10));
        for (int band : bands) {
            f.bands.push_back(band);
            if (ibat < 0) {
                // Every band pushes exactly one current, found or not, because bands and
                // bandCurrent are matched by index.
                f.bandCurrent.push_back(Missing("ibat"));
                continue;
            }
            double sum = 0;
            size_t n = 0;
            for (const std::vector<std::string> &row : t.rows) {
                auto level = NumberIn(row, capacity);
                auto current = NumberIn(row, ibat);
                // A row counts only when both level and current were read. The mean is per sample,
                // not weighted by the time between samples.
                if (!level || !current) continue;
                if (static_cast<int>(std::min(*level, 99LL) / 10 * 10) != band) continue;
                // Scaled by a million to amperes: 1500000 becomes 1.5.
                sum += static_cast<double>(*current) / 1e6;
                ++n;
            }
            if (n == 0) {
                f.bandCurrent.push_back(
                    {std::nullopt, "not_read", "no read of ibat succeeded in the band"});
            } else {
                f.bandCurrent.push_back({sum / static_cast<double>(n), "", ""});
            }
        }
    }
    if (temp < 0) {
        f.peakTemperature = Missing("batt_temp");
    } else {
        f.peakTemperature = {std::nullopt, "not_read", "no read of batt_temp succeeded"};
        for (size_t r = 0; r < t.rows.size(); ++r) {
            auto v = NumberIn(t.rows[r], temp);
            if (!v) continue;
            const double c = static_cast<double>(*v) / 10;
            // Cells are in tenths of a degree, so 354 is 35.4. The strict comparison keeps the
            // time at which the peak was first reached.
            if (!f.peakTemperature.number || c > *f.peakTemperature.number) {
                f.peakTemperature = {c, "", ""};
                f.peakAt = t.seconds[r] - t.seconds.front();
            }
        }
    }
    f.hasOnline = online >= 0;
    std::optional<long long> was;
    for (size_t r = 0; online >= 0 && r < t.rows.size(); ++r) {
        auto v = NumberIn(t.rows[r], online);
        if (!v) continue;
        // Compares with the last value that was read, so a change hidden by failed reads is dated
        // to the first good read after them. The first value read makes no event, and neither does
        // a move between two nonzero values.
        if (was && *was == 0 && *v != 0)
            f.plugged.push_back({t.seconds[r] - t.seconds.front(), ""});
        if (was && *was != 0 && *v == 0) {
            f.unplugged.push_back({t.seconds[r] - t.seconds.front(), ""});
        }
        was = v;
    }
    f.hasStatus = status >= 0;
    std::optional<std::string> word;
    for (size_t r = 0; status >= 0 && r < t.rows.size(); ++r) {
        const std::string &now = t.rows[r][static_cast<size_t>(status)];
        if (now.empty()) continue;  // a failed read
        // Unlike the plug events, the first word read is recorded too, so the list opens with the
        // starting status. The same word on both sides of a failed read adds nothing.
        if (!word || *word != now)
            f.statusChanges.push_back({t.seconds[r] - t.seconds.front(), now});
        word = now;
    }

    // What could not be read: at the start (the capture), and in the samples.
    std::set<std::string> seen;
    for (const JsonValue &item : s.capture["items"].Items()) {
        if (item["captured"].Bool()) continue;
        const std::string kind = item["kind"].String();
        // The field that identifies an item depends on its kind; a kind not named here falls back
        // to its record number.
        std::string subject = kind == "node"       ? item["path"].String()
                              : kind == "property" ? item["name"].String()
                              : kind == "soh"
                                  ? item["scene"].String()
                                  : std::to_string(static_cast<long long>(item["record"].Number()));
        const std::string key = kind + " " + subject;
        if (!seen.insert(key).second) continue;
        f.notRead.push_back(
            {key, item["reason"].String(),
             item["error"].IsString() ? item["error"].String() : item["reason"].String()});
    }
    // Keys have the same form as the capture's, so a node that already failed at the start is
    // listed once, with the code and reason from the capture.
    for (const JsonValue &item : s.manifest["not_read"].Items()) {
        const std::string kind = item["kind"].String();
        const std::string key =
            kind + " " + (kind == "node" ? item["path"].String() : item["scene"].String());
        if (!seen.insert(key).second) continue;
        const JsonValue &code = item["error"]["code"];
        // The code may be a word or a number in the manifest; both end as text.
        f.notRead.push_back({key,
                             code.IsString()
                                 ? code.String()
                                 : std::to_string(static_cast<long long>(code.Number())),
                             item["error"]["reason"].String()});
    }
    return f;
}

}  // namespace chargerctl
