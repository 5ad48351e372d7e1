// chargerctl check and status on phones written from the kernel's
// power-supply class (its units: µV, µA, µAh, tenths of a degree; its status
// words), not on the simulated phones: a clean phone that fires no rule, one
// fixture per rule that fires it, the --fail-on levels, and the two sign
// conventions of current_now that drivers follow.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "chargerctl_fixture.h"

namespace {

using namespace chargerctl_test;

// Starts with a slash because it serves two ways: appended to a root it gives the place on disk,
// and alone it is the device path that the findings name in "file" and at the start of their
// reasons. A root must therefore come without a trailing slash.
constexpr char kFolder[] = "/sys/class/power_supply/battery/";

// A discharging phone as its fuel gauge driver reports it, in the kernel's
// units and convention (negative while discharging).
const std::map<std::string, std::string> kCleanPhone = {
    {"capacity", "64\n"},
    {"status", "Discharging\n"},
    {"voltage_now", "3876000\n"},
    {"voltage_ocv", "3912000\n"},
    {"current_now", "-412000\n"},
    {"charge_counter", "2870000\n"},
    {"charge_full", "4380000\n"},
    {"charge_full_design", "4500000\n"},
    {"temp", "287\n"},
};

// Each test gets its own scratch directory, below which Phone() writes one root per call, and
// chargerctl then runs on that root as a child process. gtest builds a new fixture object for
// every test, so neither directory nor counter carries over between tests.
class CheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before any child starts, as the expected texts below hold µ and ° in UTF-8.
        setenv("LC_ALL", "C.UTF-8", 1);
        dir_ = charger_test::MakeScratchDir("chargerctl-check");
        // A fatal failure in SetUp keeps gtest from running the test body, so Phone() never builds
        // its roots on an empty prefix, which would put them at /phone1 and so on.
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { charger_test::RemoveScratchDir(dir_); }

    // A fresh root holding the clean phone with the changes: a file's text,
    // or nullptr for a file that is not there.
    std::string Phone(const std::map<std::string, const char *> &changes) {
        // A new number per call (phone1, phone2, ...) keeps the files of one case out of the next;
        // several phones can also stand side by side within one test.
        const std::string root = dir_ + "/phone" + std::to_string(++phones_);
        std::filesystem::create_directories(root + kFolder);
        // The pointers for the clean files point into kCleanPhone, which lives as long as the
        // program. The changes go in second, so they replace a clean text of the same name, and a
        // name the clean phone lacks would be added.
        std::map<std::string, const char *> files;
        for (const auto &[name, text] : kCleanPhone) files[name] = text.c_str();
        for (const auto &[name, text] : changes) files[name] = text;
        for (const auto &[name, text] : files) {
            // A nullptr leaves the name free, so a caller can afterwards put a directory or a fifo
            // in its place.
            if (text == nullptr) continue;
            // The text is written as it stands, so the caller supplies the newline. The temporary
            // stream closes at the end of this statement, and the file is complete before any
            // child reads it.
            std::ofstream(root + kFolder + name, std::ios::binary) << text;
        }
        return root;
    }

    static tools_test::RunResult Run(const std::string &root, std::vector<std::string> args) {
        // The root goes in front of the subcommand, as an option of chargerctl itself; args is a
        // copy, so the caller's list stays unchanged.
        args.insert(args.begin(), {"--root", root});
        return tools_test::Run(CHARGERCTL_PATH, args);
    }

    // Text that fails to parse is recorded as a failure but does not stop the test; the caller's
    // checks then run on whatever value is left.
    static Json::Value Parsed(const std::string &out) {
        Json::Value value;
        EXPECT_TRUE(tools_test::ParseStrictJson(out, value)) << out;
        return value;
    }

    std::string dir_;
    int phones_ = 0;
};

TEST_F(CheckTest, ACleanPhoneFiresNoRule) {
    const std::string root = Phone({});
    // With the level at info a finding of any severity would change the exit status, so 0 here
    // means that no rule fired at all.
    tools_test::RunResult r = Run(root, {"check", "--fail-on", "info"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The whole output is compared: heading, convention and counts, three lines when nothing is
    // found.
    EXPECT_EQ(r.out, "check of the device root " + root +
                         "\n"
                         "current sign convention: positive while charging (the kernel's)\n"
                         "0 findings: 0 error, 0 warning, 0 info\n");
    // Run without --fail-on, so that "fail_on" below shows the default level, error.
    tools_test::RunResult j = Run(root, {"check", "--json"});
    EXPECT_EQ(j.status, 0) << j.err;
    Json::Value json = Parsed(j.out);
    EXPECT_EQ(json["schema_version"], 1);
    EXPECT_EQ(json["root"], root);
    EXPECT_EQ(json["current_sign_convention"], "positive_charging");
    EXPECT_EQ(json["passed"], true);
    EXPECT_EQ(json["fail_on"], "error");
    EXPECT_EQ(json["findings"].size(), 0u);
}

// One fixture per rule: the clean phone with one fault, which fires that rule
// and no other, its reason naming the file and the value.
TEST_F(CheckTest, EachFaultFiresItsRule) {
    struct Case {
        // The texts carry their newline as a sysfs file does, while value below is what the
        // finding reports, without it.
        std::map<std::string, const char *> changes;
        const char *rule;
        const char *severity;
        const char *file;   // in the battery's folder
        const char *value;  // the finding's value; nullptr for a file not read
        const char *says;   // in the reason, after the file's path
    };
    // The numbers in the reasons follow from the clean phone. 28700 tenths of a degree are 2870.0
    // °C; 3876 µV is about 0.004 V, far below 2.5 V, yet read as mV it is a plausible 3.876 V.
    // Against the design charge of 4500000, a full charge of 6100000 is 135.6 %, shown as 136, and
    // 2925000 is exactly 65 %. Changing a clean value can shift these or make a second rule fire.
    const Case cases[] = {
        {{{"capacity", "106\n"}}, "capacity-range", "error", "capacity", "106", " holds 106, "},
        {{{"status", "Discharge\n"}},
         "status-word",
         "error",
         "status",
         "Discharge",
         " holds 'Discharge', not one of"},
        {{{"temp", "28700\n"}},
         "temperature-range",
         "error",
         "temp",
         "28700",
         " holds 28700, 2870.0 \u00b0C"},
        {{{"voltage_now", "3876\n"}},
         "voltage-range",
         "error",
         "voltage_now",
         "3876",
         ": 3876 \u00b5V is outside 2.5-10 V: it looks like mV where \u00b5V is due"},
        {{{"voltage_ocv", "-22\n"}},
         "ocv-range",
         "error",
         "voltage_ocv",
         "-22",
         ": -22 \u00b5V is negative"},
        {{{"charge_counter", "-1200\n"}},
         "charge-counter-negative",
         "error",
         "charge_counter",
         "-1200",
         " holds -1200"},
        {{{"charge_full", "6100000\n"}},
         "full-charge-above-design",
         "warning",
         "charge_full",
         "6100000",
         " holds 6100000, 136 % of charge_full_design 4500000"},
        {{{"charge_full", "2925000\n"}},
         "full-charge-below-design",
         "info",
         "charge_full",
         "2925000",
         " holds 2925000, 65 % of charge_full_design 4500000"},
        {{{"current_now", "-412\n"}},
         "current-unit",
         "warning",
         "current_now",
         "-412",
         " holds -412 while status is Discharging: it looks like mA"},
        {{{"current_now", "412000\n"}},
         "current-sign",
         "warning",
         "current_now",
         "412000",
         " holds 412000 while status is Discharging: this device reports discharge as positive"},
        {{{"voltage_now", "4.1V\n"}},
         "not-a-number",
         "error",
         "voltage_now",
         "4.1V",
         " holds '4.1V', not a decimal integer"},
        {{{"temp", nullptr}}, "node-missing", "warning", "temp", nullptr, ": No such file"},
        {{{"capacity", nullptr}},
         "node-unreadable",
         "error",
         "capacity",
         nullptr,
         ": Is a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        const std::string root = Phone(c.changes);
        // Phone() left capacity out; a directory of that name exists but cannot be read as a file,
        // which separates this rule from node-missing, where nothing is there.
        if (std::string(c.rule) == "node-unreadable") {
            std::filesystem::create_directory(root + kFolder + "capacity");
        }
        // Level info makes each case exit with 10 whatever its severity; the text run further down
        // uses the default level instead.
        tools_test::RunResult r = Run(root, {"check", "--json", "--fail-on", "info"});
        EXPECT_EQ(r.status, 10) << r.out << r.err;
        Json::Value json = Parsed(r.out);
        // Fatal, since the checks below index the first finding; a second finding would mean that
        // the fault also trips another rule.
        ASSERT_EQ(json["findings"].size(), 1u) << r.out;
        const Json::Value &finding = json["findings"][0];
        const std::string path = std::string(kFolder) + c.file;
        EXPECT_EQ(finding["rule"], c.rule);
        EXPECT_EQ(finding["severity"], c.severity);
        EXPECT_EQ(finding["file"], path);
        if (c.value != nullptr) {
            EXPECT_EQ(finding["value"], c.value);
        } else {
            EXPECT_TRUE(finding["value"].isNull());
        }
        // rfind with position 0 matches at the start or not at all, so this is a prefix test: the
        // reason must open with the device path, without the scratch root, and go straight on with
        // the case's words.
        EXPECT_EQ(finding["reason"].asString().rfind(path + c.says, 0), 0u) << finding["reason"];
        EXPECT_EQ(json["counts"][c.severity], 1);
        EXPECT_EQ(json["passed"], false);

        // The text: one line per finding, its severity and rule first.
        tools_test::RunResult text = Run(root, {"check"});
        std::vector<std::string> lines = Lines(text.out);
        // The three lines of a clean check plus one for the finding, which comes right after the
        // heading at index 1.
        ASSERT_EQ(lines.size(), 4u) << text.out;
        EXPECT_EQ(Words(lines[1]).at(0), c.severity);
        EXPECT_EQ(Words(lines[1]).at(1), c.rule);
        EXPECT_NE(lines[1].find(finding["reason"].asString()), std::string::npos) << lines[1];
        // At the default level an error gives 10, while a warning or an info is printed and still
        // exits with 0.
        EXPECT_EQ(text.status, std::string(c.severity) == "error" ? 10 : 0) << "--fail-on error";
    }
}

TEST_F(CheckTest, ARootWithoutTheBatteryGivesOneFindingAndTheHint) {
    const std::string root = dir_ + "/empty";
    std::filesystem::create_directory(root);
    tools_test::RunResult r = Run(root, {"check", "--json"});
    // No --fail-on is given, so 10 shows that the missing battery counts as an error. It is
    // reported once, not as one finding per absent file.
    EXPECT_EQ(r.status, 10);
    Json::Value json = Parsed(r.out);
    ASSERT_EQ(json["findings"].size(), 1u);
    EXPECT_EQ(json["findings"][0]["rule"], "battery-missing");
    EXPECT_NE(json["findings"][0]["reason"].asString().find("give --root DIR"), std::string::npos);
}

// --fail-on: the lowest severity that fails, on a phone with a warning.
TEST_F(CheckTest, FailOnNamesTheLowestSeverityThatFails) {
    // One phone per severity: a reversed current sign is a warning, a full charge at 65 % of
    // design is an info.
    const std::string warning = Phone({{"current_now", "412000\n"}});
    const std::string info = Phone({{"charge_full", "2925000\n"}});
    const std::string clean = Phone({});
    struct Case {
        // A reference to one of the three roots above, which outlive the table.
        const std::string &root;
        const char *level;
        int status;
    };
    // Failing means that a finding's severity is at or above the level: the warning phone fails at
    // info and warning and passes at error, and never lets it pass as well.
    const Case cases[] = {
        {warning, "info", 10}, {warning, "warning", 10}, {warning, "error", 0},
        {warning, "never", 0}, {info, "info", 10},       {info, "warning", 0},
        {clean, "info", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.root + " " + c.level);
        tools_test::RunResult r = Run(c.root, {"check", "--fail-on", c.level, "--json"});
        EXPECT_EQ(r.status, c.status) << r.err;
        Json::Value json = Parsed(r.out);
        EXPECT_EQ(json["fail_on"], c.level);
        // The JSON verdict must agree with the exit status at each level.
        EXPECT_EQ(json["passed"], c.status == 0);
    }
    // An empty level is refused as a usage error with status 2; it does not fall back to the
    // default.
    tools_test::RunResult empty = Run(clean, {"check", "--fail-on="});
    EXPECT_EQ(empty.status, 2);
}

// The two conventions of current_now: the kernel's (negative while
// discharging) and the reverse that many drivers follow. status takes the
// direction from the status word on both and notes the reversed sign; check
// states the convention and warns of the reverse.
TEST_F(CheckTest, StatusAndCheckOnBothSignConventions) {
    struct Case {
        const char *current;
        const char *statusText;
        const char *convention;
        size_t findings;
    };
    // Both rows describe the same battery, 412000 µA or 0.412 A flowing out, and differ in the
    // sign alone. The second text adds the raw figure, so the reader can see why the direction
    // disagrees with it.
    const Case cases[] = {
        {"-412000\n", "0.412 A (discharging)", "positive_charging", 0},
        {"412000\n",
         "0.412 A (discharging; this device gives 412000 \u00b5A: its sign is positive while "
         "discharging)",
         "positive_discharging", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.convention);
        const std::string root = Phone({{"current_now", c.current}});
        tools_test::RunResult status = Run(root, {"status"});
        EXPECT_EQ(status.status, 0) << status.err;
        // The newlines at both ends pin the entire line, so an extra note after the first row's
        // text would fail the test.
        EXPECT_NE(status.out.find("\n  current:               " + std::string(c.statusText) + "\n"),
                  std::string::npos)
            << status.out;
        EXPECT_NE(status.out.find("\n  status:                Discharging\n"), std::string::npos);
        Json::Value json = Parsed(Run(root, {"status", "--json"}).out);
        // The JSON figure is the magnitude, positive under both conventions; the direction stands
        // in a field of its own.
        EXPECT_DOUBLE_EQ(json["battery"]["current_a"].asDouble(), 0.412);
        EXPECT_EQ(json["battery"]["current_direction"], "discharging");
        EXPECT_EQ(json["battery"]["current_sign_convention"], c.convention);

        Json::Value check = Parsed(Run(root, {"check", "--json"}).out);
        EXPECT_EQ(check["current_sign_convention"], c.convention);
        // The reversed sign is the one finding expected, the current-sign warning; the kernel's
        // convention gives none.
        EXPECT_EQ(check["findings"].size(), c.findings);
    }
}

// A figure that is unavailable names its file and the system's error.
TEST_F(CheckTest, StatusNamesTheFileAndTheSystemsError) {
    struct Case {
        const char *file;
        const char *stand;  // "missing", "directory" or "fifo"
        const char *figure;
        const char *reason;
    };
    // Each way of failing has its own system error. The reason opens with chargerctl's name for
    // the reading, which can differ from the file's, as vbat does from voltage_now.
    const Case cases[] = {
        {"capacity", "missing", "charge level",
         "capacity: /sys/class/power_supply/battery/capacity: No such file or directory"},
        {"voltage_now", "directory", "voltage",
         "vbat: /sys/class/power_supply/battery/voltage_now: Is a directory"},
        {"temp", "fifo", "temperature",
         "batt_temp: /sys/class/power_supply/battery/temp: No such device or address"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string root = Phone({{c.file, nullptr}});
        const std::string path = root + kFolder + c.file;
        if (std::string(c.stand) == "directory") std::filesystem::create_directory(path);
        // Nobody writes to this fifo, so a plain blocking open would wait forever; the case
        // expects an error in the temperature's place and a command that ends.
        if (std::string(c.stand) == "fifo") {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        }
        tools_test::RunResult r = Run(root, {"status"});
        // One unreadable figure does not fail the command; it is shown as unavailable among the
        // others.
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string line = "  " + std::string(c.figure) + ":";
        const size_t at = r.out.find("\n" + line);
        ASSERT_NE(at, std::string::npos) << r.out;
        // at is the newline before the line, so the text runs from at + 1 up to the next newline:
        // with newlines at 40 and 100, 59 characters from 41.
        const std::string shown = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
        EXPECT_TRUE(shown.ends_with("unavailable (" + std::string(c.reason) + ")")) << shown;
        Json::Value json = Parsed(Run(root, {"status", "--json"}).out);
        bool found = false;
        // The error is looked up by its reason, as the JSON keys need not match the file names.
        // getMemberNames returns a copy of the names, so a lookup that adds a null member does not
        // disturb the loop.
        for (const std::string &key : json["battery"].getMemberNames()) {
            const Json::Value &error = json["battery"][key];
            // The suffix is tested first, so that "reason" is looked up in error entries and not
            // in plain numbers or strings.
            if (key.ends_with("_error") && error["reason"] == c.reason) {
                found = true;
                EXPECT_EQ(error["code"], "read_failed");
                // Cutting the six characters of "_error" gives the key of the figure itself, which
                // must be null or absent when its error is present.
                EXPECT_TRUE(json["battery"][key.substr(0, key.size() - 6)].isNull());
            }
        }
        // Without this a reason that matches no entry would pass, since the checks inside the loop
        // would not run.
        EXPECT_TRUE(found) << c.reason;
    }
}

// Without any of the battery's files: one line that says so and suggests
// --root, and nothing on stdout.
TEST_F(CheckTest, StatusWithoutABatteryGivesOneHintLine) {
    const std::string root = dir_ + "/empty";
    std::filesystem::create_directory(root);
    // The empty string stands for the plain text form and is not passed on as an argument; both
    // forms must behave alike.
    for (const char *json : {"", "--json"}) {
        std::vector<std::string> args = {"status"};
        if (*json != '\0') args.push_back(json);
        tools_test::RunResult r = Run(root, args);
        // Differs from the 0 that status gives when a single figure is unavailable: here there is
        // no figure to show.
        EXPECT_EQ(r.status, 11);
        EXPECT_EQ(r.out, "");
        // The root, the system's error and the --root hint checked below must all fit in this one
        // line, also with --json.
        EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("no battery node exists below the device root '" + root + "'"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--root"), std::string::npos) << r.err;
    }
}

}  // namespace
