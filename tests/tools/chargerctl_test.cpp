// chargerctl run as a program against a fresh copy of the staged phone.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "core/scene_table.h"
#include "strict_json.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

std::string NameOf(const KvSceneRecord &scene) { return scene.name; }

std::string NameById(int32_t id) {
    const KvSceneRecord *scene = kv::SceneById(id);
    return scene != nullptr ? scene->name : "";
}

// The scenes that dump reads, in table order.
std::vector<const KvSceneRecord *> RoutedScenes() {
    std::vector<const KvSceneRecord *> scenes;
    for (const KvSceneRecord &scene : kKvSceneTable) {
        if (kKvSceneRoutes[scene.id].read != KvReadRoute::kNone) scenes.push_back(&scene);
    }
    return scenes;
}

using tools_test::ParseStrictJson;

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(const std::string &line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A node of the phone that holds a quote, a backslash, control bytes, bytes that
// are not UTF-8 (a lone 0xFF, a lead byte before '(') and one valid character.
constexpr std::string_view kHostileBrand = "q\"b\\s\x01\x1f\t\x7f\xff\xc3(\xe2\x82\xac\n";

class ChargerctlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "chargerctl-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        root_ = dir_ + "/phone";
        fs::copy(SIM_PHONE_ROOT, root_, fs::copy_options::recursive);
    }

    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // "{root}" in an argument stands for the phone's copy.
    tools_test::RunResult Chargerctl(std::vector<std::string> args) const {
        for (std::string &arg : args) {
            if (size_t at = arg.find("{root}"); at != std::string::npos) arg.replace(at, 6, root_);
        }
        return tools_test::Run(CHARGERCTL_PATH, args);
    }

    void WriteNode(const std::string &devicePath, std::string_view content) const {
        std::ofstream out(root_ + devicePath, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        ASSERT_TRUE(out.good()) << devicePath;
    }

    void RemoveNode(const std::string &devicePath) const {
        ASSERT_TRUE(fs::remove(root_ + devicePath));
    }

    // Every file below the phone's copy (or below root) with its bytes.
    std::map<std::string, std::string> Snapshot() const { return Snapshot(root_); }
    static std::map<std::string, std::string> Snapshot(const std::string &root) {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry &e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[fs::relative(e.path(), root).string()] = bytes.str();
        }
        return files;
    }

    std::string dir_;
    std::string root_;
};

constexpr char kCapacity[] = "/sys/class/power_supply/battery/capacity";
constexpr char kTemp[] = "/sys/class/power_supply/battery/temp";
constexpr char kBrand[] = "/sys/class/kv_power/interface/brand";

TEST_F(ChargerctlTest, ExitStatusTellsSuccessAndEachClassOfBadInput) {
    unsetenv("CHARGER_DEVICE_ROOT");  // --root alone names the device
    struct Case {
        const char *label;
        std::vector<std::string> args;
        int status;
        const char *stderrHas;
    };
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
        {"--json outside dump", {"--root", "{root}", "get", "--json", "capacity"}, 2, "--json"},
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
         "--soh-service applies to get, set and dump only"},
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
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << r.err;
        if (c.status >= 2) {
            EXPECT_EQ(r.out, "") << "bad input must read nothing";
        }
    }
}

TEST_F(ChargerctlTest, HelpForEveryCommand) {
    for (std::string command : {"", "get", "set", "dump", "scenes"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {"--help"};
        if (!command.empty()) args.insert(args.begin(), command);
        tools_test::RunResult r = Chargerctl(args);
        EXPECT_EQ(r.status, 0);
        std::string usage = Lines(r.out).empty() ? "" : Lines(r.out).front();
        EXPECT_EQ(usage.rfind("Usage: chargerctl ", 0), 0u) << r.out;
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
    const Case cases[] = {
        {"87\n", "capacity: 87\nbatt_temp: 305\n"},
        {"87", "capacity: 87\nbatt_temp: 305\n"},
        {"87\n\n", "capacity: 87\n\nbatt_temp: 305\n"},  // only the node's own last newline goes
        {"", "capacity: \nbatt_temp: 305\n"},
    };
    WriteNode(kTemp, "305\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.capacity);
        WriteNode(kCapacity, c.capacity);
        tools_test::RunResult r = Chargerctl({"--root", "{root}", "get", "capacity", "batt_temp"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
    }
}

TEST_F(ChargerctlTest, GetReportsTheLibraryCodeAndGoesOn) {
    RemoveNode(kCapacity);
    WriteNode(kTemp, "305\n");
    tools_test::RunResult r = Chargerctl({"--root", "{root}", "get", "capacity", "batt_temp"});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0],
              "capacity: error 1 (a node failed to open, or an operation or a read case failed)");
    EXPECT_EQ(lines[1], "batt_temp: 305");
}

TEST_F(ChargerctlTest, LibraryLogOnlyWithVerbose) {
    tools_test::RunResult quiet = Chargerctl({"--root", "{root}", "get", "capacity"});
    EXPECT_EQ(quiet.err, "");
    tools_test::RunResult verbose = Chargerctl({"--root", "{root}", "-v", "get", "capacity"});
    EXPECT_NE(verbose.err.find("E/: [KvCommGetPowerState] testScene: capacity\n"),
              std::string::npos)
        << verbose.err;
    EXPECT_EQ(verbose.out, quiet.out);
}

TEST_F(ChargerctlTest, DumpJsonIsValidAndKeepsEveryByte) {
    WriteNode(kBrand, kHostileBrand);
    tools_test::RunResult r = Chargerctl({"--root", "{root}", "dump", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (unsigned char c : r.out) ASSERT_LT(c, 0x80) << "the JSON must be ASCII";
    Json::Value rows;
    ASSERT_TRUE(ParseStrictJson(r.out, rows)) << r.out;

    std::vector<const KvSceneRecord *> scenes = RoutedScenes();
    ASSERT_TRUE(rows.isArray());
    ASSERT_EQ(rows.size(), scenes.size());
    for (Json::ArrayIndex i = 0; i < scenes.size(); ++i) {
        const Json::Value &row = rows[i];
        SCOPED_TRACE(NameOf(*scenes[i]));
        ASSERT_TRUE(row.isObject());
        EXPECT_EQ(row["scene"], NameOf(*scenes[i]));
        EXPECT_EQ(row["id"], scenes[i]->id);
        EXPECT_TRUE(row["result"].isInt());
        EXPECT_TRUE(row["value"].isString());
        const KvSceneRoute &route = kKvSceneRoutes[scenes[i]->id];
        if (route.read == KvReadRoute::kAlias) {
            EXPECT_EQ(row["readsAs"], NameById(route.readAs));
        } else {
            EXPECT_FALSE(row.isMember("readsAs"));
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
    std::vector<const KvSceneRecord *> scenes = RoutedScenes();
    ASSERT_EQ(lines.size(), scenes.size() + 1) << r.out;
    EXPECT_EQ(Words(lines[0]), (std::vector<std::string>{"SCENE", "ID", "RESULT", "VALUE"}));
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string &line = lines[i + 1];
        std::string expected = NameOf(*scenes[i]);
        const KvSceneRoute &route = kKvSceneRoutes[scenes[i]->id];
        if (route.read == KvReadRoute::kAlias) expected += " (as " + NameById(route.readAs) + ")";
        EXPECT_EQ(line.rfind(expected + " ", 0), 0u) << line;
        if (expected == "batt_brand") {
            EXPECT_TRUE(line.ends_with("  q\"b\\\\s\\x01\\x1F\\t\\x7F\\xFF\\xC3(\xe2\x82\xac"))
                << line;
        }
    }
}

TEST_F(ChargerctlTest, ScenesListsTheWholeTableInStoredOrder) {
    tools_test::RunResult r = Chargerctl({"scenes"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), static_cast<size_t>(KV_SCENE_COUNT) + 1);
    for (size_t pos = 0; pos < KV_SCENE_COUNT; ++pos) {
        const KvSceneRecord &scene = kKvSceneTable[pos];
        std::vector<std::string> words = Words(lines[pos + 1]);
        ASSERT_GE(words.size(), 5u) << lines[pos + 1];
        EXPECT_EQ(words[0], std::to_string(pos));
        EXPECT_EQ(words[1], std::to_string(scene.id));
        EXPECT_EQ(words[2], NameOf(scene));
        const KvSceneRoute &route = kKvSceneRoutes[scene.id];
        if (route.read == KvReadRoute::kAlias) {
            ASSERT_EQ(words.size(), 7u) << lines[pos + 1];
            EXPECT_EQ(words[3], "as");
            EXPECT_EQ(words[4], NameById(route.readAs));
            EXPECT_EQ(words[5], "(" + std::to_string(route.readAs) + ")");
        }
    }
}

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
        {{"--root", "{root}", "set", "ibat", "5"},
         1,
         "ibat: error 1 (a node failed to open, or an operation or a read case failed)\n"},
    };
    const std::map<std::string, std::string> before = Snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[3] + (c.args.size() > 4 ? " " + c.args[4] : ""));
        tools_test::RunResult r = Chargerctl(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(Snapshot(), before);
    }
}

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
        std::map<std::string, std::string> expected = Snapshot();
        for (const Landing &l : c.landings) {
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
        if (!c.missing) fs::create_symlink("/dev/full", root_ + c.node);
        tools_test::RunResult r = Chargerctl({"--root", "{root}", "set", c.scene, "1"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, std::string(c.scene) + ": error " + std::to_string(c.code) + " (" +
                             c.meaning + ")\n");
        if (!c.missing) RemoveNode(c.node);
        WriteNode(c.node, "0\n");
    }
}

TEST_F(ChargerctlTest, SohServiceAnswersAndRecordsWhileThePropertySaysStart) {
    constexpr char kValuesText[] = "# service values\nsmart_charging=2\nsmart_charge_enable=1\n";
    struct Case {
        const char *label;
        bool started;  // vendor.soh_service=start
        std::vector<std::string> args;
        int status;
        const char *out;
        const char *valuesAfter;  // nullptr: nothing below the root changes
    };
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
    const std::string properties = Snapshot().at("properties");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        WriteNode("/soh/values", kValuesText);
        WriteNode("/properties", properties + (c.started ? "vendor.soh_service=start\n" : ""));
        std::map<std::string, std::string> expected = Snapshot();
        if (c.valuesAfter != nullptr) expected["soh/values"] = c.valuesAfter;
        std::vector<std::string> args = {"--root", "{root}"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        tools_test::RunResult r = Chargerctl(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(Snapshot(), expected);
    }
}

TEST_F(ChargerctlTest, DemoWritesLandInTheirNodes) {
    const std::string demo = dir_ + "/demo";
    tools_test::RunResult r = tools_test::RunHost(
        CMAKE_COMMAND, {"-DCHARGERCTL=" + tools_test::CMakeCommand(CHARGERCTL_PATH),
                        "-DPHONE=" SIM_PHONE_ROOT, "-DROOT=" + demo, "-P", DEMO_SCRIPT});
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    constexpr char kIin[] = "sys/class/kv_power/charger/charge_data/iin_rt_current";
    constexpr char kReport[] = "701009054 charge ic test failed";
    std::map<std::string, std::string> expected = Snapshot(SIM_PHONE_ROOT);
    constexpr char kRefresh[] = "sys/class/kv_power/charger/charge_data/update_volt_now";
    expected[kRefresh] = "1";  // the dump's ibat and vbat reads ask for it
    expected[kIin] = "1500";
    expected["dev/dsm"] = kReport;
    expected["properties"] += "vendor.soh_service=start\n";
    std::string &values = expected["soh/values"];
    size_t at = values.find("\nsmart_charge_enable=1\n");
    ASSERT_NE(at, std::string::npos) << values;
    values.replace(at, 23, "\nsmart_charge_enable=0\n");
    std::string &battery = expected["oeminfo/12"];
    ASSERT_EQ(battery.size(), 260u);
    battery.replace(256, 4, std::string("\x01\0\0\0", 4));  // the board changed state
    // The thermal limit with its reason, then hiz on and off.
    expected["sys/class/kv_power/interface/ichg_thermal"] = "hidl dcp 1500";
    expected["sys/class/kv_power/charger/charge_data/thermal_reason"] = "battery too hot";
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
    EXPECT_NE(r.out.find("smart_charging: 1\nsmart_charge_enable: 0\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("board_changed: ok\n  /oeminfo/12 bytes 256-259: 01000000\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  /sys/class/kv_power/charger/charge_data/thermal_reason: battery too "
                         "hot\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("set hiz 1\nhiz: ok\n  /sys/class/kv_power/interface/enable_charger: "
                         "hidl all 0\n"),
              std::string::npos)
        << r.out;
}

}  // namespace
