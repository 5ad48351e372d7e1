// The read cases: node per scene, failure paths, refresh, long text,
// fallback, trace lines, the board-state property and the removed flag.
#include <android/log.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "core/scene_table.h"
#include "read/kv_read.h"
#include "support/alloc_counter.h"
#include "support/device_root_fixture.h"
#include "support/discard_line.h"
#include "support/log_lines.h"

namespace {

using charger_test::text::E;
using charger_test::text::I;
using charger_test::text::Logged;

// Nodes used by more than one test, or by scenes outside the table. Each test puts nodes into a
// known state, resets the buffer and the log, reads by scene number through KvGetPwrState or by
// name through KvCommGetPowerState, and compares code, buffer and log. The entry by name adds one
// line before and one after those of the read itself, which is why expected lines differ between
// the two. Node states stay until changed, so the table tests remove each node when they are done
// with it.
constexpr char kRefresh[] = "/sys/class/kv_power/charger/charge_data/update_volt_now";
constexpr char kWlcResult[] = "/sys/devices/platform/zunra_ptst/wlc_mmi/result";
constexpr char kWirelessSucc[] = "/sys/class/kv_power/charger/wireless_charger/wireless_succ";
constexpr char kBattRemoved[] = "/sys/devices/platform/zunra_batt_soh/bsoh_battery_removed";

// The closing line a scene logs after its read: none, the text, or the text and the reader's code.
// The last two differ only by a blank after the comma.
enum Trace { kNoTrace, kText, kRet, kBlankRet };

struct NodeScene {
    const char *scene;
    int id;
    const char *node;
    // The name the reader puts into its error lines. Rows with three values keep this default and
    // have no trace, and a row that needs a trace must spell the reader out first, since the
    // values go by position.
    const char *reader = "KvPwrRead";
    Trace trace = kNoTrace;
};

// Two scenes, 17 and 20, read the same timeout node, so a node can't be taken as belonging to one
// row. Numbers and paths must match the scene code, because the tests call by number and expect
// the path in the error lines.
const NodeScene kNodeScenes[] = {
    {"iin", 2, "/sys/class/kv_power/charger/charge_data/iin_rt_current"},
    {"ibat", 4, "/sys/class/power_supply/battery/current_now"},
    {"ibus", 5, "/sys/class/kv_power/charger/charge_data/ibus"},
    {"vbat", 6, "/sys/class/power_supply/battery/voltage_now"},
    {"vsys", 7, "/sys/class/kv_power/charger/charge_data/voltage_sys"},
    {"capacity", 8, "/sys/class/power_supply/battery/capacity"},
    {"batt_temp", 9, "/sys/class/power_supply/battery/temp"},
    {"usb_online", 10, "/sys/class/power_supply/usb/online"},
    {"r_scp_full", 14, "/sys/class/kv_power/charger/direct_charger/full_path_resistance"},
    {"scp_succ", 15, "/sys/devices/platform/zunra_ptst/dc_mmi/lvc_result"},
    {"sc_succ", 16, "/sys/devices/platform/zunra_ptst/dc_mmi/sc_result"},
    {"hvdc_mmi_timeout", 17, "/sys/devices/platform/zunra_ptst/dc_mmi/timeout"},
    {"hsc_succ", 19, "/sys/devices/platform/zunra_ptst/dc_mmi/hsc_result"},
    {"hsc_mmi_timeout", 20, "/sys/devices/platform/zunra_ptst/dc_mmi/timeout"},
    {"wlc_mmi_timeout", 25, "/sys/devices/platform/zunra_ptst/wlc_mmi/timeout"},
    {"interface_type", 27, "/sys/class/kv_pogopin/pogopin/pogopin_data/interface_type"},
    {"acr_rt_support", 29, "/sys/class/kv_power/charger/acr/acr_rt_support"},
    {"cc_orientation", 31, "/sys/class/kv_typec/typec/cc_orientation"},
    {"batt_cur_fcc", 48, "/sys/class/power_supply/battery/charge_full"},
    {"batt_rated_fcc", 49, "/sys/class/power_supply/battery/charge_full_design"},
    {"batt_qmax", 50, "/sys/class/power_supply/battery/bat_qmax"},
    {"batt_brand", 54, "/sys/class/kv_power/interface/brand"},
    {"batt_rated_vol", 55, "/sys/class/power_supply/battery/voltage_max"},
    {"charge_status", 57, "/sys/class/power_supply/battery/status"},
    {"charge_done_status", 67, "/sys/class/kv_power/charger/charge_data/charge_done_status"},
    {"running_test_status", 69, "/sys/class/kv_power/charger/charge_data/running_test_status"},
    {"ndc_vstep", 72, "/sys/devices/platform/zunra_batt_soh/basp/basp_ndc_vstep"},
    {"basp_fcc_records", 74, "/sys/devices/platform/zunra_batt_soh/basp/basp_fcc_records"},
    {"eeprom", 78, "/sys/class/kv_power/interface/eeprom_rt"},
    {"max_power", 83, "/sys/class/kv_power/power_ui/max_power"},
    {"buck_ready", 84, "/sys/class/kv_power/charger/charge_data/buck_ready"},
    {"q4_test_para", 85, "/sys/class/kv_power/charger/charge_data/q4_test_para"},
    {"micro_short_circuit", 86, "/proc/battery_leakage/micro_short_circuit", "KvPwrReadLongStr"},
    {"OCV_SOC_linearity", 88, "/proc/battery_leakage/linearity"},
    {"Battery_SN", 90, "/sys/devices/platform/zunra_batt_info/batt_id"},
    {"q4_discharge_test_para", 93, "/sys/class/kv_power/charger/charge_data/q4_dischg_test_para",
     "KvPwrRead", kText},
    {"charge_big_data", 99, "/sys/class/kv_power/adsp_log/bigdata", "KvPwrRead", kText},
    {"aux_buck_ready", 101, "/sys/class/kv_power/charger/charge_data/aux_buck_ready"},
    {"aux_buck_test_para", 102, "/sys/class/kv_power/charger/charge_data/aux_buck_test_para",
     "KvPwrRead", kText},
    {"batt_type", 103, "/sys/class/kv_power/interface/batt_type", "KvPwrRead", kRet},
    {"buck_mode_type", 106, "/sys/class/kv_power/charger/charge_data/buck_mode_types", "KvPwrRead",
     kBlankRet},
    {"wireless_common_coil_nfc", 110,
     "/sys/class/kv_power/charger/wireless_charger/common_coil_nfc", "KvPwrRead", kText},
    {"basp_data_collect_info", 117, "/proc/battery_basp_data/basp_data_collect_info",
     "KvPwrReadLongStr"},
};

// Current (4) and voltage (6) of the battery: these two write "1" to the refresh node before they
// read.
bool Refreshes(const NodeScene &s) { return s.id == 4 || s.id == 6; }

class ReadCaseTest : public charger_test::DeviceRootTest {
  protected:
    // The buffer before each read: zeros, with a pattern from byte 5 on that
    // a failed read must keep.
    void Reset() {
        // "null" and its terminator fill bytes 0 to 4, so the pattern starts right behind them, in
        // bytes 5 to 20. A failed read that wrote more than those five bytes would damage it.
        memset(buf_, 0, sizeof(buf_));
        memset(buf_ + 5, 'x', 16);
        Logs().Clear();
    }
    // Stops at the first zero. A text of five or more characters runs into the pattern unless the
    // read ends it, so tests that expect such text from a node clear the pattern first.
    std::string Text() const { return std::string(buf_); }
    std::string Tail() const { return std::string(buf_ + 5, 16); }

    // The lines a read of s logs after its own node's line (if any).
    static std::vector<std::string> Closing(const NodeScene &s, const std::string &text, int code) {
        std::vector<std::string> lines;
        // The text goes in as read, newline included. After a failed read it is empty, so scene
        // 103 with a failed read is expected as "KvGetPwrState para testScene 103 ,ret = 2".
        const std::string head =
            "KvGetPwrState para testScene " + std::to_string(s.id) + " " + text;
        if (s.trace == kText) lines.push_back(E(head + "\n"));
        if (s.trace == kRet) lines.push_back(E(head + ",ret = " + std::to_string(code) + "\n"));
        if (s.trace == kBlankRet)
            lines.push_back(E(head + ", ret = " + std::to_string(code) + "\n"));
        return lines;
    }

    // The first makes the open fail, the second lets a node open but fails its read, and the third
    // fails the write. The code under test logs each of them differently.
    enum Breakage { kMissing, kUnreadable, kUnwritable };
    void Break(std::string_view node, Breakage how) {
        if (how == kMissing) MakeMissing(node);
        if (how == kUnreadable) MakeUnreadable(node);
        if (how == kUnwritable) MakeUnwritable(node);
    }

    char buf_[CHARGER_RESULT_BUFFER_SIZE] = {};
};

TEST_F(ReadCaseTest, EachSceneReadsItsNode) {
    for (const NodeScene &s : kNodeScenes) {
        SCOPED_TRACE(s.scene);
        // Emptied for each scene, so the "1" found later must come from this read. The node also
        // has to exist, or scenes 4 and 6 would log a failed write.
        WriteNode(kRefresh, "");
        // Each scene's node holds the scene's own name, so the answer shows that the right node
        // was read.
        const std::string content = std::string(s.scene) + "\n";
        WriteNode(s.node, content);
        Reset();
        // The names are mostly longer than five bytes, and the pattern would show up behind them
        // if the read added no terminator.
        memset(buf_ + 5, 0, 16);
        EXPECT_EQ(KvGetPwrState(s.id, buf_), 0);
        EXPECT_EQ(Text(), content);
        EXPECT_EQ(Logged(Logs()), Closing(s, content, 0));
        if (Refreshes(s)) {
            EXPECT_EQ(ReadNode(kRefresh), "1");
        }
        // Removed so that a later scene that opened this node by mistake would fail instead of
        // finding text.
        MakeMissing(s.node);
    }
}

TEST_F(ReadCaseTest, FailedReadsLeaveNull) {
    for (const NodeScene &s : kNodeScenes) {
        SCOPED_TRACE(s.scene);
        WriteNode(kRefresh, "");
        struct {
            Breakage how;
            // The reader's own code, 1 for a failed open and 2 for a failed read. It shows only in
            // the trace lines, since KvGetPwrState turns both into 1.
            int code;
            const char *line;
        } failures[] = {{kMissing, 1, " open: "}, {kUnreadable, 2, " read: "}};
        for (const auto &f : failures) {
            Break(s.node, f.how);
            // After Break, so that the log holds nothing from the setup and the buffer is fresh
            // for each kind of failure.
            Reset();
            EXPECT_EQ(KvGetPwrState(s.id, buf_), 1);
            // The length of 5 takes in the terminator, so a "null" without its closing zero would
            // not pass.
            EXPECT_EQ(std::string(buf_, 5), std::string("null", 5));
            EXPECT_EQ(Tail(), std::string(16, 'x'));
            // A trace line shows what the buffer held before "null" replaced it.
            std::vector<std::string> lines = {
                E(s.reader + std::string(f.line) + s.node + " err\n")};
            for (const std::string &l : Closing(s, "", f.code)) lines.push_back(l);
            EXPECT_EQ(Logged(Logs()), lines);
        }
        MakeMissing(s.node);
    }
}

// The refresh is a best effort: whether its node is missing or can't be written, the current is
// still read and returned with code 0. The failed write leaves one line and nothing else.
TEST_F(ReadCaseTest, RefreshFailureDoesNotStopTheRead) {
    const char *current = "/sys/class/power_supply/battery/current_now";
    WriteNode(current, "-250\n");
    struct {
        Breakage how;
        std::string line;
    } failures[] = {
        {kMissing, std::string("KvPwrWrite open: ") + kRefresh + " err; 2\n"},
        {kUnwritable, std::string("KvPwrWrite write: ") + kRefresh + " err; 2\n"},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.line);
        Break(kRefresh, f.how);
        Reset();
        memset(buf_ + 5, 0, 16);
        EXPECT_EQ(KvGetPwrState(4, buf_), 0);
        EXPECT_EQ(Text(), "-250\n");
        EXPECT_EQ(Logged(Logs()), std::vector<std::string>{E(f.line)});
    }
}

TEST_F(ReadCaseTest, EntryPointClosingLineOnFailure) {
    // The first line names the scene as the caller did, the last one by its number, 8. The last
    // line already shows "null", so it is logged after the failure text has been put into the
    // buffer.
    const char *capacity = "/sys/class/power_supply/battery/capacity";
    MakeMissing(capacity);
    Reset();
    EXPECT_EQ(KvCommGetPowerState("capacity", buf_), 1);
    EXPECT_EQ(Logged(Logs()),
              (std::vector<std::string>{E("[KvCommGetPowerState] testScene: capacity\n"),
                                        E(std::string("KvPwrRead open: ") + capacity + " err\n"),
                                        E("[KvCommGetPowerState] testScene: 8, result: null\n")}));
}

TEST_F(ReadCaseTest, LongTextsReadAFullBuffer) {
    // 1200 bytes, more than a result holds. With a result size of 1024, the answer is the 1000 a's
    // and the first 24 b's, so the cut shows in the text.
    const std::string big = std::string(1000, 'a') + std::string(200, 'b');
    for (const char *scene : {"micro_short_circuit", "basp_data_collect_info_clear"}) {
        SCOPED_TRACE(scene);
        // rfind with position 0 tests for a prefix. The second scene, whose name ends in _clear,
        // reads the basp_data_collect_info node.
        const char *node = std::string(scene).rfind("micro", 0) == 0
                               ? "/proc/battery_leakage/micro_short_circuit"
                               : "/proc/battery_basp_data/basp_data_collect_info";
        WriteNode(node, big);
        Reset();
        // A full read leaves no room for a terminator within the result size. The byte behind it
        // has to be zero, or the string built from the buffer below would run on.
        buf_[CHARGER_RESULT_SIZE] = '\0';
        EXPECT_EQ(KvCommGetPowerState(scene, buf_), 0);
        EXPECT_EQ(std::string(buf_), big.substr(0, CHARGER_RESULT_SIZE));
    }
}

struct Fallback {
    const char *name;
    const char *wlc;  // content; null: missing; "" + unreadable flag
    bool wlcUnreadable;
    const char *charger;  // content; null: missing
    int code;
    const char *text;
    std::vector<std::string> lines;
};

// The second node is tried only when the first can't be opened. A first node that opens but fails
// its read ends in "null", even though the second holds "2\n".
TEST_F(ReadCaseTest, WirelessSuccFallsBackOnlyWhenTheDeviceIsAbsent) {
    const std::string wlcOpen = std::string("KvPwrRead open: ") + kWlcResult + " err\n";
    const Fallback cases[] = {
        {"test device answers", "1\n", false, "2\n", 0, "1\n", {}},
        {"no test device", nullptr, false, "2\n", 0, "2\n", {E(wlcOpen)}},
        {"test device read fails",
         nullptr,
         true,
         "2\n",
         1,
         "null",
         {E(std::string("KvPwrRead read: ") + kWlcResult + " err\n")}},
        {"neither",
         nullptr,
         false,
         nullptr,
         1,
         "null",
         {E(wlcOpen), E(std::string("KvPwrRead open: ") + kWirelessSucc + " err\n")}},
    };
    for (const Fallback &c : cases) {
        SCOPED_TRACE(c.name);
        // Both nodes go first, because the states set by the case before would otherwise carry
        // over.
        MakeMissing(kWlcResult);
        MakeMissing(kWirelessSucc);
        if (c.wlc) WriteNode(kWlcResult, c.wlc);
        if (c.wlcUnreadable) MakeUnreadable(kWlcResult);
        if (c.charger) WriteNode(kWirelessSucc, c.charger);
        Reset();
        memset(buf_ + 5, 0, 16);
        EXPECT_EQ(KvCommGetPowerState("wireless_succ", buf_), c.code);
        EXPECT_EQ(Text(), c.text);
        std::vector<std::string> lines = Logged(Logs());
        // An assertion that stops the test, since the iterators below would be invalid with fewer
        // than two lines. The two extra lines are the opening and closing ones of the entry by
        // name, which are left out of the comparison.
        ASSERT_EQ(lines.size(), c.lines.size() + 2);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), c.lines);
    }
}

TEST_F(ReadCaseTest, BoardStatusProperty) {
    const std::string ok = "KvGetSohBoardStatus get vendor.soh_board_status ok ";
    const std::string error = "KvGetSohBoardStatus get vendor.soh_board_status error ";
    SetProperty("vendor.soh_board_status", "changed");
    Reset();
    EXPECT_EQ(KvGetPwrState(98, buf_), 0);
    // Seven characters reach into the pattern, so this passes only if the read wrote its own
    // terminator.
    EXPECT_EQ(Text(), "changed");
    EXPECT_EQ(Logged(Logs()), std::vector<std::string>{I(ok + "changed\n")});

    // An empty property and one that was never set give the same result: code 1, "null" and a line
    // with nothing after "error".
    for (bool set : {true, false}) {
        SCOPED_TRACE(set ? "empty" : "unset");
        ClearProperties();
        if (set) SetProperty("vendor.soh_board_status", "");
        Reset();
        EXPECT_EQ(KvGetPwrState(98, buf_), 1);
        EXPECT_EQ(std::string(buf_, 5), std::string("null", 5));
        EXPECT_EQ(Logged(Logs()), std::vector<std::string>{I(error + "\n")});
    }
}

TEST_F(ReadCaseTest, BattRemovedIsTheDecimalValueOfTheNode) {
    // Leading blanks are skipped, text after the number is ignored, and an empty node gives 0. A
    // value too large for an int is held at 2147483647; simply cutting 99999999999 down to 32 bits
    // would give 1215752191.
    const std::pair<const char *, const char *> values[] = {
        {"1\n", "1"}, {"0\n", "0"}, {"  -3 x", "-3"}, {"", "0"}, {"99999999999\n", "2147483647"}};
    for (const auto &[node, text] : values) {
        SCOPED_TRACE(node);
        WriteNode(kBattRemoved, node);
        Reset();
        EXPECT_EQ(KvCommGetPowerState("batt_removed", buf_), 0);
        // The ten digits of the largest value cover part of the pattern, so the terminator after
        // them must come from the read.
        EXPECT_EQ(Text(), text);
    }
    const std::string readFail =
        std::string("read ") + kBattRemoved + " fail in KvGetBattRemoved\n";
    struct {
        Breakage how;
        const char *line;
    } failures[] = {{kMissing, " open: "}, {kUnreadable, " read: "}};
    for (const auto &f : failures) {
        SCOPED_TRACE(f.line);
        Break(kBattRemoved, f.how);
        Reset();
        // Read by number, so the log holds just the reader's error and this scene's own line,
        // without the two lines of the entry by name.
        EXPECT_EQ(KvGetPwrState(56, buf_), 1);
        EXPECT_EQ(std::string(buf_, 5), std::string("null", 5));
        EXPECT_EQ(Tail(), std::string(16, 'x'));
        EXPECT_EQ(
            Logged(Logs()),
            (std::vector<std::string>{
                E(std::string("KvPwrRead") + f.line + kBattRemoved + " err\n"), E(readFail)}));
    }
}

TEST_F(ReadCaseTest, IdsWithoutACaseLeaveTheBuffer) {
    // Gaps in the numbering, the first number past the end, and two far beyond it. All of them
    // return 0, so the code alone doesn't tell a caller that nothing was read; the untouched
    // buffer and the log line do.
    std::vector<uint32_t> ids = {
        0,    1,         3,   18,  21,  22,  23,  24,  30,  33,  44,
        45,   46,        47,  61,  62,  63,  64,  65,  66,  68,  70,
        71,   73,        75,  79,  80,  81,  87,  89,  94,  95,  96,
        100,  104,       105, 111, 112, 113, 114, 115, 116, 118, KV_SCENE_COUNT,
        1000, UINT32_MAX};
    for (uint32_t id : ids) {
        SCOPED_TRACE(id);
        Reset();
        // Four bytes without a terminator; byte 4 is still zero from Reset and ends the text.
        memcpy(buf_, "keep", 4);
        EXPECT_EQ(KvGetPwrState(id, buf_), 0);
        EXPECT_EQ(Text(), "keep");
        EXPECT_EQ(Tail(), std::string(16, 'x'));
        // The number is logged as signed, so UINT32_MAX appears as -1.
        EXPECT_EQ(Logged(Logs()),
                  std::vector<std::string>{E("KvGetPwrState para testScene " +
                                             std::to_string(static_cast<int32_t>(id)) + " err\n")});
    }
}

TEST_F(ReadCaseTest, NoHeapOnTheReadPath) {
    if (!charger_test::AllocCountingAvailable()) GTEST_SKIP() << "allocator owned by a sanitizer";
    // All setup that allocates, the list of scenes included, is done before counting starts, so
    // the scopes below see only the reads.
    for (const NodeScene &s : kNodeScenes) WriteNode(s.node, "1\n");
    WriteNode(kRefresh, "");
    WriteNode(kWirelessSucc, "1\n");
    WriteNode(kBattRemoved, "1\n");
    // Every route that reads nodes, both when they answer and when they are gone.
    std::vector<const char *> scenes = {"wireless_succ", "batt_removed", "smart_charging",
                                        "chrg_enable"};
    for (const NodeScene &s : kNodeScenes) scenes.push_back(s.scene);
    __android_log_set_logger(charger_test::DiscardLine);  // the capture itself allocates
    // Declared outside the scopes so that the checks, which may allocate themselves, run after
    // counting has ended.
    size_t present = 0;
    size_t absent = 0;
    {
        charger_test::AllocScope scope;
        for (const char *scene : scenes) KvCommGetPowerState(scene, buf_);
        present = scope.Count();
    }
    // The missing nodes take the error paths, which build log messages and must do so without the
    // heap as well. /proc is removed too, because some scenes read their nodes there.
    MakeMissing("/sys");
    MakeMissing("/proc");
    {
        charger_test::AllocScope scope;
        for (const char *scene : scenes) KvCommGetPowerState(scene, buf_);
        absent = scope.Count();
    }
    EXPECT_EQ(present, 0u);
    EXPECT_EQ(absent, 0u);
}

}  // namespace
