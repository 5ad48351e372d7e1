// chargerctl run as a program against a fresh copy of the staged phone.
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "catalog/nodes.h"
#include "catalog/scenes.h"
#include "charger_bounded.h"
#include "chargerctl_fixture.h"

namespace {

using namespace chargerctl_test;

// Returns std::string so that the comparisons and concatenations below work on the text itself.
std::string NameOf(const kv::Scene &scene) { return scene.name; }

// An id that no scene has gives an empty name instead of a crash; the nodes test relies on this to
// catch a node row that refers to an unknown scene.
std::string NameById(int32_t id) {
    const kv::Scene *scene = kv::SceneOf(id);
    return scene != nullptr ? scene->name : "";
}

// The scenes that dump reads, in table order.
std::vector<const kv::Scene *> RoutedScenes() {
    std::vector<const kv::Scene *> scenes;
    // The loop takes each scene by reference, so the pointers collected here point into
    // kv::kScenes itself and outlive the function; a loop by value would leave them dangling.
    for (const kv::Scene &scene : kv::kScenes) {
        // Only scenes without a read route are left out. Alias scenes stay in, because they are
        // read through another scene and have a row of their own in the dump.
        if (kv::RouteOf(scene).read != KvReadRoute::kNone) scenes.push_back(&scene);
    }
    return scenes;
}

// A node of the phone that holds a quote, a backslash, control bytes, bytes that
// are not UTF-8 (a lone 0xFF, a lead byte before '(') and one valid character.
constexpr std::string_view kHostileBrand = "q\"b\\s\x01\x1f\t\x7f\xff\xc3(\xe2\x82\xac\n";

// These device paths start with a slash, the form WriteNode and RemoveNode are given in this file.
// The keys of Snapshot() have no leading slash, so these constants can't be used to look up a
// snapshot.
constexpr char kCapacity[] = "/sys/class/power_supply/battery/capacity";
constexpr char kTemp[] = "/sys/class/power_supply/battery/temp";
constexpr char kBrand[] = "/sys/class/kv_power/interface/brand";

// Runs the tool once for each row and compares the exit status and a piece of stderr. In this
// table 2 stands for a malformed command line, 3 for an unknown scene name and 4 for an unusable
// root directory.
TEST_F(ChargerctlTest, ExitStatusTellsSuccessAndEachClassOfBadInput) {
    // A value inherited from the caller's environment would supply a device root to the row that
    // expects --soh-service to be refused for the lack of one.
    unsetenv("CHARGER_DEVICE_ROOT");  // --root alone names the device
    // In args the text {root} stands for the test's phone directory, also inside a longer word
    // such as --root={root} or {root}/nowhere. stderrHas is a substring, not the whole message.
    struct Case {
        const char *label;
        std::vector<std::string> args;
        int status;
        const char *stderrHas;
    };
    // The row with capacity before capacit matters for order: the first name is valid, yet stdout
    // must stay empty, so the tool has to check the whole list of names before it reads the first
    // scene.
    const Case cases[] = {
        {"a read", {"--root", "{root}", "get", "capacity"}, 0, ""},
        {"options after the command", {"get", "capacity", "--root={root}"}, 0, ""},
        {"no command", {"--root", "{root}"}, 2, "missing command"},
        {"unknown command",
         {"--root", "{root}", "fetch", "capacity"},
         2,
         "unknown command 'fetch'"},
        {"unknown option",
         {"--root", "{root}", "get", "--fast", "capacity"},
         2,
         "unknown option '--fast'"},
        {"--json outside the reading commands",
         {"--root", "{root}", "set", "--json", "iin", "1"},
         2,
         "option --json applies to get, dump, status, watch, check, compare, scenes and nodes "
         "only"},
        {"--compact without --json",
         {"--root", "{root}", "dump", "--compact"},
         2,
         "option --compact applies with --json only"},
        {"--fail-on outside check",
         {"--root", "{root}", "status", "--fail-on", "error"},
         2,
         "option --fail-on applies to check only"},
        {"--fail-on with an unknown level",
         {"--root", "{root}", "check", "--fail-on", "fatal"},
         2,
         "option --fail-on needs a level: info, warning, error or never"},
        {"--root without a directory",
         {"get", "capacity", "--root"},
         2,
         "--root needs a directory"},
        {"get without a scene", {"--root", "{root}", "get"}, 2, "missing argument"},
        {"set without a value", {"--root", "{root}", "set", "iin"}, 2, "missing argument"},
        {"set with an extra argument",
         {"--root", "{root}", "set", "iin", "1", "2"},
         2,
         "too many arguments"},
        {"dump with an argument",
         {"--root", "{root}", "dump", "capacity"},
         2,
         "too many arguments"},
        {"--soh-service outside the device commands",
         {"--soh-service", "scenes"},
         2,
         "--soh-service applies to get, set, dump, status, watch, check, capture and record only"},
        {"--soh-service without a device root",
         {"--soh-service", "get", "capacity"},
         2,
         "--soh-service needs a device root"},
        {"unknown scene after a known one",
         {"--root", "{root}", "get", "capacity", "capacit"},
         3,
         "unknown scene 'capacit'"},
        {"scene in another case",
         {"--root", "{root}", "get", "Capacity"},
         3,
         "unknown scene 'Capacity'"},
        {"missing root", {"--root", "{root}/nowhere", "dump"}, 4, "does not exist"},
        {"root that is a file",
         {"--root", "{root}/properties", "get", "capacity"},
         4,
         "is not a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        tools_test::RunResult r = Chargerctl(c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        // An empty stderrHas is found at position 0, so the rows that succeed put no demand on
        // stderr.
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
        // The limit is 2 because status 1 reports a scene that failed, and such a run does print
        // to stdout.
        if (c.status >= 2) {
            EXPECT_EQ(r.out, "") << "bad input must read nothing";
        }
    }
}

// The statuses the "Exit status:" list of a help text names, in order.
std::vector<std::string> ExitStatusesOf(const std::string &help) {
    std::vector<std::string> statuses;
    // The newline before the heading makes it match only at the start of a line. A help text
    // without the heading gives an empty list, which then fails the caller's comparison.
    const size_t at = help.find("\nExit status:\n");
    if (at == std::string::npos) return statuses;
    // 14 is the length of the searched text, both newlines included, so reading starts at the
    // first entry of the list.
    std::istringstream in(help.substr(at + 14));
    // The first blank line ends the list, so text that follows it in a longer help is not taken
    // for statuses.
    for (std::string line; std::getline(in, line) && !line.empty();) {
        EXPECT_LE(line.size(), 80u) << line;
        // A line of just two spaces is no problem here: line[2] is then the terminating null,
        // which std::string allows to be read.
        if (line.rfind("  ", 0) != 0 || line[2] == ' ') continue;  // a continuation
        // The status runs from column 2 to the next double space. For "  10  text" the double
        // space is found at 4, and 4 - 2 gives the two characters "10". A single space doesn't end
        // it, so "SIGINT, SIGTERM" stays one entry. Without a double space the rest of the line is
        // taken.
        statuses.push_back(line.substr(2, line.find("  ", 2) - 2));
    }
    return statuses;
}

// COMMAND --help lists that command's exit statuses only; --help all of them.
TEST_F(ChargerctlTest, EachCommandsHelpListsItsOwnExitStatuses) {
    using Statuses = std::vector<std::string>;
    // Both signals share one line of the help, so they are one entry in the parsed list and not
    // two.
    const std::string kSignals = "SIGINT, SIGTERM";
    // The empty command stands for a plain --help. It has to stay the first row, because the
    // --help-all check below compares against cases[0].
    const std::pair<const char *, Statuses> cases[] = {
        {"", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", kSignals}},
        {"get", {"0", "1", "2", "3", "4", "5", "6", kSignals}},
        {"set", {"0", "1", "2", "3", "4", "5", "6"}},
        {"dump", {"0", "2", "4", "5", "6", kSignals}},
        {"status", {"0", "2", "4", "5", "6", "11", kSignals}},
        {"watch", {"0", "2", "3", "4", "5", "6", "7", kSignals}},
        {"check", {"0", "2", "4", "5", "6", "7", "10", kSignals}},
        {"capture", {"0", "2", "4", "5", "6", "8", kSignals}},
        {"record", {"0", "2", "3", "4", "5", "6", "8", "9", kSignals}},
        {"replay", {"0", "2", "5", "7", "8", kSignals}},
        {"compare", {"0", "2", "5", "7"}},
        {"report", {"0", "2", "5", "7"}},
        {"scenes", {"0", "2", "5"}},
        {"nodes", {"0", "2", "5"}},
        {"plot", {"0", "2", "5", "7", kSignals}},
    };
    for (const auto &[command, statuses] : cases) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {"--help"};
        // The command goes in front of --help, which gives for example "get --help"; the empty
        // command leaves --help alone.
        if (*command != '\0') args.insert(args.begin(), command);
        tools_test::RunResult r = Chargerctl(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(ExitStatusesOf(r.out), statuses) << r.out;
    }
    // The whole list is the one --help-all ends its commands with.
    const std::string all = Chargerctl({"--help-all"}).out;
    EXPECT_EQ(ExitStatusesOf(all), cases[0].second);
    // set and dump say which scenes pause, and for how long.
    const std::string set = Chargerctl({"set", "--help"}).out;
    // Each piece has to stand unbroken in the text, so wrapping the help differently inside one of
    // them makes this check fail too.
    for (const char *pause : {"hiz 3 s", "adaptor_online 3 s for the value 0",
                              "charge_mode_setting 1 s, 2 s", "acr_rt_detect 1 s per poll"}) {
        EXPECT_NE(set.find(pause), std::string::npos) << pause;
    }
    // The searched text contains a line break, so this also fixes where the help of dump wraps
    // that sentence.
    EXPECT_NE(Chargerctl({"dump", "--help"}).out.find("pauses\n1 s when its test failed"),
              std::string::npos);
}

// Checks the frame that the help texts share: a usage line first, naming the command, and a list
// of exit statuses somewhere after it. The contents of that list are compared in the test above.
TEST_F(ChargerctlTest, HelpForEveryCommand) {
    for (std::string command :
         {"", "get", "set", "dump", "status", "watch", "check", "capture", "record", "replay",
          "compare", "report", "scenes", "nodes", "plot"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {"--help"};
        if (!command.empty()) args.insert(args.begin(), command);
        tools_test::RunResult r = Chargerctl(args);
        EXPECT_EQ(r.status, 0);
        // front() on an empty vector is undefined, so a run that printed nothing is turned into an
        // empty usage line, which then fails the checks below.
        std::string usage = Lines(r.out).empty() ? "" : Lines(r.out).front();
        // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
        EXPECT_EQ(usage.rfind("Usage: chargerctl ", 0), 0u) << r.out;
        // The space before the name makes it match only at the start of a word. The general help
        // has the placeholder COMMAND in that place.
        EXPECT_NE(usage.find(command.empty() ? "COMMAND" : " " + command), std::string::npos)
            << usage;
        EXPECT_NE(r.out.find("Exit status:"), std::string::npos);
    }
}

TEST_F(ChargerctlTest, GetPrintsOneLinePerSceneWithoutDoublingTheNewline) {
    struct Case {
        const char *capacity;
        const char *expected;
    };
    // The node's last newline is removed and the tool ends the line with its own. Content "87" and
    // "87\n" therefore print alike, while "87\n\n" keeps one newline and leaves a blank line. An
    // empty node is a successful read of an empty value, not an error.
    const Case cases[] = {
        {"87\n", "capacity: 87\nbatt_temp: 305\n"},
        {"87", "capacity: 87\nbatt_temp: 305\n"},
        {"87\n\n", "capacity: 87\n\nbatt_temp: 305\n"},  // only the node's own last newline goes
        {"", "capacity: \nbatt_temp: 305\n"},
    };
    // The second scene keeps the same content throughout, so its line shows that whatever capacity
    // holds does not disturb the output that follows.
    WriteNode(kTemp, "305\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.capacity);
        WriteNode(kCapacity, c.capacity);
        tools_test::RunResult r = Chargerctl({"--root", "{root}", "get", "capacity", "batt_temp"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
    }
}

// The failing scene is named first on purpose: the second must still be read, and its success must
// not hide the failure in the exit status.
TEST_F(ChargerctlTest, GetReportsTheLibraryCodeAndGoesOn) {
    RemoveNode(kCapacity);
    WriteNode(kTemp, "305\n");
    tools_test::RunResult r = Chargerctl({"--root", "{root}", "get", "capacity", "batt_temp"});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = Lines(r.out);
    // An assertion that stops the test, because the two lines are indexed right after it.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0],
              "capacity: error 1 (a node failed to open, or an operation or a read case failed)");
    EXPECT_EQ(lines[1], "batt_temp: 305");
}

// Under -v the library's lines pass ANDROID_LOG_TAGS as in any program using
// the library; without it they are silenced whatever the variable says.
TEST_F(ChargerctlTest, LibraryLogOnlyWithVerboseAndAsAndroidLogTagsFilters) {
    // This line is logged at error level for a read that succeeds, as the status 0 expected below
    // shows. It traces the call and is no sign of a failure.
    constexpr char kError[] = "E/chargerctl: [KvCommGetPowerState] testScene: soh_board_status\n";
    constexpr char kInfo[] = "I/chargerctl: KvGetSohBoardStatus get vendor.soh_board_status ok 0\n";
    // errors and infos say whether kError and kInfo must appear on stderr under the given filter;
    // where they are false, the line must be absent.
    struct Case {
        const char *tags;  // nullptr: unset
        bool verbose;
        bool errors;
        bool infos;
    };
    const Case cases[] = {
        {nullptr, true, true, true},  {"*:v", true, true, true},   {"*:i", true, true, true},
        {"*:e", true, true, false},   {"*:s", true, false, false}, {nullptr, false, false, false},
        {"*:v", false, false, false},
    };
    // The value is copied at once because setenv may invalidate the pointer that getenv returned.
    // After this, saved serves only to tell whether the variable was set.
    const char *saved = getenv("ANDROID_LOG_TAGS");
    const std::string savedTags = saved != nullptr ? saved : "";
    // Taken without -v as the reference for stdout: neither logging nor the filter may change what
    // the command prints there.
    tools_test::RunResult quiet = Chargerctl({"--root", "{root}", "get", "soh_board_status"});
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tags ? c.tags : "unset") + (c.verbose ? " -v" : ""));
        if (c.tags != nullptr) {
            setenv("ANDROID_LOG_TAGS", c.tags, 1);
        } else {
            unsetenv("ANDROID_LOG_TAGS");
        }
        std::vector<std::string> args = {"--root", "{root}", "get", "soh_board_status"};
        if (c.verbose) args.insert(args.begin(), "-v");
        tools_test::RunResult r = Chargerctl(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, quiet.out);
        // Comparing the two booleans covers both directions, so a line that shows up although the
        // filter should drop it fails as well.
        EXPECT_EQ(r.err.find(kError) != std::string::npos, c.errors) << r.err;
        EXPECT_EQ(r.err.find(kInfo) != std::string::npos, c.infos) << r.err;
        // Where neither line is expected, stderr must be completely empty. That covers the runs
        // without -v and also -v under "*:s".
        if (!c.errors && !c.infos) {
            EXPECT_EQ(r.err, "");
        }
    }
    // Puts the variable back as it was, since the environment belongs to the whole test process.
    // An EXPECT that fails in the loop does not return, so this is still reached.
    if (saved != nullptr) {
        setenv("ANDROID_LOG_TAGS", savedTags.c_str(), 1);
    } else {
        unsetenv("ANDROID_LOG_TAGS");
    }
}

TEST_F(ChargerctlTest, VersionNamesTheLibraryAndTheBoundedFamily) {
    // Filled in by GetKvSecureCVersion through the pointer, so that call has to come before the
    // formatting below.
    unsigned short number = 0;
    const std::string bounded = GetKvSecureCVersion(&number);
    char hex[8];
    // The number is padded to four upper-case digits, so 255 becomes 0x00FF. With the prefix and
    // the terminating null that takes 7 of the 8 bytes.
    snprintf(hex, sizeof(hex), "0x%04X", number);
    const std::string expected = "chargerctl " CHARGER_VERSION
                                 "\nlib_charger_interface " CHARGER_VERSION
                                 "\nbounded functions: " +
                                 bounded + " (version " + hex + ")\n";
    // The second command line also asks for a scene named x. The version must win over the
    // command: nothing is looked up, so no message about the scene appears and the status stays 0.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--version"}, {"--root", "{root}", "--version", "get", "x"}}) {
        tools_test::RunResult r = Chargerctl(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
    }
}

// get --json: dump's objects for the scenes named, in their order, and get's exit status.
TEST_F(ChargerctlTest, GetJsonGivesTheScenesAsDumpJsonDoes) {
    // Removed before the dump runs, so that dump and get see the same missing node and the rows of
    // a failed read can be compared too.
    RemoveNode(kCapacity);
    WriteNode(kBrand, kHostileBrand);
    tools_test::RunResult dump = Chargerctl({"--root", "{root}", "dump", "--json"});
    Json::Value dumped;
    ASSERT_TRUE(ParseStrictJson(dump.out, dumped)) << dump.out;
    // Finds a scene's row in the dump by a linear search. The row is returned as a copy, and a
    // scene that the dump lacks gives a null value.
    auto dumpedRow = [&](const std::string &scene) {
        for (const Json::Value &row : dumped["scenes"]) {
            if (row["scene"] == scene) return row;
        }
        return Json::Value();
    };
    // The list holds a plain scene, a failing one, an alias and a repeat of the first. The repeat
    // must give a second row, so names are neither merged nor sorted.
    const std::vector<std::string> scenes = {"batt_brand", "capacity", "iin_thermal", "batt_brand"};
    std::vector<std::string> args = {"--root", "{root}", "get", "--json"};
    args.insert(args.end(), scenes.begin(), scenes.end());
    tools_test::RunResult r = Chargerctl(args);
    EXPECT_EQ(r.status, 1) << "capacity fails";
    Json::Value document;
    ASSERT_TRUE(ParseStrictJson(r.out, document)) << r.out;
    EXPECT_EQ(document["schema_version"], 1);
    const Json::Value &rows = document["scenes"];
    ASSERT_TRUE(rows.isArray());
    // Indexing starts right below, so a wrong number of rows has to end the test here.
    ASSERT_EQ(rows.size(), scenes.size());
    for (Json::ArrayIndex i = 0; i < scenes.size(); ++i) {
        SCOPED_TRACE(scenes[i]);
        EXPECT_EQ(rows[i], dumpedRow(scenes[i]));
        // Without this check, a null row would equal the null that dumpedRow returns for a scene
        // it can't find, and the comparison above would pass.
        EXPECT_FALSE(rows[i].isNull());
    }
    // A failed read: the value is null, and the error beside it names the
    // file and the system's error.
    EXPECT_EQ(rows[1]["result"], 1);
    EXPECT_TRUE(rows[1]["value"].isNull());
    EXPECT_EQ(rows[1]["error"]["code"], "read_failed");
    EXPECT_EQ(rows[1]["error"]["reason"],
              "error 1 (a node failed to open, or an operation or a read case failed): "
              "/sys/class/power_supply/battery/capacity: No such file or directory");
    // Row 2 is iin_thermal, an alias read through iin, so reads_as names the scene that supplied
    // the value. Row 0 is read directly and has null there.
    EXPECT_EQ(rows[2]["reads_as"], "iin");
    EXPECT_TRUE(rows[0]["reads_as"].isNull());

    WriteNode(kCapacity, "87\n");
    tools_test::RunResult ok = Chargerctl({"--root", "{root}", "get", "capacity", "--json"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    // Compared as exact text, unlike the parsed checks above: this fixes the order of the members,
    // the indentation by two spaces and the final newline. The value is "87" because the node's
    // own newline is dropped.
    EXPECT_EQ(
        ok.out,
        "{\n  \"schema_version\": 1,\n  \"scenes\": [\n    {\n      \"scene\": \"capacity\",\n"
        "      \"id\": 8,\n      \"reads_as\": null,\n      \"result\": 0,\n"
        "      \"value\": \"87\"\n    }\n  ]\n}\n");
    // --compact: the same document on one line.
    tools_test::RunResult compact =
        Chargerctl({"--root", "{root}", "get", "capacity", "--json", "--compact"});
    EXPECT_EQ(compact.status, 0) << compact.err;
    // The compact form still has a space after each colon and comma, and ends in one newline.
    EXPECT_EQ(compact.out,
              "{\"schema_version\": 1, \"scenes\": [{\"scene\": \"capacity\", \"id\": 8, "
              "\"reads_as\": null, \"result\": 0, \"value\": \"87\"}]}\n");
}

// Matches the dump row by row against the scene table, so a scene that is missing, doubled or out
// of order fails. The hostile brand shows that bytes which are not valid text survive the trip
// through JSON.
TEST_F(ChargerctlTest, DumpJsonIsValidAndKeepsEveryByte) {
    WriteNode(kBrand, kHostileBrand);
    tools_test::RunResult r = Chargerctl({"--root", "{root}", "dump", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The loop variable is unsigned because plain char may be signed; a byte such as 0xFF would
    // then be negative and count as less than 0x80.
    for (unsigned char c : r.out) ASSERT_LT(c, 0x80) << "the JSON must be ASCII";
    Json::Value document;
    ASSERT_TRUE(ParseStrictJson(r.out, document)) << r.out;
    // JsonCpp returns the member names sorted, so scenes comes before schema_version here although
    // the document prints them the other way round. The comparison also rules out further
    // top-level members.
    EXPECT_EQ(document.getMemberNames(), (std::vector<std::string>{"scenes", "schema_version"}));
    const Json::Value &rows = document["scenes"];

    std::vector<const kv::Scene *> scenes = RoutedScenes();
    ASSERT_TRUE(rows.isArray());
    ASSERT_EQ(rows.size(), scenes.size());
    for (Json::ArrayIndex i = 0; i < scenes.size(); ++i) {
        const Json::Value &row = rows[i];
        SCOPED_TRACE(NameOf(*scenes[i]));
        ASSERT_TRUE(row.isObject());
        EXPECT_EQ(row["scene"], NameOf(*scenes[i]));
        EXPECT_EQ(row["id"], KvIdNumber(scenes[i]->id));
        EXPECT_TRUE(row["result"].isInt());
        // A value, or null with the error beside it.
        EXPECT_EQ(row["value"].isString(), row["result"] == 0);
        EXPECT_EQ(row["value"].isNull(), row.isMember("error"));
        const KvSceneRoute &route = kv::RouteOf(*scenes[i]);
        // An alias must name the scene it is read through. For the other scenes the member is
        // expected to be null.
        if (route.read == KvReadRoute::kAlias) {
            EXPECT_EQ(row["reads_as"], NameById(route.readAs));
        } else {
            EXPECT_TRUE(row["reads_as"].isNull());
        }
        if (row["scene"] == "batt_brand") {
            EXPECT_EQ(row["result"], 0);
            // each non-UTF-8 byte decodes as U+00XX; the trailing newline is not part of the value
            EXPECT_EQ(row["value"], "q\"b\\s\x01\x1f\t\x7f\xc3\xbf\xc3\x83(\xe2\x82\xac");
        }
    }
}

TEST_F(ChargerctlTest, DumpTableHasOneRowPerScene) {
    WriteNode(kBrand, kHostileBrand);
    tools_test::RunResult r = Chargerctl({"--root", "{root}", "dump"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    std::vector<const kv::Scene *> scenes = RoutedScenes();
    // One line more than there are scenes, for the header; the loop below therefore reads line i +
    // 1 for scene i.
    ASSERT_EQ(lines.size(), scenes.size() + 1) << r.out;
    EXPECT_EQ(Words(lines[0]), (std::vector<std::string>{"SCENE", "ID", "RESULT", "VALUE"}));
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string &line = lines[i + 1];
        std::string expected = NameOf(*scenes[i]);
        const KvSceneRoute &route = kv::RouteOf(*scenes[i]);
        // An alias shows its source after the name, for example "iin_thermal (as iin)".
        if (route.read == KvReadRoute::kAlias) expected += " (as " + NameById(route.readAs) + ")";
        // The space after the name keeps a scene from matching the row of a longer name that
        // begins the same way, such as iin and iin_thermal.
        EXPECT_EQ(line.rfind(expected + " ", 0), 0u) << line;
        if (expected == "batt_brand") {
            // The table escapes differently from JSON. A backslash is doubled and a quote is left
            // alone; control bytes and invalid bytes are shown as \x with upper-case digits, and
            // the tab as \t. The valid character is printed unchanged, and the line ends there
            // because the trailing newline is dropped.
            EXPECT_TRUE(line.ends_with("  q\"b\\\\s\\x01\\x1F\\t\\x7F\\xFF\\xC3(\xe2\x82\xac"))
                << line;
        }
    }
}

// Unlike dump, this lists the scenes without a read route as well, so the count is compared with
// the whole table and not with RoutedScenes().
TEST_F(ChargerctlTest, ScenesListsTheWholeTableInStoredOrder) {
    tools_test::RunResult r = Chargerctl({"scenes"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), static_cast<size_t>(KV_SCENE_COUNT) + 1);
    for (size_t pos = 0; pos < KV_SCENE_COUNT; ++pos) {
        const kv::Scene &scene = kv::kScenes[pos];
        std::vector<std::string> words = Words(lines[pos + 1]);
        ASSERT_GE(words.size(), 5u) << lines[pos + 1];
        // The first column is the position in the table and the second the scene's id. They are
        // separate numbers, and both are checked.
        EXPECT_EQ(words[0], std::to_string(pos));
        EXPECT_EQ(words[1], std::to_string(KvIdNumber(scene.id)));
        EXPECT_EQ(words[2], NameOf(scene));
        const KvSceneRoute &route = kv::RouteOf(scene);
        if (route.read == KvReadRoute::kAlias) {
            // An alias row has exactly seven words: position, id, name, "as", the source's name,
            // its id in parentheses and one more that is only counted here. The exact count also
            // covers the index 5 used below.
            ASSERT_EQ(words.size(), 7u) << lines[pos + 1];
            EXPECT_EQ(words[3], "as");
            EXPECT_EQ(words[4], NameById(route.readAs));
            EXPECT_EQ(words[5], "(" + std::to_string(route.readAs) + ")");
        }
    }
}

// nodes and nodes --json: every row of the node list in its order, with its
// direction and the names of its scenes. The direction words are checked
// against what a few known nodes are opened for, and for being one word per
// direction, the same in both forms.
TEST_F(ChargerctlTest, NodesListsEveryFileTheLibraryOpens) {
    // Turns a row's scene ids into names in the row's own order. An id without a scene becomes an
    // empty string, which the loop below looks for.
    auto sceneNames = [](const kv::NodeRow &row) {
        std::vector<std::string> names;
        for (size_t i = 0; i < row.sceneCount; ++i)
            names.push_back(NameById(KvIdNumber(row.scenes[i])));
        return names;
    };
    tools_test::RunResult text = Chargerctl({"nodes"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    std::vector<std::string> lines = Lines(text.out);
    ASSERT_EQ(lines.size(), kv::kNodeCount + 1) << text.out;
    EXPECT_EQ(Words(lines[0]), (std::vector<std::string>{"PATH", "DIRECTION", "SCENES"}));
    tools_test::RunResult json = Chargerctl({"nodes", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    Json::Value document;
    ASSERT_TRUE(ParseStrictJson(json.out, document)) << json.out;
    EXPECT_EQ(document["schema_version"], 1);
    const Json::Value &rows = document["nodes"];
    ASSERT_EQ(rows.size(), kv::kNodeCount);
    std::map<std::string, std::vector<std::string>> byPath;  // direction, then the scenes
    std::map<KvNodeDirection, std::string> wordOf;           // as the first row of each printed it
    for (size_t i = 0; i < kv::kNodeCount; ++i) {
        const kv::NodeRow &row = kv::kNodeRows[i];
        SCOPED_TRACE(row.path);
        const std::vector<std::string> words = Words(lines[i + 1]);
        ASSERT_GE(words.size(), 2u) << lines[i + 1];
        EXPECT_EQ(words[0], row.path);
        const std::string &direction = words[1];
        // try_emplace stores the word only when the direction is new, and in both cases returns
        // the stored entry. Later rows are thus compared with the word that the first row of the
        // same direction printed.
        EXPECT_EQ(wordOf.try_emplace(row.direction, direction).first->second, direction)
            << "one word for each direction";
        // Skips the path and the direction. The check for at least two words above is what makes
        // begin() + 2 valid for a node without scenes.
        const std::vector<std::string> scenes(words.begin() + 2, words.end());
        for (const std::string &name : sceneNames(row)) EXPECT_NE(name, "");
        EXPECT_EQ(scenes, sceneNames(row));
        const Json::Value &object = rows[static_cast<Json::ArrayIndex>(i)];
        // Path, direction and scenes, and no further member.
        EXPECT_EQ(object.getMemberNames().size(), 3u);
        EXPECT_EQ(object["path"], row.path);
        EXPECT_EQ(object["direction"], direction);
        std::vector<std::string> jsonScenes;
        for (const Json::Value &s : object["scenes"]) jsonScenes.push_back(s.asString());
        EXPECT_EQ(jsonScenes, scenes);
        // Keeps the direction together with the scenes, which is the shape the known nodes below
        // are compared in.
        byPath[row.path] = std::vector<std::string>(words.begin() + 1, words.end());
    }
    std::set<std::string> distinct;
    for (const auto &[direction, word] : wordOf) distinct.insert(word);
    // wordOf has one entry for each direction and distinct one for each different word, so equal
    // sizes mean that no two directions share a word.
    EXPECT_EQ(distinct.size(), wordOf.size()) << "two directions print the same word";

    // Known nodes, one of each direction, as the library opens them.
    const struct {
        const char *path;
        std::vector<std::string> directionAndScenes;
    } known[] = {
        {"/sys/class/power_supply/battery/capacity", {"read", "capacity"}},
        {"/sys/class/kv_power/interface/iin_thermal",
         {"write", "iin_thermal", "aux_buck_chrg_only"}},
        {"/sys/class/kv_power/charger/charge_data/iin_rt_current", {"read-write", "iin"}},
        {"/data/vendor/log/reliability/shipmode_shutdown", {"create", "enable_shipmode"}},
    };
    for (const auto &k : known) {
        // A path that was not listed gets an empty entry from operator[], so it shows up as a
        // failed comparison under its own name.
        EXPECT_EQ(byPath[k.path], k.directionAndScenes) << k.path;
    }
}

// Covers refusals at two levels. Most rows are stopped by the tool with an empty stdout; the last
// one, iin with -1, gets as far as the library, whose code 3 is printed while the exit status is
// 1.
TEST_F(ChargerctlTest, RefusedSetWritesNothing) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *out;
    };
    const Case cases[] = {
        {{"--root", "{root}", "set", "no_such_scene", "1"}, 3, ""},
        {{"--root", "{root}", "set", "IIN", "1500"}, 3, ""},
        {{"--root", "{root}", "set", "iin_therma", "1500"}, 3, ""},
        {{"--root", "{root}", "set", "iin"}, 2, ""},
        {{"--root", "{root}", "set", "iin", "1500", "--json"}, 2, ""},
        {{"--root", "{root}", "set", "iin", "-1"},
         1,
         "iin: error 3 (an unknown scene, a bad value, or a failed write system call)\n"},
    };
    // One snapshot serves the whole table: no row may change the phone, so each must leave it
    // equal to the state before the first.
    const std::map<std::string, std::string> before = Snapshot();
    for (const Case &c : cases) {
        // Each row has at least four arguments, so args[3] exists; the fifth is missing where set
        // is given no value.
        SCOPED_TRACE(c.args[3] + (c.args.size() > 4 ? " " + c.args[4] : ""));
        tools_test::RunResult r = Chargerctl(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(Snapshot(), before);
    }
}

// Sets an environment variable for the programs a test runs, until its end.
using charger_test::ScopedEnv;

// A scene read or written in a direction it does not have is refused with a
// message naming its direction, before the library is called.
TEST_F(ChargerctlTest, RefusesAScenesMissingDirection) {
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    const Case cases[] = {
        {{"set", "capacity", "50"},
         "chargerctl: scene 'capacity' is read-only: it has no write handler (see 'chargerctl "
         "scenes')\n"},
        {{"set", "ibat", "5"}, "scene 'ibat' is read-only"},
        {{"get", "capacity", "hiz"},
         "chargerctl: scene 'hiz' is write-only: it has no read case (see 'chargerctl "
         "scenes')\n"},
        {{"get", "--json", "hiz"}, "scene 'hiz' is write-only"},
        {{"watch", "hiz", "--count", "1"}, "scene 'hiz' is write-only"},
    };
    // The widest filter, together with -v below, lets the library's error-level trace through. Its
    // absence from stderr then means that the library was not called, and not that the line was
    // filtered out.
    const ScopedEnv logs("ANDROID_LOG_TAGS", "*:v");  // a library call would show
    const std::map<std::string, std::string> before = Snapshot();
    for (const Case &c : cases) {
        std::vector<std::string> args = {"-v", "--root", "{root}"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(c.args));
        tools_test::RunResult r = Chargerctl(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");  // not even the readable scene before it
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("E/"), std::string::npos) << "the library was called: " << r.err;
        // The refused sets must leave the phone as it was, and so must the refused reads.
        EXPECT_EQ(Snapshot(), before);
    }
}

// getopt_long: short options combine, long ones take "=VALUE" or the next
// argument, options stand anywhere, a negative number stays an operand.
TEST_F(ChargerctlTest, OptionsCombineAndStandAnywhere) {
    const ScopedEnv logs("ANDROID_LOG_TAGS", "*:v");
    // -v and -h in one word. The output must equal that of --help alone, so the combined -v
    // changes nothing on stdout.
    tools_test::RunResult help = Chargerctl({"-vh"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out, Chargerctl({"--help"}).out);
    tools_test::RunResult get = Chargerctl({"get", "capacity", "--root={root}", "-v"});
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out, "capacity: 87\n");
    EXPECT_NE(get.err.find("E/chargerctl: [KvCommGetPowerState] testScene: capacity\n"),
              std::string::npos)
        << get.err;
    // Status 1 shows that -1 reached the library as a value and was refused there. Taken for an
    // option, it would have ended in status 2.
    tools_test::RunResult negative = Chargerctl({"--root", "{root}", "set", "iin", "-1"});
    EXPECT_EQ(negative.status, 1) << negative.err;
    // The first is an unknown letter behind a known one in a combined option, the second a value
    // given to an option that takes none.
    for (const std::vector<std::string> &bad :
         {std::vector<std::string>{"-vx", "scenes"}, {"--verbose=1", "scenes"}}) {
        tools_test::RunResult r = Chargerctl(bad);
        EXPECT_EQ(r.status, 2) << bad[0];
        // The search stops after the dash, so this leaves open how the message spells the rejected
        // option.
        EXPECT_NE(r.err.find("unknown option '-"), std::string::npos) << r.err;
    }
}

// A device build's tool refuses a device root, from --root or from the
// environment, instead of letting its library open the device's own paths.
#ifdef CHARGERCTL_DEVICE_MODE_PATH
TEST_F(ChargerctlTest, DeviceBuildRefusesADeviceRoot) {
    const std::map<std::string, std::string> before = Snapshot();
    // This runs another program than Chargerctl() does, so the {root} placeholder has to be filled
    // in through WithRoot.
    tools_test::RunResult option = tools_test::Run(
        CHARGERCTL_DEVICE_MODE_PATH, WithRoot({"--root", "{root}", "set", "iin", "7"}));
    EXPECT_EQ(option.status, 2);
    EXPECT_EQ(option.out, "");
    EXPECT_NE(option.err.find("chargerctl: option --root: a device build has no device root"),
              std::string::npos)
        << option.err;
    // Both runs below inherit the variable. It is removed again before the checks, so that later
    // tests don't start with a device root in the environment.
    setenv("CHARGER_DEVICE_ROOT", root_.c_str(), 1);
    tools_test::RunResult env = tools_test::Run(CHARGERCTL_DEVICE_MODE_PATH, {"get", "capacity"});
    // The variable alone is no reason to refuse: only a command that needs a device fails, and
    // scenes just lists the table.
    tools_test::RunResult scenes = tools_test::Run(CHARGERCTL_DEVICE_MODE_PATH, {"scenes"});
    unsetenv("CHARGER_DEVICE_ROOT");
    EXPECT_EQ(env.status, 2);
    EXPECT_EQ(env.out, "");
    EXPECT_NE(env.err.find("chargerctl: CHARGER_DEVICE_ROOT: a device build has no device root"),
              std::string::npos)
        << env.err;
    EXPECT_EQ(scenes.status, 0) << scenes.err;  // no device is used
    EXPECT_EQ(Snapshot(), before);
}
#endif

// sim/phone copied by hand, without the OEM records the build stages from
// its oeminfo.txt, is refused with what is missing.
TEST_F(ChargerctlTest, AnUnstagedPhoneSaysWhatIsMissing) {
    const std::string copy = dir_ + "/by-hand";
    // Copies the source tree, not the staged one that the other tests start from. The recursive
    // option is needed because by default only the files at the top level would be copied.
    fs::copy(SIM_PHONE_SOURCE, copy, fs::copy_options::recursive);
    tools_test::RunResult r = Chargerctl({"--root", copy, "get", "capacity"});
    // The same status as for a root that doesn't exist, since here too the directory can't serve
    // as a phone.
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("has oeminfo.txt but no oeminfo/ folder of OEM records"),
              std::string::npos)
        << r.err;
}

// A FIFO in a node's place fails that scene at once instead of hanging.
TEST_F(ChargerctlTest, AFifoNodeFailsAtOnce) {
    RemoveNode("/sys/class/power_supply/battery/capacity");
    // mkfifo fails if the path already exists, which is why the regular node is removed first.
    ASSERT_EQ(mkfifo((root_ + "/sys/class/power_supply/battery/capacity").c_str(), 0644), 0);
    // A plain blocking open of a FIFO for reading waits until somebody opens it for writing, and
    // nobody does here. The program is started as a child so that the wait below can be given a
    // limit.
    tools_test::Child get(CHARGERCTL_PATH,
                          WithRoot({"--root", "{root}", "get", "capacity", "batt_temp"}));
    tools_test::RunResult r = get.Wait(2000);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "capacity: error 1 (a node failed to open, or an operation or a read case "
              "failed)\nbatt_temp: 305\n");
}

// Units fall back to ASCII where the locale's character set is not UTF-8.
TEST_F(ChargerctlTest, UnitsInAsciiOutsideUtf8) {
    // This run has to come before the locale is changed, as it is the one expected to print the
    // degree sign.
    tools_test::RunResult utf8 = Chargerctl({"--root", "{root}", "status"});  // the fixture's
    // LC_ALL takes precedence over LANG and the other LC_ variables, so the C locale applies
    // whatever else is set, until the test ends.
    const ScopedEnv ascii7("LC_ALL", "C");
    tools_test::RunResult ascii = Chargerctl({"--root", "{root}", "status"});
    tools_test::RunResult help = Chargerctl({"status", "--help"});
    // The node holds 305, which status shows as 30.5, so the raw number counts tenths of a degree.
    EXPECT_NE(ascii.out.find("30.5 deg C\n"), std::string::npos) << ascii.out;
    EXPECT_NE(help.out.find("in V from uV"), std::string::npos) << help.out;
    for (const std::string &text : {ascii.out, help.out}) {
        // Without the cast, a byte of 0x80 or more would be negative where char is signed, and
        // would pass the comparison unnoticed.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    }
    EXPECT_NE(utf8.out.find("30.5 \u00b0C\n"), std::string::npos) << utf8.out;
}

// Sets one scene after another and compares the whole phone with the state expected after each
// write. This shows that the right bytes reached the right node, and also that no other file
// changed.
TEST_F(ChargerctlTest, EveryDirectWriteLandsInItsNode) {
    struct Landing {
        const char *node;   // device path without the leading '/'
        const char *bytes;  // the node's whole content after the write
    };
    struct Case {
        const char *scene;
        const char *value;
        std::vector<Landing> landings;
    };
    // The bytes in a node are often not the value given: vterm_dec 10 arrives as "hidl 10",
    // ichg_limit gets the word shell in front, and iin takes the name iin_min and writes 100. ldo
    // 0 writes two nodes with opposite numbers, 0 to the charger's and 1 to the hiz one.
    const Case cases[] = {
        {"wlc_mmi_start", "1", {{"sys/devices/platform/zunra_ptst/wlc_mmi/start", "1"}}},
        {"basp_coul_vdec", "5", {{"sys/devices/platform/zunra_batt_soh/basp/basp_coul_vdec", "5"}}},
        {"phone_state", "2", {{"sys/class/kv_power/interface/phone_state", "2"}}},
        {"charge_turbo_enable", "0", {{"sys/class/kv_power/interface/charge_turbo_enable", "0"}}},
        {"thermal_disable", "1", {{"sys/class/kv_power/interface/thermal_disable", "1"}}},
        {"screen_state", "0", {{"sys/class/kv_typec/typec/screen_state", "0"}}},
        {"otg_disable", "1", {{"sys/class/kv_typec/typec/otg_disable", "1"}}},
        {"cv_decrease_para", "3", {{"sys/class/kv_power/interface/cv_decrease_para", "3"}}},
        {"vterm_dec", "10", {{"sys/class/kv_power/interface/vterm_dec", "hidl 10"}}},
        {"ichg_ratio", "90", {{"sys/class/kv_power/interface/ichg_ratio", "hidl 90"}}},
        {"ichg_limit", "2000", {{"sys/class/kv_power/interface/ichg_limit", "shell 2000"}}},
        {"dsm_dmd_report",
         "701009054 charge ic test failed",
         {{"dev/dsm", "701009054 charge ic test failed"}}},
        {"fg_index", "2", {{"sys/class/kv_power/interface/fg_index", "hidl fg 2"}}},
        {"iin", "iin_min", {{"sys/class/kv_power/charger/charge_data/iin_rt_current", "100"}}},
        {"coul_cali", "1", {{"sys/class/kv_power/coul/coul_data/cali_adc", "1"}}},
        {"wireless_tx_test", "1", {{"sys/class/kv_power/charger/wireless_tx/tx_open", "1"}}},
        {"wireless_aux_tx_test",
         "1",
         {{"sys/class/kv_power/charger/wireless_aux_tx/tx_open", "1"}}},
        {"rtb_success", "1", {{"sys/class/kv_power/interface/rtb_success", "hidl pd 1"}}},
        {"eeprom", "1", {{"sys/class/kv_power/interface/eeprom_rt", "hidl all 1"}}},
        {"micro_short_circuit_clear",
         "1",
         {{"proc/battery_leakage/micro_short_circuit_clear", "1"}}},
        {"fg_type", "2", {{"proc/battery_leakage/fg_type", "2"}}},
        {"batt_emergency_mode",
         "1",
         {{"sys/class/kv_power/interface/batt_emergency_mode", "default all 1"}}},
        {"basp_data_collect_info_clear",
         "1",
         {{"proc/battery_basp_data/basp_data_collect_info_clear", "1"}}},
        {"ldo",
         "0",
         {{"sys/class/kv_power/interface/ldo_enable_charger", "hidl all 0"},
          {"sys/class/kv_power/interface/ldo_enable_hiz", "hidl all 1"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.value);
        // Taken anew for each row, because the writes of earlier rows stay in the phone.
        std::map<std::string, std::string> expected = Snapshot();
        for (const Landing &l : c.landings) {
            // operator[] below would silently add a node that the phone doesn't have, so a wrong
            // path is reported here first.
            ASSERT_TRUE(expected.contains(l.node)) << "the phone lacks " << l.node;
            expected[l.node] = l.bytes;  // a write replaces the value
        }
        tools_test::RunResult r = Chargerctl({"--root", "{root}", "set", c.scene, c.value});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.scene) + ": ok\n");
        EXPECT_EQ(Snapshot(), expected);
    }
}

TEST_F(ChargerctlTest, SetReportsTheCodeOfAFailedWrite) {
    struct Case {
        const char *scene;
        const char *node;
        bool missing;  // else the node is a link to /dev/full, whose writes fail
        int code;
        const char *meaning;
    };
    // The code depends on the scene as well as on the failure. For screen_state a node that can't
    // be opened gives 1 and a write that fails gives 3, while coul_cali reports a failed write as
    // 1.
    const Case cases[] = {
        {"screen_state", "/sys/class/kv_typec/typec/screen_state", true, 1,
         "a node failed to open, or an operation or a read case failed"},
        {"screen_state", "/sys/class/kv_typec/typec/screen_state", false, 3,
         "an unknown scene, a bad value, or a failed write system call"},
        {"coul_cali", "/sys/class/kv_power/coul/coul_data/cali_adc", false, 1,
         "a node failed to open, or an operation or a read case failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.missing ? " missing" : " unwritable"));
        RemoveNode(c.node);
        // /dev/full can be opened, but a write to it fails with ENOSPC. That separates a failed
        // write from a failed open without depending on file permissions, which root would bypass.
        if (!c.missing) fs::create_symlink("/dev/full", root_ + c.node);
        tools_test::RunResult r = Chargerctl({"--root", "{root}", "set", c.scene, "1"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, std::string(c.scene) + ": error " + std::to_string(c.code) + " (" +
                             c.meaning + ")\n");
        // The link has to go first: opening its path for writing would follow it to /dev/full
        // instead of creating a regular node for the next row.
        if (!c.missing) RemoveNode(c.node);
        WriteNode(c.node, "0\n");
    }
}

TEST_F(ChargerctlTest, SohServiceAnswersAndRecordsWhileThePropertySaysStart) {
    // One scene=value pair a line, with comment lines allowed. The rows below expect a write to
    // keep the comment and the order of the lines.
    constexpr char kValuesText[] = "# service values\nsmart_charging=2\nsmart_charge_enable=1\n";
    struct Case {
        const char *label;
        bool started;  // vendor.soh_service=start
        std::vector<std::string> args;
        int status;
        const char *out;
        const char *valuesAfter;  // nullptr: nothing below the root changes
    };
    // The rows combine two switches, the option --soh-service and the property
    // vendor.soh_service=start. The file answers and records only when both are on; otherwise
    // reads give the defaults and writes fail with code 1. A recorded write changes the scene's
    // line in place or appends a new one. The refused value contains a newline, which would
    // otherwise add a second line that sets smart_charging.
    const Case cases[] = {
        {"reads from the file, unknown scenes from the defaults",
         true,
         {"--soh-service", "get", "smart_charging", "smart_charge_feature", "kvouc_config"},
         0,
         "smart_charging: 2\nsmart_charge_feature: 0\nkvouc_config: \n",
         nullptr},
        {"a write is recorded",
         true,
         {"--soh-service", "set", "smart_charge_enable", "0"},
         0,
         "smart_charge_enable: ok\n",
         "# service values\nsmart_charging=2\nsmart_charge_enable=0\n"},
        {"a new scene is added",
         true,
         {"--soh-service", "set", "close_scheme", "1"},
         0,
         "close_scheme: ok\n",
         "# service values\nsmart_charging=2\nsmart_charge_enable=1\nclose_scheme=1\n"},
        {"a tuning value goes to the service, not the node",
         true,
         {"--soh-service", "set", "vterm_dec", "12"},
         0,
         "vterm_dec: ok\n",
         "# service values\nsmart_charging=2\nsmart_charge_enable=1\nvterm_dec=12\n"},
        {"a value the file cannot hold is refused",
         true,
         {"--soh-service", "set", "batt_status", "1\nsmart_charging=9"},
         1,
         "batt_status: error 1 (a node failed to open, or an operation or a read case failed)\n",
         nullptr},
        {"not started: the defaults answer",
         false,
         {"--soh-service", "get", "smart_charging"},
         0,
         "smart_charging: 0\n",
         nullptr},
        {"not started: writes fail",
         false,
         {"--soh-service", "set", "smart_charge_enable", "0"},
         1,
         "smart_charge_enable: error 1 (a node failed to open, or an operation or a read case "
         "failed)\n",
         nullptr},
        {"started without the service: the defaults answer",
         true,
         {"get", "smart_charging"},
         0,
         "smart_charging: 0\n",
         nullptr},
        {"started without the service: writes fail",
         true,
         {"set", "smart_charge_support", "1"},
         1,
         "smart_charge_support: error 1 (a node failed to open, or an operation or a read case "
         "failed)\n",
         nullptr},
    };
    // Read before the first row changes the file, so the start line is added to the original text
    // each time and doesn't pile up.
    const std::string properties = Snapshot().at("properties");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        WriteNode("/soh/values", kValuesText);
        // The start line is simply appended, so the phone's properties have to end in a newline;
        // otherwise it would run into the last property.
        WriteNode("/properties", properties + (c.started ? "vendor.soh_service=start\n" : ""));
        std::map<std::string, std::string> expected = Snapshot();
        // Only the values file is expected to change. In the row for vterm_dec this also shows
        // that its node, which a plain set writes, is left alone.
        if (c.valuesAfter != nullptr) expected["soh/values"] = c.valuesAfter;
        std::vector<std::string> args = {"--root", "{root}"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        tools_test::RunResult r = Chargerctl(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(Snapshot(), expected);
    }
}

// Runs the demo script on a phone of its own and compares the complete result with the staged
// phone plus the edits listed here. Whoever adds a write to the demo has to add its effect to this
// list.
TEST_F(ChargerctlTest, DemoWritesLandInTheirNodes) {
    const std::string demo = dir_ + "/demo";
    // The -D definitions stand before -P because CMake requires that for a script to see them.
    tools_test::RunResult r = tools_test::RunHost(
        CMAKE_COMMAND, {"-DCHARGERCTL=" + tools_test::CMakeCommand(CHARGERCTL_PATH),
                        "-DPHONE=" SIM_PHONE_ROOT, "-DROOT=" + demo, "-P", DEMO_SCRIPT});
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // Written without the leading slash, as a key of Snapshot(); the check of the output below
    // adds the slash.
    constexpr char kIin[] = "sys/class/kv_power/charger/charge_data/iin_rt_current";
    constexpr char kReport[] = "701009054 charge ic test failed";
    // Starts from the staged phone and not from the fixture's copy, since the demo is given
    // SIM_PHONE_ROOT.
    std::map<std::string, std::string> expected = Snapshot(SIM_PHONE_ROOT);
    constexpr char kRefresh[] = "sys/class/kv_power/charger/charge_data/update_volt_now";
    expected[kRefresh] = "1";  // the dump's ibat and vbat reads ask for it
    expected[kIin] = "1500";
    expected["dev/dsm"] = kReport;
    expected["properties"] += "vendor.soh_service=start\n";
    // A reference into a std::map stays valid while other keys are added, so editing through it
    // while the list grows is fine; the same goes for battery below.
    std::string &values = expected["soh/values"];
    // The newlines on both sides make this match the complete line only, so it can't hit a longer
    // name with the same ending.
    size_t at = values.find("\nsmart_charge_enable=1\n");
    ASSERT_NE(at, std::string::npos) << values;
    // 23 is the length of the searched text: 21 characters and two newlines. The replacement is
    // equally long and puts both newlines back.
    values.replace(at, 23, "\nsmart_charge_enable=0\n");
    std::string &battery = expected["oeminfo/12"];
    // The edit below replaces bytes 256 to 259, the last four of the record, so its size is
    // checked first.
    ASSERT_EQ(battery.size(), 260u);
    // The length 4 is given explicitly because the text contains null bytes. Without it the string
    // would end after the first byte, and the record would shrink by three.
    battery.replace(256, 4, std::string("\x01\0\0\0", 4));  // the board changed state
    // The thermal limit with its reason, then hiz on and off.
    expected["sys/class/kv_power/interface/ichg_thermal"] = "hidl dcp 1500";
    expected["sys/class/kv_power/charger/charge_data/thermal_reason"] = "battery too hot";
    // hiz is switched on and off again, so the node ends with 1. The 0 written in between is gone
    // by the time of the snapshot and can be checked only in the script's output, at the end of
    // this test.
    expected["sys/class/kv_power/interface/enable_charger"] = "hidl all 1";
    expected["sys/class/kv_power/charger/charge_data/shutdown_watchdog"] = "0";
    expected["sys/class/kv_power/charger/charge_data/enable_hiz"] = "0";
    EXPECT_EQ(Snapshot(demo), expected);

    // What each write left is shown after it.
    for (std::string shown :
         {std::string("  /") + kIin + ": 1500\n", std::string("  /dev/dsm: ") + kReport + "\n",
          std::string("    smart_charge_enable=0\n")}) {
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown << r.out;
    }
    // A read after the write: the service answers with the new 0, while smart_charging, which the
    // demo didn't set, still gives 1.
    EXPECT_NE(r.out.find("smart_charging: 1\nsmart_charge_enable: 0\n"), std::string::npos)
        << r.out;
    // The four bytes are shown in the order they are stored, so the number 1 appears as 01000000,
    // low byte first.
    EXPECT_NE(r.out.find("board_changed: ok\n  /oeminfo/12 bytes 256-259: 01000000\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  /sys/class/kv_power/charger/charge_data/thermal_reason: battery too "
                         "hot\n"),
              std::string::npos)
        << r.out;
    // The only trace of the state while hiz is on: the charger node holds 0 until hiz is set back.
    EXPECT_NE(r.out.find("set hiz 1\nhiz: ok\n  /sys/class/kv_power/interface/enable_charger: "
                         "hidl all 0\n"),
              std::string::npos)
        << r.out;
}

}  // namespace
