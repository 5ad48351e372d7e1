// chargerctl record, replay and compare on copies of the simulated phone while
// the test changes its nodes in step with the recorder (each change once the
// recorder has written the samples before it, so a slow or loaded machine
// only stretches the session): every change once and in order in the
// session, a session left whole by SIGINT and SIGTERM at random points, a
// replay that a concurrent watch --csv lives through, a replay stopped at a
// whole sample, refused folders and damaged sessions, and two sessions that
// differ in known ways compared as text and JSON.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "chargerctl_fixture.h"
#include "support/file_text.h"

namespace {

using namespace chargerctl_test;
using charger_test::FileText;
using std::chrono::milliseconds;

constexpr char kBattery[] = "/sys/class/power_supply/battery/";

// A node replaced whole, as the kernel's attribute changes for a reader: the
// new value beside it, then moved over it.
void PutNode(const std::string &root, const std::string &devicePath, const std::string &value) {
    const std::string path = root + devicePath;
    const std::string temporary = fs::path(path).parent_path() / ".test-new";
    std::ofstream(temporary, std::ios::binary) << value;
    fs::rename(temporary, path);
}

// The test's own reading of nodes.log: each sample's number, time and node
// changes ("held" with the bytes, "absent" or "standin" with an empty text).
struct LoggedChange {
    std::string kind, path, bytes;
};
struct LoggedSample {
    unsigned long long number;
    long long ms;
    std::vector<LoggedChange> changes;
};

std::vector<LoggedSample> ParseNodeLog(const std::string &text) {
    std::vector<LoggedSample> samples;
    const std::string header = "chargerctl node log 1\n";
    EXPECT_EQ(text.substr(0, header.size()), header);
    size_t at = header.size();
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without its end at " << at;
            break;
        }
        std::istringstream line(text.substr(at, end - at));
        at = end + 1;
        std::string word, path;
        line >> word;
        if (word == "sample") {
            LoggedSample s{};
            line >> s.number >> s.ms;
            samples.push_back(s);
            continue;
        }
        line >> path;
        if (samples.empty()) {
            ADD_FAILURE() << "a change before the first sample";
            break;
        }
        LoggedChange change{word, path, ""};
        if (word == "held") {
            size_t size = 0;
            line >> size;
            change.bytes = text.substr(at, size);
            EXPECT_EQ(text.substr(at + size, 1), "\n");
            at += size + 1;
        } else {
            EXPECT_TRUE(word == "absent" || word == "standin") << word;
        }
        samples.back().changes.push_back(change);
    }
    return samples;
}

std::vector<std::string> SplitCsv(const std::string &row) {
    std::vector<std::string> fields;
    std::istringstream in(row);
    for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
    if (!row.empty() && row.back() == ',') fields.push_back("");
    return fields;
}

// The rows of a watch --csv output: the elapsed seconds and the scene cells.
struct CsvRow {
    double seconds;
    std::vector<std::string> cells;
};

std::vector<CsvRow> CsvRows(const std::string &csv, const std::string &header) {
    std::vector<std::string> lines = Lines(csv);
    std::vector<CsvRow> rows;
    if (lines.empty()) {
        ADD_FAILURE() << "no header";
        return rows;
    }
    EXPECT_EQ(lines.front(), header);
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f = SplitCsv(lines[i]);
        if (f.size() < 2) {
            ADD_FAILURE() << "a row without its time: " << lines[i];
            continue;
        }
        rows.push_back({std::stod(f[1]), std::vector<std::string>(f.begin() + 2, f.end())});
    }
    return rows;
}

// Consecutive rows with the same cells as one: the states a reader saw.
std::vector<CsvRow> States(const std::vector<CsvRow> &rows) {
    std::vector<CsvRow> states;
    for (const CsvRow &r : rows) {
        if (states.empty() || states.back().cells != r.cells) states.push_back(r);
    }
    return states;
}

// The rows of a session's scenes.csv that the recorder has written whole so
// far (the header and each row end with a newline; no value holds one).
size_t RowsWritten(const std::string &session) {
    const std::string text = FileText(session + "/scenes.csv");
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    return lines > 0 ? lines - 1 : 0;
}

// Waits until the recorder of session has written rows for which done holds
// (as CsvRows reads them, header checked), and gives them. A session that
// ends first, or a minute without them, is a failure: the rows then.
template <typename Done>
std::vector<CsvRow> AwaitRows(const std::string &session, const std::string &header, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        // The manifest is looked at first: rows read after it are the last.
        const bool ended = fs::exists(session + "/session.json");
        std::string text = FileText(session + "/scenes.csv");
        text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        std::vector<CsvRow> rows;
        if (!text.empty()) rows = CsvRows(text, header);
        if (done(rows)) return rows;
        if (ended || std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << session << (ended ? " ended" : " stalled") << " after " << rows.size()
                          << " samples, before the test's next change";
            return rows;
        }
        std::this_thread::sleep_for(milliseconds(2));
    }
}

// Waits until the recorder of session has written n rows of scenes.csv.
void AwaitSamples(const std::string &session, size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const bool ended = fs::exists(session + "/session.json");
        const size_t rows = RowsWritten(session);
        if (rows >= n) return;
        if (ended || std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << session << (ended ? " ended" : " stalled") << " after " << rows
                          << " samples, before sample " << n;
            return;
        }
        std::this_thread::sleep_for(milliseconds(2));
    }
}

Json::Value ParseFile(const std::string &path) {
    Json::Value value;
    EXPECT_TRUE(ParseStrictJson(FileText(path), value)) << path;
    return value;
}

// The scenes the schedule changes, and the CSV header of a watch of them.
const std::vector<std::string> kScenes = {"capacity",  "vbat",          "ibat",
                                          "batt_temp", "charge_status", "charger_online"};
const std::string kHeader =
    "time,elapsed_s,capacity,vbat,ibat,batt_temp,charge_status,charger_online";

// One change of the schedule: the node, its new content, and the scene
// column that shows it with the value it then reads.
struct Step {
    const char *node;
    const char *content;
    size_t column;
    const char *value;
};

const Step kSchedule[] = {
    {"/sys/class/power_supply/battery/capacity", "88\n", 0, "88"},
    {"/sys/class/power_supply/battery/voltage_now", "4150000\n", 1, "4150000"},
    {"/sys/class/power_supply/battery/current_now", "1400000\n", 2, "1400000"},
    {"/sys/class/power_supply/battery/temp", "312\n", 3, "312"},
    {"/sys/class/power_supply/battery/status", "Not charging\n", 4, "Not charging"},
    {"/sys/class/power_supply/usb/online", "0\n", 5, "0"},
    {"/sys/class/power_supply/battery/capacity", "89\n", 0, "89"},
    {"/sys/class/power_supply/usb/online", "1\n", 5, "1"},
    {"/sys/class/power_supply/battery/status", "Charging\n", 4, "Charging"},
    {"/sys/class/power_supply/battery/temp", "320\n", 3, "320"},
};
// A change is made once the one before it shows in a row of scenes.csv and
// kSpacing - 1 samples more are written: each state lasts at least kSpacing
// samples (1.25 s at 0.25 s, 62 ms at --speed 20), however slow the machine;
// the start state too, which sample 1 holds.
constexpr size_t kSpacing = 5;

// One session of the phone under the schedule, recorded once for the suite:
// record at 0.25 s for 20 s (81 samples) while the schedule runs in step
// with it; the schedule takes about 60 samples.
class SessionTest : public ChargerctlTest {
  protected:
    static void SetUpTestSuite() {
        setenv("LC_ALL", "C.UTF-8", 1);
        suiteDir_ = charger_test::MakeScratchDir("chargerctl-session");
        ASSERT_FALSE(suiteDir_.empty());
        const std::string phone = suiteDir_ + "/phone";
        fs::copy(SIM_PHONE_ROOT, phone, fs::copy_options::recursive);
        tools_test::Child record(
            CHARGERCTL_PATH,
            {"--root", phone, "record", Session(), "--interval", "0.25", "--duration", "20",
             "capacity", "vbat", "ibat", "batt_temp", "charge_status", "charger_online"});
        std::string line;
        ASSERT_TRUE(record.ReadLine(line, 60000));  // the start state is captured
        AwaitSamples(Session(), kSpacing);
        for (size_t i = 0; i < std::size(kSchedule); ++i) {
            const Step &step = kSchedule[i];
            PutNode(phone, step.node, step.content);
            const size_t shown =
                AwaitRows(Session(), kHeader, [&step](const std::vector<CsvRow> &rows) {
                    return !rows.empty() && rows.back().cells.size() > step.column &&
                           rows.back().cells[step.column] == step.value;
                }).size();
            if (i + 1 < std::size(kSchedule)) AwaitSamples(Session(), shown + kSpacing - 1);
        }
        recordResult_ = record.Wait(60000);
    }
    static void TearDownTestSuite() { charger_test::RemoveScratchDir(suiteDir_); }

    static std::string Session() { return suiteDir_ + "/session"; }

    static std::string suiteDir_;
    static tools_test::RunResult recordResult_;
};

std::string SessionTest::suiteDir_;
tools_test::RunResult SessionTest::recordResult_;

// Every change of the schedule is in the session once, in order, node by
// node and in the scene values; nothing else changed; the manifest counts it.
TEST_F(SessionTest, HoldsEveryChangeOnceInOrder) {
    ASSERT_EQ(recordResult_.status, 0) << recordResult_.err;
    const Json::Value manifest = ParseFile(Session() + "/session.json");
    EXPECT_EQ(manifest["schema_version"], 1);
    EXPECT_EQ(manifest["kind"], "session");
    EXPECT_EQ(manifest["ended_by"], "duration");
    EXPECT_EQ(manifest["interval_s"].asDouble(), 0.25);
    EXPECT_TRUE(fs::exists(Session() + "/capture.json"));

    const std::vector<LoggedSample> samples = ParseNodeLog(FileText(Session() + "/nodes.log"));
    const std::vector<CsvRow> rows = CsvRows(FileText(Session() + "/scenes.csv"), kHeader);
    EXPECT_EQ(manifest["samples"].asUInt64(), samples.size());
    EXPECT_EQ(rows.size(), samples.size());
    EXPECT_EQ(samples.size(), 81u) << "20 s at 0.25 s, the first sample at 0";
    std::vector<std::pair<std::string, std::string>> changes;
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i].number, i + 1);
        if (i > 0) {
            EXPECT_GE(samples[i].ms, samples[i - 1].ms);
        }
        EXPECT_LE(samples[i].changes.size(), 1u) << "sample " << i + 1 << ": one step at a time";
        for (const LoggedChange &c : samples[i].changes) {
            EXPECT_EQ(c.kind, "held") << c.path;
            changes.emplace_back(c.path, c.bytes);
        }
        // One time: the row's seconds (three decimals) are the log's milliseconds.
        EXPECT_EQ(std::llround(rows[i].seconds * 1000), samples[i].ms) << rows[i].seconds;
    }
    std::vector<std::pair<std::string, std::string>> expected;
    for (const Step &s : kSchedule) expected.emplace_back(s.node, s.content);
    EXPECT_EQ(changes, expected);

    // The scene values: the start, then each step's one column.
    const std::vector<CsvRow> states = States(rows);
    ASSERT_EQ(states.size(), std::size(kSchedule) + 1);
    EXPECT_EQ(states[0].cells,
              (std::vector<std::string>{"87", "4123000", "1523000", "305", "Charging", "1"}));
    for (size_t i = 0; i < std::size(kSchedule); ++i) {
        std::vector<std::string> next = states[i].cells;
        next[kSchedule[i].column] = kSchedule[i].value;
        EXPECT_EQ(states[i + 1].cells, next) << "step " << i + 1;
    }
}

// watch --csv on the replay's ROOT at --speed 20 sees the recorded values in
// order, each change at its recorded time / 20 within 100 ms of the one
// before it. The watch runs on the empty ROOT before the replay starts, so
// it sees the start state however long it takes to start; its rows from
// before the start state is whole are no part of the session.
TEST_F(SessionTest, ReplayIsLivedThroughByWatch) {
    ASSERT_EQ(recordResult_.status, 0) << recordResult_.err;
    const std::string root = dir_ + "/replayed";
    fs::create_directory(root);
    std::vector<std::string> args = {"--root", root, "watch", "--csv", "--interval", "0.005"};
    args.insert(args.end(), kScenes.begin(), kScenes.end());
    tools_test::Child watch(CHARGERCTL_PATH, args);
    std::string header, first;
    ASSERT_TRUE(watch.ReadLine(header, 60000));
    ASSERT_TRUE(watch.ReadLine(first, 60000));
    tools_test::Child replay(CHARGERCTL_PATH,
                             {"replay", Session(), "--into", root, "--speed", "20"});
    std::string line;
    ASSERT_TRUE(replay.ReadLine(line, 60000));
    EXPECT_EQ(line.rfind("replay: " + root + " holds the start state of " + Session(), 0), 0u)
        << line;
    tools_test::RunResult replayed = replay.Wait(60000);
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    std::this_thread::sleep_for(milliseconds(200));
    watch.Signal(SIGINT);
    tools_test::RunResult watched = watch.Wait(60000);
    EXPECT_EQ(watched.status, 130) << watched.err;

    const std::vector<CsvRow> recorded =
        States(CsvRows(FileText(Session() + "/scenes.csv"), kHeader));
    ASSERT_FALSE(recorded.empty());
    std::vector<CsvRow> rows = CsvRows(header + "\n" + first + "\n" + watched.out, kHeader);
    const auto start = std::find_if(rows.begin(), rows.end(), [&](const CsvRow &r) {
        return r.cells == recorded.front().cells;
    });
    ASSERT_NE(start, rows.end()) << "the start state: " << watched.out;
    rows.erase(rows.begin(), start);
    const std::vector<CsvRow> seen = States(rows);
    ASSERT_EQ(seen.size(), recorded.size()) << watched.out;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].cells, recorded[i].cells) << "state " << i;
        if (i >= 2) {
            const double watchedGap = seen[i].seconds - seen[1].seconds;
            const double recordedGap = (recorded[i].seconds - recorded[1].seconds) / 20;
            EXPECT_NEAR(watchedGap, recordedGap, 0.1) << "state " << i;
        }
    }
}

// SIGINT stops a replay between two samples: ROOT is the start state with
// the changes of every sample up to the one it names, and nothing else. The
// signal comes once the replay has played the sample of the third change;
// seven changes, at least 8.75 s of the session (4.4 s at --speed 2), are
// still to come.
TEST_F(SessionTest, ReplayStoppedBySignalIsAtAWholeSample) {
    ASSERT_EQ(recordResult_.status, 0) << recordResult_.err;
    const std::vector<LoggedSample> logged = ParseNodeLog(FileText(Session() + "/nodes.log"));
    std::vector<unsigned long long> changedAt;
    for (const LoggedSample &s : logged) {
        if (!s.changes.empty()) changedAt.push_back(s.number);
    }
    ASSERT_EQ(changedAt.size(), std::size(kSchedule));
    const std::string root = dir_ + "/replayed";
    tools_test::Child replay(CHARGERCTL_PATH,
                             {"replay", Session(), "--into", root, "--speed", "2"});
    const std::string third = "replay: sample " + std::to_string(changedAt[2]) + " of";
    std::string line;
    while (replay.ReadLine(line, 60000) && line.rfind(third, 0) != 0) {}
    EXPECT_EQ(line.rfind(third, 0), 0u) << line;
    replay.Signal(SIGINT);
    tools_test::RunResult r = replay.Wait(60000);
    EXPECT_EQ(r.status, 130) << r.err;
    const std::string stopped = "replay: stopped by a signal; " + root + " is at sample ";
    const size_t at = r.out.find(stopped);
    ASSERT_NE(at, std::string::npos) << r.out;
    const unsigned long long last = std::stoull(r.out.substr(at + stopped.size()));
    EXPECT_GE(last, changedAt[2]);
    EXPECT_LT(last, changedAt.back()) << "the last change is not in ROOT";

    std::map<std::string, std::string> expected = Snapshot(Session());
    for (const char *own : {"capture.json", "session.json", "scenes.csv", "nodes.log"}) {
        expected.erase(own);
    }
    for (const LoggedSample &s : logged) {
        if (s.number > last) break;
        for (const LoggedChange &c : s.changes) expected[c.path.substr(1)] = c.bytes;
    }
    EXPECT_EQ(Snapshot(root), expected);
}

// --loop puts the start state back and plays again until a signal.
TEST_F(SessionTest, ReplayLoopsUntilASignal) {
    ASSERT_EQ(recordResult_.status, 0) << recordResult_.err;
    const std::string root = dir_ + "/replayed";
    tools_test::Child replay(CHARGERCTL_PATH,
                             {"replay", Session(), "--into", root, "--speed", "100", "--loop"});
    std::string line;
    std::vector<std::string> rounds;
    while (rounds.size() < 2 && replay.ReadLine(line)) {
        if (line.rfind("replay: round", 0) == 0) rounds.push_back(line);
    }
    // Six nodes changed in the session; four of them (capacity, voltage,
    // current, temperature) end away from their start, status and usb/online
    // back at it.
    EXPECT_EQ(rounds,
              (std::vector<std::string>{"replay: round 2: the start state again (4 nodes)",
                                        "replay: round 3: the start state again (4 nodes)"}));
    replay.Signal(SIGTERM);
    EXPECT_EQ(replay.Wait().status, 143);
}

// A capture replays as its copy, without the manifest.
TEST_F(ChargerctlTest, ReplayOfACaptureIsTheCopy) {
    const std::string capture = dir_ + "/capture";
    ASSERT_EQ(Chargerctl({"--root", "{root}", "capture", capture}).status, 0);
    tools_test::RunResult r = Chargerctl({"replay", capture, "--into", dir_ + "/replayed"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 1u) << r.out;
    std::map<std::string, std::string> expected = Snapshot(capture);
    expected.erase("capture.json");
    EXPECT_EQ(Snapshot(dir_ + "/replayed"), expected);
    EXPECT_EQ(charger_test::SnapshotTree(capture).size(),
              charger_test::SnapshotTree(dir_ + "/replayed").size() + 1)
        << "every folder, the stand-ins too";
}

// A session ended by SIGINT or SIGTERM at a random point, the start capture
// among them, is whole: its manifest, its two logs and their sample counts
// agree, and it replays.
TEST_F(ChargerctlTest, SignalAtARandomPointLeavesAValidSession) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 6; ++round) {
        const std::string session = dir_ + "/s" + std::to_string(round);
        const int signal = round % 2 == 0 ? SIGINT : SIGTERM;
        const int delayMs = std::uniform_int_distribution<int>(0, 400)(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(delayMs) + " ms");
        tools_test::Child record(
            CHARGERCTL_PATH, WithRoot({"--root", "{root}", "record", session, "--interval", "0.02",
                                       "capacity", "batt_temp"}));
        // The folder is made once the stop signals wait for the session's end.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(session) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(2));
        }
        ASSERT_TRUE(fs::exists(session)) << "record made no folder in a minute";
        std::this_thread::sleep_for(milliseconds(delayMs));
        PutNode(root_, std::string(kBattery) + "capacity", std::to_string(50 + round) + "\n");
        record.Signal(signal);
        tools_test::RunResult r = record.Wait(60000);
        EXPECT_EQ(r.status, 128 + signal) << r.err;
        const Json::Value manifest = ParseFile(session + "/session.json");
        EXPECT_EQ(manifest["ended_by"], "signal");
        const std::vector<LoggedSample> samples = ParseNodeLog(FileText(session + "/nodes.log"));
        const std::vector<CsvRow> rows =
            CsvRows(FileText(session + "/scenes.csv"), "time,elapsed_s,capacity,batt_temp");
        EXPECT_EQ(manifest["samples"].asUInt64(), samples.size());
        EXPECT_EQ(rows.size(), samples.size());
        unsigned long long bytes = 0;
        for (const auto &e : fs::recursive_directory_iterator(session)) {
            if (e.is_regular_file()) bytes += e.file_size();
        }
        EXPECT_EQ(manifest["size_bytes"].asUInt64(), bytes);
        tools_test::RunResult replay =
            Chargerctl({"replay", session, "--into", session + "-root", "--speed", "10000"});
        EXPECT_EQ(replay.status, 0) << replay.err;
    }
}

// The limit: refused before anything is written when the count says the
// session would outgrow it, else ended complete at the last sample that fits.
TEST_F(ChargerctlTest, RecordKeepsItsSizeLimit) {
    const std::string refused = dir_ + "/refused";
    tools_test::RunResult r = Chargerctl(
        {"--root", "{root}", "record", refused, "--count", "1000000", "--max-size", "64K"});
    EXPECT_EQ(r.status, 9) << r.err;
    EXPECT_NE(r.err.find("take more than the session may (64.0 KiB, --max-size)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(refused));

    const std::string session = dir_ + "/session";
    r = Chargerctl(
        {"--root", "{root}", "record", session, "--interval", "0.001", "--max-size", "64K"});
    EXPECT_EQ(r.status, 9) << r.err;
    const Json::Value manifest = ParseFile(session + "/session.json");
    EXPECT_EQ(manifest["ended_by"], "size limit");
    EXPECT_EQ(manifest["max_size_bytes"], 65536);
    unsigned long long bytes = 0;
    for (const auto &e : fs::recursive_directory_iterator(session)) {
        if (e.is_regular_file()) bytes += e.file_size();
    }
    EXPECT_EQ(manifest["size_bytes"].asUInt64(), bytes);
    EXPECT_LE(bytes, 65536u);
    EXPECT_GT(bytes, 65536u - 2048) << "it ends at the sample that would not fit";
    EXPECT_GT(manifest["samples"].asUInt64(), 100u);
    EXPECT_EQ(ParseNodeLog(FileText(session + "/nodes.log")).size(),
              manifest["samples"].asUInt64());
}

// Refused folders and damaged sessions: a clear message and exit status,
// nothing written.
TEST_F(ChargerctlTest, RefusesFoldersAndDamagedSessions) {
    const std::string session = dir_ + "/session";
    ASSERT_EQ(
        Chargerctl({"--root", "{root}", "record", session, "--count", "3", "--interval", "0.01"})
            .status,
        0);
    fs::create_directories(dir_ + "/full");
    std::ofstream(dir_ + "/full/keep") << "mine\n";
    const std::string damaged = dir_ + "/damaged";
    fs::copy(session, damaged, fs::copy_options::recursive);
    {
        std::ofstream log(damaged + "/nodes.log", std::ios::app);
        log << "held /etc/passwd 3\nabc\n";
    }
    const std::string unfinished = dir_ + "/unfinished";
    fs::copy(session, unfinished, fs::copy_options::recursive);
    fs::remove(unfinished + "/session.json");
    const std::string badManifest = dir_ + "/bad-manifest";
    fs::copy(session, badManifest, fs::copy_options::recursive);
    {
        const std::string text = FileText(badManifest + "/session.json");
        std::ofstream(badManifest + "/session.json", std::ios::trunc) << text.substr(0, 40);
    }
    const std::string badScenes = dir_ + "/bad-scenes";
    fs::copy(session, badScenes, fs::copy_options::recursive);
    std::ofstream(badScenes + "/scenes.csv", std::ios::app) << "\"unclosed\n";
    const std::string linked = dir_ + "/linked";
    fs::copy(session, linked, fs::copy_options::recursive);
    fs::remove(linked + "/sys/class/power_supply/battery/capacity");
    fs::create_symlink("/etc/hostname", linked + "/sys/class/power_supply/battery/capacity");

    struct Case {
        std::vector<std::string> args;
        int status;
        const char *message;
    };
    const Case cases[] = {
        {{"--root", "{root}", "record", dir_ + "/full"}, 8, "exists and is not empty"},
        {{"--root", "{root}", "record", "{root}/inside"}, 8, "is in the device root"},
        {{"--root", "{root}", "record", dir_ + "/x", "--count", "2", "--duration", "5"},
         2,
         "options --count and --duration exclude each other"},
        {{"--root", "{root}", "record", dir_ + "/x", "nope"}, 3, "unknown scene 'nope'"},
        {{"--root", "{root}", "record", dir_ + "/x", "chrg_enable"}, 2, "is write-only"},
        {{"replay", session, "--into", dir_ + "/full"}, 8, "exists and is not empty"},
        {{"replay", session, "--into", session + "/sub"}, 8, "is in the session it would replay"},
        {{"replay", session}, 2, "option --into ROOT is missing"},
        {{"replay", damaged, "--into", dir_ + "/x"},
         7,
         "nodes.log line 5: '/etc/passwd' is not a node the library reads"},
        {{"replay", unfinished, "--into", dir_ + "/x"}, 7, "an unfinished session"},
        {{"replay", linked, "--into", dir_ + "/x"}, 7, "battery/capacity' is a link"},
        {{"replay", dir_ + "/full", "--into", dir_ + "/x"}, 7, "neither a session"},
        {{"compare", session, dir_ + "/full"}, 7, "neither a session"},
        {{"compare", session, unfinished}, 7, "an unfinished session"},
        {{"compare", session, badManifest}, 7, "session.json is not JSON: offset 40"},
        {{"replay", badManifest, "--into", dir_ + "/x"}, 7, "session.json is not JSON"},
        {{"report", badScenes}, 7, "scenes.csv line 5: a quoted field is not closed"},
        {{"report", dir_ + "/full", "-o", dir_ + "/x.html"}, 7, "neither a session"},
    };
    const auto before = charger_test::SnapshotTree(dir_);
    for (const Case &c : cases) {
        std::string label;
        for (const std::string &a : c.args) label += a + " ";
        SCOPED_TRACE(label);
        tools_test::RunResult r = Chargerctl(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(charger_test::SnapshotTree(dir_), before) << "nothing is written";
    }
    // The damaged log's path was never written anywhere.
    EXPECT_FALSE(fs::exists(dir_ + "/x"));
}

// On a terminal, stderr shows the time elapsed, the samples and the last
// values; without one it is quiet. Three samples at 0.01 s stay within the
// first second.
TEST_F(ChargerctlTest, RecordShowsProgressOnATerminal) {
    const tools_test::RunResult run = tools_test::RunOnTerminal(
        CHARGERCTL_PATH, {"--root", root_, "record", dir_ + "/session", "--count", "3",
                          "--interval", "0.01", "capacity", "batt_temp"});
    EXPECT_EQ(run.status, 0);
    const std::string &shown = run.err;
    EXPECT_NE(shown.find("\rrecord: 0:00:00, 1 samples, capacity 87, batt_temp 305\033[K"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\rrecord: 0:00:00, 3 samples, capacity 87, batt_temp 305\033[K\r\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("chargerctl:"), std::string::npos) << shown;

    tools_test::RunResult quiet = Chargerctl(
        {"--root", "{root}", "record", dir_ + "/quiet", "--count", "2", "--interval", "0.1"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

// ------------------------------------------------------------------ compare

// Two sessions of the phone that differ in known ways: B charges at half the
// current and so more slowly, runs hotter, has no bat_qmax node and runs a
// second longer. compare names exactly those differences. The changes are
// made in step with each recorder's samples, so the figures hold however
// slow the machine: A +5 % after each 5 samples up to 70 %, B after each 10
// and 41.0 °C after 25; A records 50 samples at 0.1 s, B 60.
TEST_F(ChargerctlTest, CompareNamesTheKnownDifferences) {
    const std::string rootB = dir_ + "/phoneB";
    fs::copy(root_, rootB, fs::copy_options::recursive);
    fs::remove(rootB + kBattery + "bat_qmax");
    for (const std::string &root : {root_, rootB}) {
        PutNode(root, std::string(kBattery) + "capacity", "50\n");
    }
    PutNode(root_, std::string(kBattery) + "current_now", "2000000\n");
    PutNode(rootB, std::string(kBattery) + "current_now", "1000000\n");
    const std::string sessionA = dir_ + "/A", sessionB = dir_ + "/B";
    tools_test::Child a(CHARGERCTL_PATH, {"--root", root_, "record", sessionA, "--interval", "0.1",
                                          "--count", "50"});
    tools_test::Child b(CHARGERCTL_PATH, {"--root", rootB, "record", sessionB, "--interval", "0.1",
                                          "--count", "60"});
    std::string line;
    ASSERT_TRUE(a.ReadLine(line, 60000));
    ASSERT_TRUE(b.ReadLine(line, 60000));
    // After sample n of A or B (in the order they come on any machine):
    // the change.
    struct Change {
        bool b;
        size_t after;
        const char *node;
        const char *content;
    };
    const Change changes[] = {
        {false, 5, "capacity", "55\n"},  {false, 10, "capacity", "60\n"},
        {true, 10, "capacity", "55\n"},  {false, 15, "capacity", "65\n"},
        {false, 20, "capacity", "70\n"}, {true, 20, "capacity", "60\n"},
        {true, 25, "temp", "410\n"},     {true, 30, "capacity", "65\n"},
        {true, 40, "capacity", "70\n"},
    };
    for (const Change &c : changes) {
        AwaitSamples(c.b ? sessionB : sessionA, c.after);
        PutNode(c.b ? rootB : root_, std::string(kBattery) + c.node, c.content);
    }
    EXPECT_EQ(a.Wait(60000).status, 0);
    EXPECT_EQ(b.Wait(60000).status, 0);
    // The time each reached 60 %, from its own rows: at or after sample 11
    // of A (1.0 s) and sample 21 of B (2.0 s).
    auto reached = [](const std::string &session, long long level) {
        const std::vector<std::string> lines = Lines(FileText(session + "/scenes.csv"));
        std::vector<std::string> header = SplitCsv(lines.at(0));
        const size_t column = static_cast<size_t>(
            std::find(header.begin(), header.end(), "capacity") - header.begin());
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> row = SplitCsv(lines[i]);
            if (column < row.size() && !row[column].empty() && std::stoll(row[column]) >= level) {
                return std::stod(row[1]);
            }
        }
        return -1.0;
    };
    const double reachedA = reached(sessionA, 60), reachedB = reached(sessionB, 60);
    EXPECT_GE(reachedA, 1.0);
    EXPECT_GE(reachedB, 2.0);

    tools_test::RunResult r = Chargerctl({"compare", "--json", dir_ + "/A", dir_ + "/B"});
    ASSERT_EQ(r.status, 0) << r.err;
    Json::Value json;
    ASSERT_TRUE(ParseStrictJson(r.out, json)) << r.out;
    EXPECT_EQ(json["schema_version"], 1);
    EXPECT_EQ(json["kind"], "sessions");
    std::set<std::string> differ;
    std::map<std::string, Json::Value> byName;
    for (const Json::Value &row : json["figures"]) {
        std::string name = row["figure"].asString();
        if (row.isMember("level_percent")) name += " " + row["level_percent"].asString();
        if (row.isMember("band_percent")) name += " " + row["band_percent"][0].asString();
        byName[name] = row;
        if (row["differ"].asBool()) differ.insert(name);
        ASSERT_EQ(row["values"].size(), 2u) << name;
        for (Json::ArrayIndex i = 0; i < 2; ++i) {
            EXPECT_EQ(row["values"][i].isNull(), row["errors"][i].isObject()) << name;
        }
    }
    for (const Json::Value &row : json["not_read"]) {
        if (row["differ"].asBool()) differ.insert(row["item"].asString());
    }
    EXPECT_EQ(differ,
              (std::set<std::string>{
                  "duration_s", "level_reached_s 60", "level_reached_s 70", "mean_current_a 50",
                  "mean_current_a 60", "mean_current_a 70", "peak_temperature_celsius",
                  "node /sys/class/power_supply/battery/bat_qmax", "scene batt_qmax"}));
    EXPECT_EQ(json["differences"].asUInt(), differ.size());
    EXPECT_NEAR(byName["level_reached_s 60"]["values"][0].asDouble(), reachedA, 0.0005);
    EXPECT_NEAR(byName["level_reached_s 60"]["values"][1].asDouble(), reachedB, 0.0005);
    EXPECT_EQ(byName["mean_current_a 60"]["values"][0], 2);
    EXPECT_EQ(byName["mean_current_a 60"]["values"][1], 1);
    EXPECT_EQ(byName["peak_temperature_celsius"]["values"][0], 30.5);
    EXPECT_EQ(byName["peak_temperature_celsius"]["values"][1], 41);
    EXPECT_EQ(byName["end_level_percent"]["values"][1], 70);
    EXPECT_EQ(byName["charger_plugged_s"]["values"][0], Json::Value(Json::arrayValue));

    // The text marks the same rows, and only those.
    r = Chargerctl({"compare", dir_ + "/A", dir_ + "/B"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> marked;
    for (const std::string &l : Lines(r.out)) {
        if (l.rfind("* ", 0) != 0) continue;
        const size_t end = l.find("  ", 2);
        marked.insert(l.substr(2, end - 2));
    }
    EXPECT_EQ(marked,
              (std::set<std::string>{"duration", "60 % reached after", "70 % reached after",
                                     "mean current 50-60 %", "mean current 60-70 %",
                                     "mean current 70-80 %", "peak temperature",
                                     "not read: node /sys/class/power_supply/battery/bat_qmax",
                                     "not read: scene batt_qmax"}))
        << r.out;
    EXPECT_NE(r.out.find("9 figures differ"), std::string::npos) << r.out;
}

// Captures: the scenes whose values differ, in units, and the nodes whose
// contents differ, exactly.
TEST_F(ChargerctlTest, CompareOfCapturesNamesScenesAndNodes) {
    ASSERT_EQ(Chargerctl({"--root", "{root}", "capture", dir_ + "/A"}).status, 0);
    PutNode(root_, std::string(kBattery) + "voltage_now", "4200000\n");
    RemoveNode(std::string(kBattery) + "temp");
    ASSERT_EQ(Chargerctl({"--root", "{root}", "capture", dir_ + "/B"}).status, 0);
    tools_test::RunResult r = Chargerctl({"compare", "--json", dir_ + "/A", dir_ + "/B"});
    ASSERT_EQ(r.status, 0) << r.err;
    Json::Value json;
    ASSERT_TRUE(ParseStrictJson(r.out, json)) << r.out;
    EXPECT_EQ(json["kind"], "captures");
    ASSERT_EQ(json["scenes"].size(), 2u) << r.out;
    EXPECT_EQ(json["scenes"][0]["scene"], "vbat");
    EXPECT_EQ(json["scenes"][0]["values"][0], 4.123);
    EXPECT_EQ(json["scenes"][0]["values"][1], 4.2);
    EXPECT_EQ(json["scenes"][1]["scene"], "batt_temp");
    EXPECT_EQ(json["scenes"][1]["values"][0], 30.5);
    EXPECT_TRUE(json["scenes"][1]["values"][1].isNull());
    EXPECT_EQ(json["scenes"][1]["errors"][1]["code"], 1);
    ASSERT_EQ(json["nodes"].size(), 2u) << r.out;
    EXPECT_EQ(json["nodes"][0]["path"], std::string(kBattery) + "voltage_now");
    EXPECT_EQ(json["nodes"][0]["values"][1], "4200000\n");
    EXPECT_EQ(json["nodes"][1]["path"], std::string(kBattery) + "temp");
    EXPECT_EQ(json["nodes"][1]["errors"][1]["code"], "missing");
    EXPECT_EQ(json["differences"], 4);

    r = Chargerctl({"compare", dir_ + "/A", dir_ + "/B"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::vector<std::string>> marked;
    for (const std::string &l : Lines(r.out)) {
        if (l.rfind("* ", 0) == 0) marked.push_back(Words(l.substr(2)));
    }
    EXPECT_EQ(marked,
              (std::vector<std::vector<std::string>>{
                  {"vbat", "4.123", "V", "4.200", "V"},
                  {"batt_temp", "30.5", "\u00b0C", "error", "1", "(a", "node", "failed", "to",
                   "open,", "or", "an", "operation", "or", "a", "read", "case", "failed)"},
                  {std::string(kBattery) + "voltage_now", "\"4123000\"", "\"4200000\""},
                  {std::string(kBattery) + "temp", "\"305\"", "missing"}}))
        << r.out;
}

}  // namespace
