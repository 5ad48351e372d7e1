// No charger path touches the heap. Every scene the fault sweep calls (each
// readable scene, each write scene with its valid values: scene_calls.h),
// each write scene with every hostile value, every read by scene number and
// the entry points of their own are counted call by call, on a copy of the
// simulated phone in each state of kStates: as staged, steered onto the roads
// a fresh phone does not take, and with every file gone. A new scene is
// counted as soon as it is in the scene list.
//
// The rows of kRoads hold the code and the pauses of a call in a state: they
// show that the count of zero comes from the road meant (a failed running
// test, the second battery, a pending calibration, a USB host, ...).
//
// This program answers property reads itself (support/unset_property.h): the
// state-of-health service counts as not running, and the host property
// stand-in, which allocates where the device's does not, is never reached.
#include <android/log.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "core/scene_table.h"
#include "read/kv_read.h"
#include "support/alloc_counter.h"
#include "support/device_root_fixture.h"
#include "support/discard_line.h"
#include "support/sleep_stub.h"
#include "tests/reliability/scene_calls.h"
#include "write/kv_write.h"

namespace {

namespace fs = std::filesystem;
using enum KvSceneId;

// ---------------------------------------------------------------- the calls

enum class Entry {
    kRead,            // KvCommGetPowerState(scene)
    kWrite,           // KvCommSetPowerState(scene, value)
    kReadById,        // KvGetPwrState(number)
    kBuckTestResult,  // KvGetBuckTestResult(number), without a buffer when value is "null"
    kHighVoltTest,    // KvDisableHighVoltChargeTest(number)
};

struct Call {
    Entry entry;
    std::string scene;  // a scene name, for a read or a write
    std::string value;  // a write's value
    int64_t number = 0;
    bool swept = false;  // one of the fault sweep's calls

    std::string Label() const {
        switch (entry) {
            case Entry::kRead:
                return "get " + scene;
            case Entry::kWrite:
                return "set " + scene + " \"" + value.substr(0, 40) +
                       (value.size() > 40 ? "...\" (" + std::to_string(value.size()) + " bytes)"
                                          : "\"");
            case Entry::kReadById:
                return "KvGetPwrState(" + std::to_string(number) + ")";
            case Entry::kBuckTestResult:
                return "KvGetBuckTestResult(" + std::to_string(number) +
                       (value == "null" ? ", null)" : ")");
            case Entry::kHighVoltTest:
                return "KvDisableHighVoltChargeTest(" + std::to_string(number) + ")";
        }
        return "?";
    }
};

Call Read(std::string scene, bool swept = false) {
    return {Entry::kRead, std::move(scene), "", 0, swept};
}
Call Write(std::string scene, std::string value, bool swept = false) {
    return {Entry::kWrite, std::move(scene), std::move(value), 0, swept};
}

// The roads of particular values that neither the valid nor the hostile
// values take: each selection of a charge mode, the writes that poll or
// refuse in a way of their own, a write of a scene that has no handler.
const std::vector<Call> kRoadCalls = {
    Write("hiz", "1"),
    Write("chrg_enable", "1"),  // while hiz holds the charger off
    Write("hiz", "0"),
    Write("hiz", "2"),
    Write("charge_mode_setting", "lvc"),
    Write("charge_mode_setting", "mainsc"),
    Write("charge_mode_setting", "auxhsc"),
    Write("charge_mode_setting", "hvc"),
    Write("charge_mode_setting", "allbuck"),
    Write("charge_mode_setting", "mainbuck"),
    Write("charge_mode_setting", "12"),
    Write("q4_discharge", "mainbuck"),
    Write("q4_discharge", "x"),
    Write("hvdc_mmi_test", "x"),
    Write("disable_high_volt_charge", "7"),
    Write("iin", "iin_min"),
    Write("iin", "1.5"),
    Write("iin_thermal", "wlcurrent_duo_sc:-1"),
    Write("iin_thermal", "ichg_ctrl_sc:1"),
    Write("iin_thermal", "BCURRENT:1"),
    Write("iin_thermal", "bcurrent:" + std::string(1015, '1')),
    Write("iin_thermal", "bcurrent"),
    Write("thermal_reason", "direct_charger:too hot"),
    Write("thermal_reason", "ichg_ctrl_lvc:x"),
    Write("thermal_reason", "bcurrent:" + std::string(1014, 'r')),
    Write("acr_rt_detect", "0"),  // eight polls
    Write("acr_rt_detect", "3"),
    Write("soc_control", "1 2"),
    Write("rt_standby_test", "2#5"),
    Write("board_changed", "0"),
    Write("board_changed", "abc"),
    Write("screen_state", "1"),
    Write("capacity", "5"),  // a scene without a write handler
    Write("no_such_scene", "1"),
    Read("no_such_scene"),
    {Entry::kBuckTestResult, "", "", KvIdNumber(kScResult)},
    {Entry::kBuckTestResult, "", "", KV_SCENE_COUNT},
    {Entry::kBuckTestResult, "", "null", 0},
    {Entry::kHighVoltTest, "", "", 1},
    {Entry::kHighVoltTest, "", "", 0},
};

// Every call of one round, in this order: the fault sweep's reads and
// writes, every write scene with every hostile value, every read by number
// (one past the table too), and the roads above.
std::vector<Call> RoundCalls() {
    std::vector<Call> calls;
    for (const std::string &scene : reliability::ReadableScenes())
        calls.push_back(Read(scene, /*swept=*/true));
    for (const reliability::WriteCall &w : reliability::kValidWrites)
        calls.push_back(Write(w.scene, w.value, /*swept=*/true));
    for (const std::string &scene : reliability::WriteScenes()) {
        for (const std::string &value : reliability::kHostileValues)
            calls.push_back(Write(scene, value));
    }
    for (int64_t id = 0; id <= KV_SCENE_COUNT; ++id)
        calls.push_back({Entry::kReadById, "", "", id});
    calls.insert(calls.end(), kRoadCalls.begin(), kRoadCalls.end());
    return calls;
}

// ---------------------------------------------------------------- the states

struct NodeText {
    const char *path;
    std::string text;
};

struct RecordBytes {
    int id;
    size_t offset;
    std::string bytes;
};

struct State {
    const char *label;
    std::vector<NodeText> nodes;       // written over the phone's
    std::vector<RecordBytes> records;  // written into the phone's OEM records
    std::vector<const char *> gone;    // removed
    std::vector<Call> opening;         // made before the round, while the state is as put
};

constexpr char kTestTimeNode[] = "/sys/class/kv_power/interface/rt_test_time";
constexpr char kTestResultNode[] = "/sys/class/kv_power/interface/rt_test_result";
constexpr char kFgTermNode[] = "/sys/class/kv_power/interface/fg_term";
constexpr char kBuckResultNode[] = "/sys/class/kv_power/charger/charge_data/buck_test_result";
constexpr char kUsbGadgetNode[] = "/sys/class/android_usb/android0/release_wakelock";
// Fields of the battery record, 12.
constexpr size_t kAuxBatterySn = 76;
constexpr size_t kFgAux2CaliState = 252;

const State kStates[] = {
    {"as staged", {}, {}, {}, {}},
    {"two batteries, an FCP charger, both transmitters running",
     {
         {"/sys/devices/platform/zunra_batt_info/batt_id", "KVB2300A23C08417\nKVB2200A23C08418\n"},
         {"/sys/class/power_supply/rt_battery/cycle_count", "132\n"},
         {"/sys/class/power_supply/rt_battery_aux/cycle_count", "120\n"},
         {"/sys/class/kv_power/charger/charge_data/fcp_support", "0\n"},
         {"/sys/class/kv_power/adapter/support_mode", "7\n"},
         {"/sys/class/kv_power/charger/wireless_tx/tx_iin_avg", "500\n"},
         {"/sys/class/kv_power/charger/wireless_aux_tx/tx_status", "3\n"},
         {"/sys/class/kv_power/charger/wireless_aux_tx/tx_iin_avg", "1100\n"},
     },
     {{12, kAuxBatterySn, std::string("KVB2200A23C08418\0", 17)}},
     {},
     {}},
    {"failed running tests",
     {
         {kTestTimeNode, "sc 60\nlvc 30\nxyz 2\nhvc 0\n"},
         {kTestResultNode, "lvc 0\nsc 15\nhsc 19\nmainsc -1\nhvc 33\n"},
         {kFgTermNode, "fg_x 1\nfg 3\n"},
         {kBuckResultNode, "allbuck 0\nmainbuck -2\nsc 4\n"},
     },
     {},
     {},
     {}},
    {"unparsable running tests",
     {{kTestTimeNode, "word\n"},
      {kTestResultNode, "word\n"},
      {kFgTermNode, "word\n"},
      {kBuckResultNode, "word\n"}},
     {},
     {},
     {}},
    {"a calibration pending, a USB host",
     {{kUsbGadgetNode, "USB_STATE_HOST"}},
     {{12, kFgAux2CaliState, std::string("\1\0\0\0", 4)}},
     {},
     {Write("adaptor_online", "0"), Write("fg_aux2_repair", "1")}},
    {"every file gone", {}, {}, {"/sys", "/proc", "/dev", "/data", "/oeminfo"}, {}},
};

// ---------------------------------------------------------------- the roads

constexpr int kAnyPauses = -1;

// Bytes a call leaves in a file of the root.
struct Left {
    const char *path;  // a device path, or an OEM record's file ("/oeminfo/12")
    size_t offset;
    std::string bytes;
};

struct Road {
    const char *state;
    const char *call;  // the Label() of the first such call in the state
    int code;
    int pauses;                // calls of sleep(), or kAnyPauses
    std::optional<Left> left;  // what it wrote
};

const Road kRoads[] = {
    {"as staged", "set acr_rt_detect \"0\"", 0, 8, {}},
    {"as staged", "set hiz \"1\"", 0, kAnyPauses, {}},
    {"as staged", "set soc_control \"1 40 60\"", 0, 0,
     Left{"/sys/class/kv_power/soc_control/control", 0, "hidl 1 40 60"}},
    {"as staged", "set no_such_scene \"1\"", 3, 0, {}},
    {"as staged", "set capacity \"5\"", 1, 0, {}},
    // Unset here, and so answered with the case code.
    {"as staged", "get soh_board_status", 1, 0, {}},
    {"two batteries, an FCP charger, both transmitters running", "get aux_batt_cycle", 0, 0, {}},
    {"failed running tests", "get sc_result", 0, 1, {}},
    {"failed running tests", "get hsc_result", 0, 1, {}},
    {"failed running tests", "get hvc_result", 0, 1, {}},
    {"failed running tests", "get lvc_result", 0, 0, {}},
    {"unparsable running tests", "get lvc_result", 1, 0, {}},
    {"unparsable running tests", "get charge_mode_types", 1, 0, {}},
    {"a calibration pending, a USB host", "set adaptor_online \"0\"", 0, kAnyPauses,
     Left{kUsbGadgetNode, 0, "hostoff"}},
    {"a calibration pending, a USB host", "set fg_aux2_repair \"1\"", 0, 0,
     Left{"/oeminfo/12", kFgAux2CaliState, std::string("\2\0\0\0", 4)}},
    {"every file gone", "get capacity", 1, 0, {}},
    {"every file gone", "get charger_type", 0, 0, {}},
    {"every file gone", "set board_changed \"1\"", -1, 0, {}},
};

// ---------------------------------------------------------------- the test

struct Counted {
    int code = 0;
    size_t allocations = 0;
    size_t pauses = 0;
};

class AllocationTest : public charger_test::DeviceRootTest {
  protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        // The sleep stand-in records into a vector: give it room beforehand,
        // so that no recorded pause grows it while a call is counted.
        for (int i = 0; i < 64; ++i) sleep(0);
        __android_log_set_logger(charger_test::DiscardLine);  // the capture itself allocates
    }

    // A fresh copy of the phone in the state.
    void Put(const State &state) {
        for (const fs::directory_entry &entry : fs::directory_iterator(Root()))
            fs::remove_all(entry.path());
        CopyPhone();
        for (const NodeText &n : state.nodes) WriteNode(n.path, n.text);
        for (const RecordBytes &r : state.records) {
            std::optional<std::string> record = ReadOemRecord(r.id);
            ASSERT_TRUE(record.has_value()) << "record " << r.id;
            ASSERT_LE(r.offset + r.bytes.size(), record->size());
            record->replace(r.offset, r.bytes.size(), r.bytes);
            WriteOemRecord(r.id, record->data(), record->size());
        }
        for (const char *path : state.gone) MakeMissing(path);
        hizFlag.store(0);  // the charger as a fresh phone's
    }

    Counted Run(const Call &c) {
        memset(buf_.get(), 0, CHARGER_RESULT_BUFFER_SIZE);
        charger_test::ResetSleepCalls();
        Counted out;
        {
            charger_test::AllocScope scope;
            switch (c.entry) {
                case Entry::kRead:
                    out.code = KvCommGetPowerState(c.scene.c_str(), buf_.get());
                    break;
                case Entry::kWrite:
                    out.code = KvCommSetPowerState(c.scene.c_str(), c.value.c_str());
                    break;
                case Entry::kReadById:
                    out.code = KvGetPwrState(static_cast<uint32_t>(c.number), buf_.get());
                    break;
                case Entry::kBuckTestResult:
                    out.code = KvGetBuckTestResult(static_cast<int32_t>(c.number),
                                                   c.value == "null" ? nullptr : buf_.get());
                    break;
                case Entry::kHighVoltTest:
                    out.code = KvDisableHighVoltChargeTest(static_cast<int>(c.number));
                    break;
            }
            out.allocations = scope.Count();
        }
        out.pauses = charger_test::SleepCalls().size();
        return out;
    }

    std::unique_ptr<char[]> buf_{new char[CHARGER_RESULT_BUFFER_SIZE]()};
};

TEST_F(AllocationTest, NoCallOfAnySceneAllocatesInAnyState) {
    if (!charger_test::AllocCountingAvailable()) GTEST_SKIP() << "allocator owned by a sanitizer";
    const std::vector<Call> round = RoundCalls();
    std::vector<std::string> failures;
    std::vector<bool> roadSeen(std::size(kRoads), false);
    size_t counted = 0;
    for (const State &state : kStates) {
        ASSERT_NO_FATAL_FAILURE(Put(state));
        std::vector<const Call *> calls;
        for (const Call &c : state.opening) calls.push_back(&c);
        for (const Call &c : round) calls.push_back(&c);
        std::vector<bool> roadTaken(std::size(kRoads), false);  // in this state
        for (const Call *c : calls) {
            const Counted run = Run(*c);
            ++counted;
            const std::string label = c->Label();
            const std::string where = std::string(state.label) + ", " + label;
            if (run.allocations != 0)
                failures.push_back(where + ": " + std::to_string(run.allocations) + " allocations");
            const Road *road = nullptr;
            for (size_t i = 0; i < std::size(kRoads); ++i) {
                if (roadTaken[i] || state.label != std::string(kRoads[i].state) ||
                    label != kRoads[i].call)
                    continue;
                roadTaken[i] = roadSeen[i] = true;
                road = &kRoads[i];
            }
            if (road != nullptr) {
                if (run.code != road->code ||
                    (road->pauses != kAnyPauses && run.pauses != static_cast<size_t>(road->pauses)))
                    failures.push_back(where + ": code " + std::to_string(run.code) + " and " +
                                       std::to_string(run.pauses) + " pauses, the road gives " +
                                       std::to_string(road->code) + " and " +
                                       std::to_string(road->pauses));
                if (road->left) {
                    const Left &left = *road->left;
                    const std::string text = ReadNode(left.path).value_or("");
                    if (text.size() < left.offset + left.bytes.size() ||
                        text.compare(left.offset, left.bytes.size(), left.bytes) != 0)
                        failures.push_back(where + ": " + left.path + " holds \"" + text + "\"");
                }
            } else if (&state == &kStates[0] && c->swept) {
                // On the phone as staged, the sweep's calls answer as on a fresh copy.
                const int clean = reliability::CleanCode(c->scene, c->entry == Entry::kWrite,
                                                         /*serviceRunning=*/false);
                if (run.code != clean)
                    failures.push_back(where + ": code " + std::to_string(run.code) +
                                       ", on a fresh phone " + std::to_string(clean));
            }
        }
    }
    for (size_t i = 0; i < std::size(kRoads); ++i) {
        if (!roadSeen[i])
            failures.push_back(std::string(kRoads[i].state) + ", " + kRoads[i].call +
                               ": no such call in that state");
    }
    std::printf("allocation check: %zu calls in %zu states\n", counted, std::size(kStates));
    EXPECT_EQ(failures, std::vector<std::string>());
}

}  // namespace
