// The two simulated phones seen through chargerctl: the single-battery phone
// and the two-battery sim/fold answer every charger status and battery
// identity scene, serial numbers print as their text without the field's
// padding, and the demo shows the two-battery read.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "strict_json.h"
#include "support/scratch_dir.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

using tools_test::ParseStrictJson;

// Runs chargerctl on copies of two staged phone trees and compares what it prints with tables of
// expected answers. Most checks go through the JSON dump, which DumpRows turns into a map by scene
// and ExpectAnswers compares with a table; others match the plain text of get, dump and the demo
// script. Copies and demo output live in a scratch folder made for the test, so a test may rewrite
// a phone's files without touching the staged tree.
struct Answer {
    int result;
    std::string value;
};
using Answers = std::map<std::string, Answer>;

// What both phones answer for the charger status scenes.
const Answers kChargerStatus = {
    {"mains_online", {0, "1"}},         {"adaptor_type", {0, "3"}},
    {"non_standard_charger", {0, "0"}}, {"wireless_tx_test", {0, "160"}},
    {"wireless_aux_tx_test", {0, "0"}}, {"charger_online", {0, "1"}},
    {"charger_type", {0, "3"}},         {"real_charger_type", {0, "3"}},
    {"adapter_mode", {0, "66"}},        {"charge_turbo_enable", {0, "1"}},
};

// Battery identity on one battery: kernel count 132, main base 20.
const Answers kPhoneIdentity = {
    {"batt_cycle", {0, "152"}},
    {"main_batt_cycle", {0, "152"}},
    {"aux_batt_cycle", {1, "null"}},
    {"board_changed", {0, "0"}},
    {"MainBattery_SN_OemInfo", {0, "KVB4500A23C08417"}},
    {"AuxBattery_SN_OemInfo", {0, ""}},
};

// On two batteries: main 132 + 20, auxiliary 120 + 50.
const Answers kFoldIdentity = {
    {"batt_cycle", {0, "170"}},
    {"main_batt_cycle", {0, "152"}},
    {"aux_batt_cycle", {0, "170"}},
    {"board_changed", {0, "0"}},
    {"MainBattery_SN_OemInfo", {0, "KVB2300A23C08417"}},
    {"AuxBattery_SN_OemInfo", {0, "KVB2200A23C08418"}},
};

// Staged trees are inputs only: a test calls Copy first and hands the returned root to chargerctl.
class SimPhonesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = charger_test::MakeScratchDir("sim-phones");
        // A fatal failure here skips the test body. With an empty dir_, Copy would otherwise build
        // a path such as /phone at the top of the host's file system.
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { charger_test::RemoveScratchDir(dir_); }

    // A fresh copy of a staged phone.
    std::string Copy(const char *staged, const char *name) const {
        std::string root = dir_ + "/" + name;
        // Without the recursive option the subfolders would be left out. No overwrite option is
        // given, so a file that already exists makes the copy throw: two copies in one test need
        // different names.
        fs::copy(staged, root, fs::copy_options::recursive);
        return root;
    }

    static tools_test::RunResult Chargerctl(const std::vector<std::string> &args) {
        return tools_test::Run(CHARGERCTL_PATH, args);
    }

    // Every scene's row of chargerctl dump --json on root.
    static std::map<std::string, Json::Value> DumpRows(const std::string &root) {
        tools_test::RunResult r = Chargerctl({"--root", root, "dump", "--json"});
        EXPECT_EQ(r.status, 0) << r.err;
        Json::Value rows;
        EXPECT_TRUE(ParseStrictJson(r.out, rows)) << r.out;
        std::map<std::string, Json::Value> byScene;
        // Rows are keyed by scene, and a later row of the same scene would replace the earlier
        // one. If the scenes member is missing the loop runs zero times, and ExpectAnswers then
        // fails at its first lookup.
        for (const Json::Value &row : rows["scenes"]) byScene[row["scene"].asString()] = row;
        return byScene;
    }

    static void ExpectAnswers(const std::map<std::string, Json::Value> &rows,
                              const Answers &answers) {
        // Just the scenes in the table are checked; further rows in the dump are ignored.
        for (const auto &[scene, answer] : answers) {
            SCOPED_TRACE(scene);
            auto row = rows.find(scene);
            // Ends this function at the first missing scene, since the lines below dereference the
            // iterator.
            ASSERT_NE(row, rows.end());
            EXPECT_EQ(row->second["result"], answer.result);
            // The table's text counts only for result 0. On the single-battery phone
            // aux_batt_cycle has result 1, so its "null" is not compared, while the missing second
            // serial is a successful read of an empty text.
            if (answer.result == 0) {
                // Compared as a JSON string: a cycle count printed as the bare number 170 would
                // not match "170".
                EXPECT_EQ(row->second["value"], answer.value);
            } else {  // a failed read: null, and why
                EXPECT_TRUE(row->second["value"].isNull());
                EXPECT_EQ(row->second["error"]["code"], "read_failed");
            }
        }
    }

    std::string dir_;
};

TEST_F(SimPhonesTest, BothPhonesAnswerEveryStatusAndIdentityScene) {
    const std::map<std::string, Json::Value> phone = DumpRows(Copy(SIM_PHONE_ROOT, "phone"));
    ExpectAnswers(phone, kChargerStatus);
    ExpectAnswers(phone, kPhoneIdentity);
    const std::map<std::string, Json::Value> fold = DumpRows(Copy(SIM_FOLD_ROOT, "fold"));
    ExpectAnswers(fold, kChargerStatus);
    ExpectAnswers(fold, kFoldIdentity);
}

TEST_F(SimPhonesTest, FoldAnswersFromBothBatteries) {
    const std::string root = Copy(SIM_FOLD_ROOT, "fold");
    tools_test::RunResult r = Chargerctl(
        {"--root", root, "get", "batt_cycle", "aux_batt_cycle", "AuxBattery_SN_OemInfo"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole output is compared, so the order must be that of the arguments and no extra line
    // may appear.
    EXPECT_EQ(r.out,
              "batt_cycle: 170\naux_batt_cycle: 170\nAuxBattery_SN_OemInfo: KVB2200A23C08418\n");
}

TEST_F(SimPhonesTest, SerialNumbersPrintTheirTextWithoutThePadding) {
    const std::string root = Copy(SIM_FOLD_ROOT, "fold");
    const fs::path record = fs::path(root) / "oeminfo" / "12";
    std::string bytes;
    {
        std::ifstream in(record, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    // The edits below use fixed offsets, so the record's size is checked first. The two fields end
    // at bytes 65 and 93, well inside 260.
    ASSERT_EQ(bytes.size(), 260u);
    // A serial with a control byte and a byte that is not UTF-8, then padding;
    // the other serial fills all 17 bytes of its field.
    const std::string mainSn(
        "KV\x01"
        "B\xff"
        "9",
        6);
    // Six bytes of text and eleven NULs make 17, so the record keeps its length. A shorter
    // replacement would pull the bytes after it forward, the other serial's field among them.
    bytes.replace(48, 17, mainSn + std::string(17 - mainSn.size(), '\0'));
    // Seventeen letters leave no room for a NUL, so the reader has to stop at the field's width.
    bytes.replace(76, 17, "ABCDEFGHIJKLMNOPQ");
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before chargerctl starts.
    std::ofstream(record, std::ios::binary | std::ios::trunc) << bytes;

    const std::map<std::string, Json::Value> rows = DumpRows(root);
    // The byte FF comes back as the character U+00FF, which is the two bytes C3 BF in UTF-8.
    EXPECT_EQ(rows.at("MainBattery_SN_OemInfo")["value"],
              "KV\x01"
              "B\xc3\xbf"
              "9");
    EXPECT_EQ(rows.at("AuxBattery_SN_OemInfo")["value"], "ABCDEFGHIJKLMNOPQ");

    tools_test::RunResult json = Chargerctl({"--root", root, "dump", "--json"});
    // Checked on the raw text, because parsing hides how a byte was escaped. The quote right after
    // the 9 shows that none of the eleven padding bytes was printed.
    EXPECT_NE(json.out.find("\"value\": \"KV\\u0001B\\u00ff9\"\n"), std::string::npos) << json.out;
    tools_test::RunResult table = Chargerctl({"--root", root, "dump"});
    // The table escapes the same two bytes as \x01 and \xFF, without going through Unicode.
    EXPECT_NE(table.out.find("  KV\\x01B\\xFF9\n"), std::string::npos) << table.out;
    tools_test::RunResult get =
        Chargerctl({"--root", root, "get", "MainBattery_SN_OemInfo", "AuxBattery_SN_OemInfo"});
    EXPECT_EQ(get.status, 0);
    // Unlike both dumps, get passes the serial's bytes through unescaped.
    EXPECT_EQ(get.out,
              "MainBattery_SN_OemInfo: " + mainSn + "\nAuxBattery_SN_OemInfo: ABCDEFGHIJKLMNOPQ\n");
}

TEST_F(SimPhonesTest, DemoShowsTheTwoBatteryRead) {
    const std::string demo = dir_ + "/demo";
    // CMake wants the -D definitions before -P, or the script does not see them.
    tools_test::RunResult r = tools_test::RunHost(
        CMAKE_COMMAND,
        {"-DCHARGERCTL=" + tools_test::CMakeCommand(CHARGERCTL_PATH), "-DPHONE=" SIM_PHONE_ROOT,
         "-DROOT=" + demo, "-DFOLD=" SIM_FOLD_ROOT, "-P", DEMO_SCRIPT});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // A substring search, as the demo may print other steps around this one. The command line and
    // its five answers must still follow one another directly.
    EXPECT_NE(r.out.find("get batt_cycle main_batt_cycle aux_batt_cycle MainBattery_SN_OemInfo "
                         "AuxBattery_SN_OemInfo\nbatt_cycle: 170\nmain_batt_cycle: 152\n"
                         "aux_batt_cycle: 170\nMainBattery_SN_OemInfo: KVB2300A23C08417\n"
                         "AuxBattery_SN_OemInfo: KVB2200A23C08418\n"),
              std::string::npos)
        << r.out;
    // The fold's root is the demo's root with "-fold" added, so both lie under dir_ and go with
    // the scratch folder.
    EXPECT_TRUE(fs::exists(demo + "-fold/oeminfo/12")) << "the fold is a copy next to the phone";
}

}  // namespace
