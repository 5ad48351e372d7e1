// chargerctl capture DIR: a copy of a simulated phone captured and replayed
// with --root, scene by scene as dump --json gives them; the manifest; the
// source's faults; the refused folders; links planted in DIR while capture
// runs; the manifest under a file-size limit, on a full disk and under stop
// signals; the progress on a terminal; and a capture of the device's own
// paths under umockdev-run.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "catalog/nodes.h"
#include "catalog/scenes.h"
#include "chargerctl_fixture.h"
#include "support/file_text.h"
#include "support/umockdev_run.h"

namespace {

using namespace chargerctl_test;

using charger_test::FileText;

// Nodes that can only be written are left out, since a capture has nothing to read from them.
std::vector<std::string> ReadableNodePaths() {
    std::vector<std::string> paths;
    for (const kv::NodeRow &row : kv::kNodeRows) {
        if (kv::Readable(row.direction)) paths.push_back(row.path);
    }
    return paths;
}

std::vector<std::string> SohSceneNames() {
    std::vector<std::string> names;
    for (const kv::Scene &scene : kv::kScenes) {
        if (kv::RouteOf(scene).read == KvReadRoute::kStateOfHealth) {
            names.push_back(scene.name);
        }
    }
    return names;
}

// Every item the library reads, as the manifest names it: "node /sys/...",
// "oeminfo 12", "property vendor.soh_service", "soh smart_charging".
std::vector<std::string> ExpectedItems() {
    std::vector<std::string> keys;
    for (const std::string &path : ReadableNodePaths()) keys.push_back("node " + path);
    // Records and properties are written out by hand, while nodes and scenes come from the tables.
    // One more record or property in the manifest fails the comparison until it is added here.
    keys.insert(keys.end(), {"oeminfo 12", "oeminfo 164", "property vendor.soh_service",
                             "property vendor.soh_board_status"});
    for (const std::string &scene : SohSceneNames()) keys.push_back("soh " + scene);
    return keys;
}

// Builds the same text as ExpectedItems, so both sides compare as plain strings: kind "oeminfo"
// with record 12 gives "oeminfo 12". A kind that is none of the three tested falls through to the
// scene form.
std::string KeyOf(const Json::Value &item) {
    const std::string kind = item["kind"].asString();
    if (kind == "node") return kind + " " + item["path"].asString();
    if (kind == "oeminfo") return kind + " " + std::to_string(item["record"].asInt());
    if (kind == "property") return kind + " " + item["name"].asString();
    return kind + " " + item["scene"].asString();
}

// Sets an environment variable for the children started in its lifetime.
using charger_test::ScopedEnv;

class CaptureTest : public ChargerctlTest {
  protected:
    // Lies outside root_, because a folder inside the device root is refused. Capture itself
    // creates it, so it must be absent or empty before a run.
    std::string Capture() const { return dir_ + "/capture"; }

    // The manifest of a capture, read strictly, its items by key; a test
    // failure for an item named twice.
    std::map<std::string, Json::Value> Items(const std::string &capture,
                                             Json::Value *manifest = nullptr) const {
        Json::Value parsed;
        // EXPECT and not ASSERT here: a fatal assertion returns without a value, which a method
        // with a result cannot do. After a parse failure the test goes on with whatever was
        // parsed.
        EXPECT_TRUE(ParseStrictJson(FileText(capture + "/capture.json"), parsed));
        std::map<std::string, Json::Value> items;
        for (const Json::Value &item : parsed["items"]) {
            // emplace keeps the first item and reports false for a second one with the same key,
            // which is how a duplicate is noticed.
            EXPECT_TRUE(items.emplace(KeyOf(item), item).second) << KeyOf(item) << " twice";
        }
        if (manifest != nullptr) *manifest = parsed;
        return items;
    }

    Json::Value Dump(const std::string &root, bool sohService) const {
        std::vector<std::string> args = {"--root", root, "dump", "--json"};
        if (sohService) args.insert(args.begin(), "--soh-service");
        tools_test::RunResult r = Chargerctl(args);
        EXPECT_EQ(r.status, 0) << r.err;
        Json::Value document;
        EXPECT_TRUE(ParseStrictJson(r.out, document)) << r.out;
        return document["scenes"];
    }

    // dump --json of the replay equals the source's, scene by scene.
    void ExpectReplayAnswersAsSource(bool sohService) const {
        const Json::Value source = Dump(root_, sohService);
        const Json::Value replay = Dump(Capture(), sohService);
        // Must stop the method on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(replay.size(), source.size());
        // Two empty lists would compare equal and prove nothing.
        ASSERT_GT(source.size(), 0u);
        for (Json::ArrayIndex i = 0; i < source.size(); ++i) {
            SCOPED_TRACE(source[i]["scene"].asString());
            EXPECT_EQ(replay[i], source[i]);
        }
    }
};

// Both phones, and the phone with its state-of-health service running: the
// capture holds exactly the files the manifest names, each with the source's
// bytes, the source is unchanged, and the replay answers every scene alike.
TEST_F(CaptureTest, EachSimulatedPhoneReplaysScenebyScene) {
    struct Case {
        const char *label;
        const char *staged;
        bool sohService;
        std::vector<std::string> notRead;
    };
    const std::vector<std::string> soh = {"soh smart_charge_feature", "soh smart_charging",
                                          "soh smart_charge_enable", "soh kvouc_config"};
    std::vector<std::string> phoneNotRead = {
        "node /sys/class/power_supply/rt_battery/cycle_count",
        "node /sys/class/power_supply/rt_battery_aux/cycle_count", "property vendor.soh_service"};
    const std::vector<std::string> serviceNotRead(phoneNotRead.begin(), phoneNotRead.end() - 1);
    phoneNotRead.insert(phoneNotRead.end(), soh.begin(), soh.end());
    const std::vector<std::string> foldNotRead = {"property vendor.soh_service", soh[0], soh[1],
                                                  soh[2], soh[3]};
    const Case cases[] = {
        {"phone", SIM_PHONE_ROOT, false, phoneNotRead},
        {"fold", SIM_FOLD_ROOT, false, foldNotRead},
        {"phone with its service", SIM_PHONE_ROOT, true, serviceNotRead},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(Capture());
        ASSERT_TRUE(phone_.Create("phone", dir_));
        root_ = phone_.Path();
        ASSERT_TRUE(phone_.CopyPhone(c.staged));
        if (c.sohService) {
            ASSERT_TRUE(phone_.SetProperty("vendor.soh_service", "start"));
        }
        const std::map<std::string, std::string> before = Snapshot();
        std::vector<std::string> args = {"--root", root_, "capture", Capture()};
        if (c.sohService) args.insert(args.begin(), "--soh-service");
        tools_test::RunResult r = Chargerctl(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << "no progress when stderr is no terminal";
        EXPECT_EQ(Snapshot(), before) << "the source is only read";

        Json::Value manifest;
        const std::map<std::string, Json::Value> items = Items(Capture(), &manifest);
        std::vector<std::string> keys;
        std::vector<std::string> notRead;
        std::set<std::string> files = {"capture.json"};
        for (const auto &[key, item] : items) {
            keys.push_back(key);
            if (!item["captured"].asBool()) {
                notRead.push_back(key);
                continue;
            }
            files.insert(item["file"].asString());
            if (item["kind"] == "node" || item["kind"] == "oeminfo") {
                const std::string bytes = FileText(Capture() + "/" + item["file"].asString());
                EXPECT_EQ(bytes, before.at(item["file"].asString())) << key;
                EXPECT_EQ(item["size"].asUInt64(), bytes.size()) << key;
            }
        }
        std::vector<std::string> expected = ExpectedItems();
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys, expected);
        std::vector<std::string> expectedNotRead = c.notRead;
        std::sort(expectedNotRead.begin(), expectedNotRead.end());
        EXPECT_EQ(notRead, expectedNotRead);
        for (const std::string &key : notRead) {
            const std::string reason = items.at(key)["reason"].asString();
            EXPECT_EQ(reason, key.starts_with("soh") ? "service not running" : "missing") << key;
        }
        EXPECT_EQ(manifest["captured"].asUInt64() + manifest["not_read"].asUInt64(), items.size());
        EXPECT_EQ(manifest["not_read"].asUInt64(), notRead.size());
        EXPECT_EQ(manifest["root"].asString(), root_);
        EXPECT_EQ(manifest["tool"].asString(), "chargerctl " CHARGER_VERSION);
        EXPECT_EQ(manifest["library"].asString(), "lib_charger_interface " CHARGER_VERSION);
        EXPECT_TRUE(manifest["time"].isString() && !manifest["time"].asString().empty());
        EXPECT_EQ(Snapshot(Capture()).size(), files.size());
        for (const std::string &file : files)
            EXPECT_TRUE(fs::is_regular_file(Capture() + "/" + file)) << file;
        if (c.sohService) {
            EXPECT_EQ(FileText(Capture() + "/soh/values"),
                      "smart_charge_feature=1\nsmart_charging=1\nsmart_charge_enable=1\n"
                      "kvouc_config=\n");
        }
        EXPECT_EQ(r.out, "captured " + std::to_string(items.size() - notRead.size()) + " of " +
                             std::to_string(items.size()) + " items into " + Capture() +
                             "; not read: " + std::to_string(notRead.size()) + " (see " +
                             Capture() + "/capture.json)\n");
        ExpectReplayAnswersAsSource(c.sohService);
    }
}

// What the source cannot give: a FIFO and a directory for nodes, a node
// denied at open (EACCES, as SELinux denies it), a missing node, a failed
// record read and a missing property. The capture completes, names each
// with its reason, and the replay answers those scenes as the source did.
TEST_F(CaptureTest, SourceFaultsAreNamedAndReplayAlike) {
    const std::string fifo = "/sys/class/power_supply/battery/capacity";
    const std::string folder = "/sys/class/power_supply/battery/temp";
    const std::string missing = "/sys/class/power_supply/battery/status";
    const std::string denied = "/sys/class/power_supply/battery/voltage_now";
    RemoveNode(fifo);
    ASSERT_EQ(mkfifo((root_ + fifo).c_str(), 0644), 0);
    RemoveNode(folder);
    fs::create_directory(root_ + folder);
    RemoveNode(missing);
    WriteNode("/oeminfo/12", "too short for the battery record");
    WriteNode("/properties", "");
    Json::Value source;
    {
#ifdef DENY_OPEN_LIBRARY
        // The preloaded library is no sanitized one: ASan is told not to refuse it.
        const char *asan = getenv("ASAN_OPTIONS");
        ScopedEnv asanOptions(
            "ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
        ScopedEnv preload("LD_PRELOAD", DENY_OPEN_LIBRARY);
        ScopedEnv deny("CAPTURE_DENY_OPEN", root_ + denied);
#endif
        tools_test::RunResult r = Chargerctl({"--root", root_, "capture", Capture()});
        ASSERT_EQ(r.status, 0) << r.err;
        source = Dump(root_, false);
    }
    const std::map<std::string, Json::Value> items = Items(Capture());
    struct Fault {
        std::string key;
        const char *reason;
        bool standIn;
    };
    std::vector<Fault> faults = {
        {"node " + fifo, "not a regular file", false},
        {"node " + folder, "not a regular file", true},
        {"node " + missing, "missing", false},
        {"oeminfo 12", "read failed", false},
        {"property vendor.soh_board_status", "missing", false},
    };
#ifdef DENY_OPEN_LIBRARY
    faults.push_back({"node " + denied, "permission", false});
#endif
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.key);
        ASSERT_EQ(items.count(f.key), 1u);
        const Json::Value &item = items.at(f.key);
        EXPECT_FALSE(item["captured"].asBool());
        EXPECT_EQ(item["reason"].asString(), f.reason);
        if (!f.key.starts_with("node ")) continue;
        const std::string relative = f.key.substr(5);
        if (f.standIn) {
            EXPECT_EQ(item["stand_in"].asString(), "directory");
            EXPECT_TRUE(fs::is_directory(Capture() + relative));
            EXPECT_TRUE(fs::is_empty(Capture() + relative));
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(Capture() + relative)));
        }
    }
    EXPECT_FALSE(fs::exists(Capture() + "/oeminfo/12"));
    EXPECT_FALSE(fs::exists(Capture() + "/properties")) << "no property was captured";
    EXPECT_TRUE(items.at("oeminfo 164")["captured"].asBool());

    const Json::Value replay = Dump(Capture(), false);
    ASSERT_EQ(replay.size(), source.size());
    std::map<std::string, int> failedInSource;
    for (Json::ArrayIndex i = 0; i < source.size(); ++i) {
        SCOPED_TRACE(source[i]["scene"].asString());
        // The capture keeps a failure, not its cause: a FIFO or a denied node
        // is missing in the replay, so only the reason of its error differs.
        Json::Value sourceRow = source[i], replayRow = replay[i];
        if (sourceRow.isMember("error")) {
            ASSERT_TRUE(replayRow.isMember("error"));
            sourceRow["error"].removeMember("reason");
            replayRow["error"].removeMember("reason");
        }
        EXPECT_EQ(replayRow, sourceRow);
        if (source[i]["result"].asInt() != 0) ++failedInSource[source[i]["scene"].asString()];
    }
    // The source's reasons name each fault's file and the system's error.
    auto reasonOf = [&source](const char *scene) {
        for (const Json::Value &row : source) {
            if (row["scene"] == scene) return row["error"]["reason"].asString();
        }
        return std::string();
    };
    EXPECT_TRUE(reasonOf("capacity").ends_with(": No such device or address"))
        << reasonOf("capacity");
    EXPECT_TRUE(reasonOf("batt_temp").ends_with(": Is a directory")) << reasonOf("batt_temp");
    // The faults reached the scenes that read them.
    for (const char *scene : {"capacity", "batt_temp", "charge_status", "board_changed"}) {
        EXPECT_EQ(failedInSource.count(scene), 1u) << scene;
    }
#ifdef DENY_OPEN_LIBRARY
    EXPECT_EQ(failedInSource.count("vbat"), 1u);
    EXPECT_TRUE(reasonOf("vbat").ends_with("voltage_now: Permission denied")) << reasonOf("vbat");
#endif
}

// A node is read whole up to 64 KiB; a larger one is left out as too large.
TEST_F(CaptureTest, NodeSizeCap) {
    const std::string exact = "/proc/battery_leakage/micro_short_circuit";
    const std::string over = "/proc/battery_basp_data/basp_data_collect_info";
    // Tests both sides of the limit: 65536 bytes must be taken and 65537 refused.
    WriteNode(exact, std::string(64 * 1024, 'x'));
    WriteNode(over, std::string(64 * 1024 + 1, 'y'));
    tools_test::RunResult r = Chargerctl({"--root", root_, "capture", Capture()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::map<std::string, Json::Value> items = Items(Capture());
    EXPECT_TRUE(items.at("node " + exact)["captured"].asBool());
    EXPECT_EQ(items.at("node " + exact)["size"].asUInt64(), 64u * 1024);
    EXPECT_EQ(FileText(Capture() + exact), std::string(64 * 1024, 'x'));
    EXPECT_FALSE(items.at("node " + over)["captured"].asBool());
    EXPECT_EQ(items.at("node " + over)["reason"].asString(), "too large");
    // An oversized node must leave no shortened copy, which a replay would take for the real
    // content.
    EXPECT_FALSE(fs::exists(Capture() + over));
}

// A DIR that holds anything, is no folder, has no parent or lies in the
// source is refused with exit status 8 before anything is read or written.
TEST_F(CaptureTest, RefusedFolders) {
    fs::create_directories(dir_ + "/full");
    // A lone dot file must be enough to make the folder count as not empty.
    std::ofstream(dir_ + "/full/.hidden") << "kept";
    std::ofstream(dir_ + "/file") << "kept";
    struct Case {
        std::string dir;
        const char *message;
    };
    // The root itself is a folder with content, yet the expected message is the one about the
    // device root, so that check has to win over the one for emptiness. The last path resolves to
    // root_/capture, which is still inside the root.
    const Case cases[] = {
        {dir_ + "/full", "exists and is not empty"},
        {dir_ + "/file", "exists and is not a directory"},
        {dir_ + "/no/parent", "cannot be made"},
        {root_ + "/inside", "is in the device root"},
        {root_, "is in the device root"},
        {root_ + "/sys/../capture", "is in the device root"},
    };
    const std::map<std::string, std::string> source = Snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dir);
        // Taken anew for each case over the whole working folder, so a file written anywhere in it
        // before the refusal shows up.
        const std::map<std::string, std::string> before = Snapshot(dir_);
        tools_test::RunResult r = Chargerctl({"--root", root_, "capture", c.dir});
        EXPECT_EQ(r.status, 8);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Snapshot(dir_), before);
        EXPECT_FALSE(fs::exists(root_ + "/inside"));
    }
    EXPECT_EQ(Snapshot(), source);
    // An empty folder is taken as it is.
    fs::create_directory(Capture());
    EXPECT_EQ(Chargerctl({"--root", root_, "capture", Capture()}).status, 0);
    EXPECT_TRUE(fs::is_regular_file(Capture() + "/capture.json"));
}

// What capture makes below DIR, each once, every folder before what it holds:
// the folders and files of the readable nodes, the records, the properties,
// the state-of-health answers and the manifest.
std::vector<std::string> MadeBelowDir() {
    std::vector<std::string> made;
    std::set<std::string> seen;
    auto add = [&](const std::string &relative) {
        for (size_t at = relative.find('/', 1); at != std::string::npos;
             at = relative.find('/', at + 1)) {
            if (seen.insert(relative.substr(0, at)).second) made.push_back(relative.substr(0, at));
        }
        if (seen.insert(relative).second) made.push_back(relative);
    };
    for (const std::string &path : ReadableNodePaths()) add(path);
    for (const char *file :
         {"/oeminfo/12", "/oeminfo/164", "/properties", "/soh/values", "/capture.json"}) {
        add(file);
    }
    return made;
}

size_t Depth(const std::string &relative) {
    return static_cast<size_t>(std::count(relative.begin(), relative.end(), '/'));
}

// Every file and folder below folder, as paths relative to it.
std::vector<std::string> Below(const std::string &folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        found.push_back(it->path().string().substr(folder.size()));
    }
    return found;
}

// A thread plants links in DIR while capture runs: at every folder capture
// will make (to a folder outside DIR) and at every file it will write (to a
// file outside), from a depth that changes with the round, so that the links
// meet capture at each level. Whatever capture then does (it may fail, exit
// status 5), it makes nothing outside DIR.
// Both ways through DIR: openat2, and the walk of one component at a time
// that a kernel without openat2 gets (a preloaded syscall() refuses it).
class CaptureLinkTest : public CaptureTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CaptureLinkTest, LinksPlantedInDirLeadNowhereOutsideIt) {
    std::optional<ScopedEnv> asanOptions, preload;
    if (!GetParam()) {
#ifdef NO_OPENAT2_LIBRARY
        const char *asan = getenv("ASAN_OPTIONS");
        asanOptions.emplace("ASAN_OPTIONS",
                            std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
        preload.emplace("LD_PRELOAD", NO_OPENAT2_LIBRARY);
#else
        GTEST_SKIP() << "no stand-in for a kernel without openat2 in this build";
#endif
    }
    const std::string outside = dir_ + "/outside";
    fs::create_directory(outside);
    const std::vector<std::string> made = MadeBelowDir();
    constexpr int kRounds = 30;
    int leaked = 0, failed = 0;
    size_t planted = 0;
    std::string firstLeak;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(Capture());
        fs::create_directory(Capture());
        const size_t fromDepth = 1 + static_cast<size_t>(round) % 6;
        std::atomic<bool> stop{false};
        std::atomic<size_t> links{0};
        std::thread planter([&] {
            std::set<std::string> files;
            for (const std::string &m : made) {
                if (!fs::is_directory(root_ + m) && m.find('/', 1) != std::string::npos) {
                    files.insert(m);
                }
            }
            // DIR must be empty when capture looks at it: the first entry
            // there is capture's own.
            while (!stop.load() && fs::is_empty(Capture())) std::this_thread::yield();
            // Never below a link of its own, which would plant outside DIR.
            std::set<std::string> mine;
            auto belowMine = [&mine](const std::string &m) {
                for (size_t at = m.find('/', 1); at != std::string::npos;
                     at = m.find('/', at + 1)) {
                    if (mine.count(m.substr(0, at)) != 0) return true;
                }
                return false;
            };
            while (!stop.load()) {
                for (const std::string &m : made) {
                    if (Depth(m) < fromDepth || mine.count(m) != 0 || belowMine(m)) continue;
                    const bool file = files.count(m) != 0 || m.rfind('/') == 0;
                    const std::string target = file ? outside + "/file" : outside;
                    if (symlink(target.c_str(), (Capture() + m).c_str()) == 0) {
                        mine.insert(m);
                        ++links;
                    }
                }
            }
        });
        tools_test::RunResult r = Chargerctl({"--root", root_, "capture", Capture()});
        stop.store(true);
        planter.join();
        planted += links.load();
        if (r.status == 5) {
            ++failed;
            EXPECT_NE(r.err.find("cannot write '" + Capture()), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
        }
        const std::vector<std::string> escaped = Below(outside);
        if (!escaped.empty()) {
            if (leaked == 0) firstLeak = escaped.front();
            leaked += static_cast<int>(escaped.size());
            fs::remove_all(outside);
            fs::create_directory(outside);
        }
    }
    EXPECT_EQ(leaked, 0) << "files made outside DIR in " << kRounds << " rounds, first "
                         << firstLeak;
    EXPECT_GT(planted, 0u) << "no link was planted";
    RecordProperty("rounds_failed_on_a_link", failed);
}

INSTANTIATE_TEST_SUITE_P(Ways, CaptureLinkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "Openat2" : "ComponentWalk";
                         });

// A folder that another user owns, or that other users may write without the
// sticky bit, could be changed under the capture: refused (exit status 8),
// nothing written. One with the sticky bit is taken; DIR as a link is
// refused, since the link can be swapped between the check and the capture.
TEST_F(CaptureTest, FoldersOthersMayChangeAreRefused) {
    struct Case {
        const char *name;
        mode_t mode;   // of the folder made at DIR
        bool link;     // DIR is a link to that folder
        bool foreign;  // the folder is chowned to nobody (root only)
        int status;
        const char *message;
    };
    const Case cases[] = {
        {"owned by nobody", 0755, false, true, 8, "is owned by another user (uid 65534, not 0)"},
        {"world-writable", 0777, false, false, 8,
         "may be written by other users and has no sticky bit (mode 0777)"},
        {"world-writable, sticky", 01777, false, false, 0, ""},
        {"a link to an empty folder", 0755, true, false, 8, "is a symbolic link"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.foreign && geteuid() != 0) {
            std::printf("skipped '%s': chown to nobody needs root\n", c.name);
            continue;
        }
        const std::string folder = dir_ + "/folder";
        fs::remove_all(folder);
        fs::remove(Capture());
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        if (c.foreign) {
            ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        }
        if (c.link) {
            ASSERT_EQ(symlink(folder.c_str(), Capture().c_str()), 0);
        } else {
            ASSERT_EQ(rename(folder.c_str(), Capture().c_str()), 0);
        }
        tools_test::RunResult r = Chargerctl({"--root", root_, "capture", Capture()});
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 8) {
            EXPECT_NE(r.err.find("capture directory '" + Capture() + "' " + c.message),
                      std::string::npos)
                << r.err;
            EXPECT_TRUE(fs::is_empty(c.link ? folder : Capture())) << "nothing written";
        } else {
            EXPECT_TRUE(fs::is_regular_file(Capture() + "/capture.json"));
        }
        fs::remove_all(Capture());
    }
}

// What a capture left in DIR: whether capture.json is there, whether it is
// whole (strict JSON naming every item), and the temporary files beside it.
struct ManifestState {
    bool present = false;
    bool whole = false;
    std::vector<std::string> temporary;
};

ManifestState ManifestIn(const std::string &capture) {
    ManifestState state;
    std::error_code ec;
    for (const fs::directory_entry &e : fs::directory_iterator(capture, ec)) {
        const std::string name = e.path().filename().string();
        if (name != "capture.json" && name.find("capture.json") != std::string::npos) {
            state.temporary.push_back(name);
        }
    }
    state.present = fs::exists(fs::symlink_status(capture + "/capture.json"));
    Json::Value parsed;
    state.whole = state.present && ParseStrictJson(FileText(capture + "/capture.json"), parsed) &&
                  parsed["items"].size() == ExpectedItems().size();
    return state;
}

// Under a file-size limit smaller than the manifest the write fails (exit
// status 5, the reason on stderr) and DIR holds no manifest, nor a part of
// one, nor its temporary file.
TEST_F(CaptureTest, FileSizeLimitLeavesNoManifest) {
    std::string script = "ulimit -f 16; exec";  // 16 blocks of 512 bytes: 8 KiB
    std::istringstream items(tools_test::CMakeCommand(CHARGERCTL_PATH));
    for (std::string item; std::getline(items, item, ';');) script += " '" + item + "'";
    script += " --root '" + root_ + "' capture '" + Capture() + "'";
    tools_test::RunResult r = tools_test::RunHost("/bin/sh", {"-c", script});
    EXPECT_EQ(r.status, 5) << r.err;
    EXPECT_NE(r.err.find("cannot write '" + Capture() + "/capture.json': File too large"),
              std::string::npos)
        << r.err;
    const ManifestState state = ManifestIn(Capture());
    EXPECT_FALSE(state.present) << "a manifest of " << fs::file_size(Capture() + "/capture.json")
                                << " bytes";
    EXPECT_EQ(state.temporary, std::vector<std::string>{});
}

// A file system that fills up at each point of the last pages capture
// writes, manifest included: each capture ends whole (exit status 0) or fails
// (5) with no manifest and no temporary file; the fullest fails at the
// manifest. A tmpfs of its own, in a mount namespace of the test's own.
TEST_F(CaptureTest, FullDiskLeavesNoManifest) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) {
        GTEST_SKIP() << "no mount namespace of its own: " << std::strerror(errno);
    }
    const std::string disk = dir_ + "/disk";
    fs::create_directory(disk);
    ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m"), 0) << std::strerror(errno);
    auto freeBytes = [&] {
        struct statvfs st {};
        EXPECT_EQ(statvfs(disk.c_str(), &st), 0);
        return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    };
    const std::string capture = disk + "/capture";
    const uint64_t empty = freeBytes();
    ASSERT_EQ(Chargerctl({"--root", root_, "capture", capture}).status, 0);
    const uint64_t used = empty - freeBytes();
    const uint64_t manifest = fs::file_size(capture + "/capture.json");
    fs::remove_all(capture);
    constexpr uint64_t kPage = 4096;
    const uint64_t manifestPages = (manifest + kPage - 1) / kPage;
    int failedAtManifest = 0;
    for (uint64_t short_ = 1; short_ <= manifestPages + 2; ++short_) {
        SCOPED_TRACE(std::to_string(short_) + " pages short");
        const std::string filler = disk + "/filler";
        {
            std::ofstream out(filler, std::ios::binary);
            out << std::string(empty - (used - short_ * kPage), '\0');
        }
        tools_test::RunResult r = Chargerctl({"--root", root_, "capture", capture});
        const ManifestState state = ManifestIn(capture);
        EXPECT_EQ(r.status, 5) << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
        EXPECT_FALSE(state.present) << "a manifest was left";
        EXPECT_EQ(state.temporary, std::vector<std::string>{});
        if (r.err.find("capture.json") != std::string::npos) ++failedAtManifest;
        fs::remove_all(capture);
        fs::remove(filler);
    }
    EXPECT_GT(failedAtManifest, 0) << "no capture ran out of space at its manifest";
    umount2(disk.c_str(), MNT_DETACH);
}

// SIGINT or SIGTERM at random points of captures, half of them sent once the
// manifest's file has appeared (its writes slowed down to a crawl): each
// capture is ended (128 + the signal) or done (0), and DIR holds a whole
// manifest or none, and no temporary file.
TEST_F(CaptureTest, StopSignalLeavesAWholeManifestOrNone) {
#ifdef SLOW_WRITE_LIBRARY
    const char *asan = getenv("ASAN_OPTIONS");
    ScopedEnv asanOptions("ASAN_OPTIONS",
                          std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
    ScopedEnv preload("LD_PRELOAD", SLOW_WRITE_LIBRARY);
    ScopedEnv slow("CAPTURE_SLOW_WRITE", "capture.json");
#endif
    std::mt19937 random(28);
    constexpr int kRounds = 40;
    int ended = 0, partial = 0, leftTemporary = 0, inManifest = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int signal = round % 4 < 2 ? SIGINT : SIGTERM;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + strsignal(signal));
        fs::remove_all(Capture());
        tools_test::Child capture(CHARGERCTL_PATH, {"--root", root_, "capture", Capture()});
        if (round % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 80000));
        } else {
            // Once a file of the manifest is there, within 20 ms.
            for (int wait = 0; wait < 50000 && ManifestIn(Capture()).temporary.empty() &&
                               !fs::exists(Capture() + "/capture.json");
                 ++wait) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            ++inManifest;
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        }
        capture.Signal(signal);
        tools_test::RunResult r = capture.Wait();
        const ManifestState state = ManifestIn(Capture());
        if (r.status == 128 + signal) {
            ++ended;
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(state.whole) << "done, and no whole manifest";
        }
        if (state.present && !state.whole) ++partial;
        leftTemporary += static_cast<int>(state.temporary.size());
    }
    EXPECT_EQ(partial, 0) << "of " << kRounds << " rounds left a part of a manifest";
    EXPECT_EQ(leftTemporary, 0) << "temporary files left by " << kRounds << " rounds";
    EXPECT_GT(ended, 0) << "no capture was ended by its signal";
}

// On a terminal, stderr counts the items done of the total.
TEST_F(CaptureTest, ProgressOnATerminal) {
    const tools_test::RunResult run =
        tools_test::RunOnTerminal(CHARGERCTL_PATH, {"--root", root_, "capture", Capture()});
    EXPECT_EQ(run.status, 0);
    const std::string &shown = run.err;
    const std::string total = std::to_string(ExpectedItems().size());
    EXPECT_EQ(shown.rfind("\rcapture: 1 of " + total + " items", 0), 0u) << shown;
    EXPECT_NE(shown.find("\rcapture: " + total + " of " + total + " items"), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("chargerctl:"), std::string::npos) << shown;
}

#ifdef UMOCKDEV_RUN
// With no device root at all, the capture reads the device's own paths
// (faked by umockdev-run); replayed with --root it answers what get answered
// under umockdev. Records and properties have nowhere to come from there.
TEST_F(CaptureTest, DeviceOwnPathsUnderUmockdevReplay) {
    using tools_test::FakeNode;
    const std::vector<FakeNode> nodes = {
        {"/sys/class/power_supply/battery/capacity", "64\n"},
        {"/sys/class/power_supply/battery/voltage_now", "3987654\n"},
        {"/sys/class/kv_power/interface/brand", "umockdev-cell\n"},
        {"/sys/class/kv_power/charger/charge_data/ibus", "731\n"},
        {"/sys/devices/platform/zunra_batt_info/batt_id", "KVB-UMOCKDEV-1\n"},
        {"/proc/battery_leakage/linearity", "soc 12\nocv 3402\n"},
    };
    const std::vector<std::string> scenes = {
        "get",        "capacity",          "vbat",      "batt_brand",      "ibus",
        "Battery_SN", "OCV_SOC_linearity", "batt_temp", "soh_board_status"};
    const std::string bed = dir_ + "/umockdev";
    fs::create_directory(bed);
    tools_test::RunResult live =
        tools_test::RunUnderUmockdev(UMOCKDEV_RUN, bed, nodes, CHARGERCTL_PATH, scenes);
    ASSERT_NE(live.out.find("capacity: 64\n"), std::string::npos) << live.out << live.err;
    tools_test::RunResult r = tools_test::RunUnderUmockdev(UMOCKDEV_RUN, bed, nodes,
                                                           CHARGERCTL_PATH, {"capture", Capture()});
    ASSERT_EQ(r.status, 0) << r.err;

    Json::Value manifest;
    const std::map<std::string, Json::Value> items = Items(Capture(), &manifest);
    EXPECT_TRUE(manifest["root"].isNull());
    size_t captured = 0;
    for (const auto &[key, item] : items) {
        if (!item["captured"].asBool()) continue;
        ++captured;
        EXPECT_EQ(item["kind"].asString(), "node") << key;
    }
    EXPECT_EQ(captured, nodes.size());
    for (const FakeNode &node : nodes) {
        SCOPED_TRACE(node.path);
        EXPECT_TRUE(items.at("node " + node.path)["captured"].asBool());
        EXPECT_EQ(FileText(Capture() + node.path), node.content);
    }
    EXPECT_EQ(items.at("node /sys/class/power_supply/battery/temp")["reason"], "missing");
    EXPECT_EQ(items.at("oeminfo 12")["reason"], "read failed");
    EXPECT_EQ(items.at("property vendor.soh_board_status")["reason"], "missing");
    EXPECT_EQ(items.at("soh smart_charging")["reason"], "service not running");

    std::vector<std::string> replayArgs = {"--root", Capture()};
    replayArgs.insert(replayArgs.end(), scenes.begin(), scenes.end());
    tools_test::RunResult replay = Chargerctl(replayArgs);
    EXPECT_EQ(replay.out, live.out);
    EXPECT_EQ(replay.status, live.status);
}
#endif

}  // namespace
