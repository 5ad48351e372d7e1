// chargerctl watch on the phone's copy while the test changes its nodes
// between samples: change lines, JSON lines and CSV rows, --count and the stop
// on a signal.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "chargerctl_fixture.h"

namespace {

using namespace chargerctl_test;

// Device paths keep their leading slash, so a test can append one directly to root_ to get the
// node's place in the phone's copy, as ASignalEndsABlockedRead does.
constexpr char kCapacity[] = "/sys/class/power_supply/battery/capacity";
constexpr char kTemp[] = "/sys/class/power_supply/battery/temp";

// RFC 3339 local time with milliseconds.
const std::regex kTime(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)");

// Starts chargerctl watch as a running child, so that a test can read some lines, change nodes
// between two samples and then collect the rest. Lines taken with ReadLine do not come back from
// Wait: its r.out starts after them, and the line counts in the tests rely on that.
class WatchTest : public ChargerctlTest {
  protected:
    tools_test::Child Watch(std::vector<std::string> args) const {
        std::vector<std::string> all = {"--root", "{root}", "watch"};
        all.insert(all.end(), args.begin(), args.end());
        return tools_test::Child(CHARGERCTL_PATH, WithRoot(all));
    }
};

// "TIME REST" -> REST, after checking TIME.
std::string AfterTime(const std::string &line) {
    // These are EXPECT checks because gtest's ASSERT macros need a function returning void. The
    // code therefore goes on after a failure: with no blank, the whole line is tested as a time
    // and returned unchanged.
    size_t blank = line.find(' ');
    EXPECT_NE(blank, std::string::npos) << line;
    EXPECT_TRUE(std::regex_match(line.substr(0, blank), kTime)) << line;
    return blank == std::string::npos ? line : line.substr(blank + 1);
}

// The first sample shows every scene; later ones only what changed, a failed read too.
TEST_F(WatchTest, PrintsEveryValueFirstThenEachChange) {
    WriteNode(kCapacity, "87\n");
    // Samples fall due at 0, 0.4, 0.8 and 1.2 s. Reading both lines of the first sample before
    // touching the nodes ensures that the old values were printed. The sample after the change
    // prints two lines and a later one with nothing new prints none, so two lines are left
    // whichever sample sees the change.
    tools_test::Child watch = Watch({"capacity", "batt_temp", "--interval", "0.4", "--count", "4"});
    std::string first, second;
    ASSERT_TRUE(watch.ReadLine(first));
    ASSERT_TRUE(watch.ReadLine(second));
    WriteNode(kCapacity, "88\n");  // before the third sample, at the latest
    RemoveNode(kTemp);
    tools_test::RunResult r = watch.Wait();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(AfterTime(first), "capacity: 87");
    EXPECT_EQ(AfterTime(second), "batt_temp: 305");
    std::vector<std::string> rest = Lines(r.out);
    ASSERT_EQ(rest.size(), 2u) << r.out;
    EXPECT_EQ(AfterTime(rest[0]), "capacity: 88");
    EXPECT_EQ(AfterTime(rest[1]),
              "batt_temp: error 1 (a node failed to open, or an operation or a read case failed)");
    // The text before the first blank is the time, so both changes must carry the same stamp to
    // the millisecond. The two node changes are made back to back to land between the same two
    // samples.
    EXPECT_EQ(rest[0].substr(0, rest[0].find(' ')), rest[1].substr(0, rest[1].find(' ')))
        << "one sample, one time";
}

TEST_F(WatchTest, JsonGivesOneObjectPerChange) {
    tools_test::Child watch =
        Watch({"capacity", "iin_thermal", "--json", "--interval=0.4", "--count=3"});
    std::string line;
    // One line is enough here, as it shows that the old capacity has been read. The iin_thermal
    // line of the same sample is left for Wait, which is why the lines are joined again below.
    ASSERT_TRUE(watch.ReadLine(line));
    WriteNode(kCapacity, "12\n");
    tools_test::RunResult r = watch.Wait();
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = {line};
    for (const std::string &l : Lines(r.out)) lines.push_back(l);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // Each entry holds scene, value and reads_as, in output order; an empty third string stands
    // for a null reads_as. The first sample gives two objects and the changed capacity gives the
    // third.
    const char *expected[][3] = {
        {"capacity", "87", ""}, {"iin_thermal", "1850", "iin"}, {"capacity", "12", ""}};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        Json::Value row;
        ASSERT_TRUE(ParseStrictJson(lines[i], row));
        EXPECT_TRUE(std::regex_match(row["time"].asString(), kTime));
        EXPECT_EQ(row["scene"], expected[i][0]);
        EXPECT_EQ(row["result"], 0);
        EXPECT_EQ(row["value"], expected[i][1]);
        EXPECT_EQ(row["schema_version"], 1);
        EXPECT_EQ(row["reads_as"].isNull(), expected[i][2][0] == '\0');
        if (!row["reads_as"].isNull()) {
            EXPECT_EQ(row["reads_as"], expected[i][2]);
        }
        // Six of the seven members are looked up by name above, so a field added to the JSON row
        // means raising this number.
        EXPECT_EQ(row.getMemberNames().size(), 7u);
    }
}

// CSV: a header, then a row per sample whether anything changed or not, at the pace asked.
TEST_F(WatchTest, CsvHasARowPerSample) {
    // The comma, the quotes and the inner line break each force CSV quoting. In the row the quotes
    // come out doubled and the final newline is gone.
    WriteNode("/proc/battery_leakage/micro_short_circuit", "msc_status: 0\nleak, \"ua\": 12\n");
    tools_test::Child watch = Watch({"--csv", "--interval", "0.3", "--count", "3", "capacity",
                                     "micro_short_circuit", "batt_temp"});
    std::string header, row;
    ASSERT_TRUE(watch.ReadLine(header));
    ASSERT_TRUE(watch.ReadLine(row));
    std::string quoted;  // the quoted field goes over two lines
    ASSERT_TRUE(watch.ReadLine(quoted));
    row += "\n" + quoted;
    WriteNode(kCapacity, "86\n");
    RemoveNode(kTemp);
    tools_test::RunResult r = watch.Wait();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(header, "time,elapsed_s,capacity,micro_short_circuit,batt_temp");
    std::vector<std::string> rows = {row};
    std::vector<std::string> rest = Lines(r.out);
    // Three samples of two lines each make six, and the first two were read above.
    ASSERT_EQ(rest.size(), 4u) << r.out;
    rows.push_back(rest[0] + "\n" + rest[1]);
    rows.push_back(rest[2] + "\n" + rest[3]);
    // Groups are time, elapsed seconds, capacity, the quoted field and temperature. The last may
    // be empty, which is how a failed read appears in a row.
    const std::regex kRow(R"((\S+),(\d+\.\d{3}),(\d+),("msc_status: 0\nleak, ""ua"": 12"),(\d*))");
    // A nullptr skips the check, while an empty string demands an empty field.
    const char *capacity[] = {"87", nullptr, "86"};  // the second sample may be either
    const char *temp[] = {"305", nullptr, ""};       // empty after a failed read
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i]);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(rows[i], m, kRow));
        EXPECT_TRUE(std::regex_match(m[1].str(), kTime));
        // Sample i is due i intervals after the first was due and never taken
        // early; the first may have been taken a moment after it was due.
        EXPECT_GE(std::stod(m[2].str()), 0.3 * static_cast<double>(i) - 0.05);
        if (i == 0) {
            EXPECT_EQ(m[2].str(), "0.000");
        }
        if (capacity[i] != nullptr) {
            EXPECT_EQ(m[3].str(), capacity[i]);
        }
        if (temp[i] != nullptr) {
            EXPECT_EQ(m[5].str(), temp[i]);
        }
    }
}

TEST_F(WatchTest, StopsOnSigintOrSigtermByTheSignal) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        // Without --count the watch has no end of its own, so the signal is what stops it.
        tools_test::Child watch = Watch({"capacity", "--csv", "--interval", "0.2"});
        std::string header, row;
        ASSERT_TRUE(watch.ReadLine(header));
        ASSERT_TRUE(watch.ReadLine(row));  // it runs and has written a sample
        watch.Signal(signal);
        tools_test::RunResult r = watch.Wait();
        EXPECT_EQ(r.signal, signal) << "died by the signal; status " << r.status << r.err;
        EXPECT_EQ(r.err, "");
        // The signal may arrive before a second sample, so this loop may see no rows at all; empty
        // output is accepted below for the same reason.
        for (const std::string &line : Lines(r.out)) {
            EXPECT_TRUE(std::regex_match(line, std::regex(R"(\S+,\d+\.\d{3},87)"))) << line;
        }
        EXPECT_TRUE(r.out.empty() || r.out.back() == '\n') << "whole rows only";
    }
}

// A node whose read blocks, as a driver's can: a pseudo-terminal master,
// whose read waits for output that never comes. False where there is none.
bool MakeBlockingNode(const std::string &hostPath) {
    if (access("/dev/ptmx", R_OK | W_OK) != 0) return false;
    // create_symlink throws if the path exists. Removing first replaces the plain node, or the
    // link left by an earlier case, without touching /dev/ptmx itself.
    std::filesystem::remove(hostPath);
    std::filesystem::create_symlink("/dev/ptmx", hostPath);
    return true;
}

// SIGINT or SIGTERM ends get and watch at once even while a read blocks,
// with 128 + the signal, and what was printed before is whole lines.
TEST_F(WatchTest, ASignalEndsABlockedRead) {
    struct Case {
        std::vector<std::string> args;
        int signal;
        const char *before;  // the lines written before the blocked read
    };
    // With get, batt_temp comes before the blocked capacity, so its line is already out. The CSV
    // header is written before the first sample is read. The JSON get and status have printed
    // nothing by then.
    const Case cases[] = {
        {{"get", "batt_temp", "capacity"}, SIGINT, "batt_temp: 305\n"},
        {{"get", "--json", "capacity"}, SIGTERM, ""},
        {{"watch", "capacity", "--csv"}, SIGINT, "time,elapsed_s,capacity\n"},
        {{"status"}, SIGINT, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        if (!MakeBlockingNode(root_ + kCapacity)) GTEST_SKIP() << "no /dev/ptmx";
        std::vector<std::string> args = {"--root", "{root}"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        tools_test::Child child(CHARGERCTL_PATH, WithRoot(args));
        // A fixed wait is used because two of the cases print nothing to wait for, and ReadLine
        // would take text out of the r.out compared below.
        std::this_thread::sleep_for(std::chrono::seconds(1));  // into the blocked read
        const auto sent = std::chrono::steady_clock::now();
        child.Signal(c.signal);
        tools_test::RunResult r = child.Wait(1000);
        const auto took = std::chrono::steady_clock::now() - sent;
        EXPECT_EQ(r.signal, c.signal) << "died by the signal; status " << r.status << r.err;
        EXPECT_LT(took, std::chrono::seconds(1));
        EXPECT_EQ(r.out, c.before);
    }
}

TEST_F(WatchTest, RefusesBadPaceAndFormatOptions) {
    struct Case {
        std::vector<std::string> args;
        const char *stderrHas;
    };
    const char kInterval[] =
        "option --interval needs seconds above 0 and at most 86400, with at most three decimals";
    const char kCount[] = "option --count needs a whole number of samples above 0";
    // The interval cases sit at the edges: 0.0001 has a fourth decimal, 86400.001 is just over the
    // limit, and 1e3 and "1." are numbers in forms that are not taken. An option with its value
    // missing gets the same message as a bad value.
    const Case cases[] = {
        {{"watch", "capacity", "--interval", "0"}, kInterval},
        {{"watch", "capacity", "--interval", "0.0001"}, kInterval},
        {{"watch", "capacity", "--interval", "86400.001"}, kInterval},
        {{"watch", "capacity", "--interval", "1e3"}, kInterval},
        {{"watch", "capacity", "--interval", "1."}, kInterval},
        {{"watch", "capacity", "--interval", "-1"}, kInterval},
        {{"watch", "capacity", "--interval"}, kInterval},
        {{"watch", "capacity", "--count", "0"}, kCount},
        {{"watch", "capacity", "--count", "1.5"}, kCount},
        {{"watch", "capacity", "--count=-2"}, kCount},
        {{"watch", "capacity", "--json", "--csv"}, "options --json and --csv exclude each other"},
        {{"watch"}, "missing argument"},
        {{"get", "capacity", "--csv"}, "option --csv applies to watch only"},
        {{"status", "--count", "2"}, "option --count applies to watch and record only"},
        {{"dump", "--interval", "2"}, "option --interval applies to watch and record only"},
    };
    for (const Case &c : cases) {
        std::string label;
        for (const std::string &a : c.args) label += a + " ";
        SCOPED_TRACE(label);
        std::vector<std::string> args = {"--root", "{root}"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        tools_test::RunResult r = Chargerctl(args);
        // Empty output shows that the refusal comes before any sample or CSV header is written.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
    }
    // Scene names are case-sensitive, and an unknown one gives status 3 rather than the 2 of a bad
    // option. The valid capacity before it prints nothing, so names are checked before sampling
    // starts.
    tools_test::RunResult unknown =
        Chargerctl({"--root", "{root}", "watch", "capacity", "Capacity"});
    EXPECT_EQ(unknown.status, 3);
    EXPECT_EQ(unknown.out, "");
}

TEST_F(WatchTest, TheLongestIntervalAndAFractionAreAccepted) {
    // With --count 1 even the interval of 86400 s ends at once, which holds only while watch does
    // not wait after its last sample.
    for (const char *interval : {"86400", "0.001", "0.05"}) {
        SCOPED_TRACE(interval);
        tools_test::RunResult r = Chargerctl(
            {"--root", "{root}", "watch", "capacity", "--interval", interval, "--count", "1"});
        EXPECT_EQ(r.status, 0) << r.err;
        // Drops the final newline. On empty output the size wraps to npos, so substr gives an
        // empty string and AfterTime reports the failure instead of throwing.
        EXPECT_EQ(AfterTime(r.out.substr(0, r.out.size() - 1)), "capacity: 87");
    }
}

}  // namespace
