// The write routes: which node each write scene opens, in which mode, with
// which bytes and result; failures and their messages; refused values; and
// the scenes without a handler.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "core/scene_table.h"
#include "support/device_root_fixture.h"
#include "support/log_lines.h"
#include "support/open_recorder.h"
#include "tests/write/write_nodes.h"
#include "write/kv_write.h"

namespace {

using charger_test::text::E;
using charger_test::text::I;
using charger_test::text::Logged;
using namespace write_test;

constexpr char kUntouched[] = "";  // nodes do not truncate: any write would show

// Gives -1 for an unknown name. Callers that use the result as an index must pass a name from the
// scene table.
int SceneId(const std::string &scene) {
    const KvSceneRecord *r = kv::SceneByName(scene);
    return r != nullptr ? r->id : -1;
}

// Null for an id without a record. The test that collects names into strings relies on each id it
// passes having one.
const char *SceneName(int32_t id) {
    const KvSceneRecord *r = kv::SceneById(id);
    return r != nullptr ? r->name : nullptr;
}

// True for anything but the text family, scenes without a handler included. The name must exist,
// since its id indexes the route table directly.
bool IsIntegerScene(const std::string &scene) {
    return kKvSceneRoutes[SceneId(scene)].write != KvWriteFamily::kText;
}

// The line logged once an integer-valued scene has its converted number. Text scenes do not
// produce it, so callers add it only after asking IsIntegerScene().
std::string Entry(int id, int32_t value, int flag = 0) {
    return E("[KvSetPwrState] testScene: " + std::to_string(id) +
             ", value: " + std::to_string(value) + ", hizFlag: " + std::to_string(flag) + "\n");
}

// The primitives' own failure lines.
std::string StrOpen(const std::string &p, int mode) {
    return E("KvPwrWriteStr open: " + p + " err; " + std::to_string(mode) + "\n");
}
// mode is the access mode as a number: 2 for O_RDWR and 1 for O_WRONLY, so /dev/dsm expects 1 and
// the other text nodes 2.
std::string StrWrite(const std::string &p, int mode) {
    return E("KvPwrWriteStr write: " + p + " err; " + std::to_string(mode) + "\n");
}
// The integer primitive's lines always end in 2, so these helpers take no mode.
std::string IntOpen(const std::string &p) { return E("KvPwrWrite open: " + p + " err; 2\n"); }
std::string IntWrite(const std::string &p) { return E("KvPwrWrite write: " + p + " err; 2\n"); }
// No mode appears in the buffer primitive's lines, so the same text serves fg_index, opened
// O_RDWR, and rtb_success, opened O_WRONLY.
std::string BufOpen(const std::string &p) { return E("KvPwrWriteBuffer open " + p + " error\n"); }
std::string BufWrite(const std::string &p) { return E("KvPwrWriteBuffer write " + p + " error\n"); }

class WriteRoutesTest : public charger_test::DeviceRootTest {
  protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        // Drops opens recorded before the test body starts.
        write_test::ClearOpenCalls();
    }

    // Writes through the entry point and returns what follows its own line.
    int Set(const std::string &scene, const std::string &value, std::vector<std::string> *lines) {
        // Logs and opens are cleared right before the call, so nodes may be prepared first without
        // their traffic being counted. After return, OpenCalls() describes this call alone.
        Logs().Clear();
        write_test::ClearOpenCalls();
        int code = KvCommSetPowerState(scene.c_str(), value.c_str());
        std::vector<std::string> all = Logged(Logs());
        const std::string head =
            I("[KvCommSetPowerState] testScene: " + scene + ", value: " + value + "\n");
        // A fatal assertion cannot be used in a function that returns a value, so the check is
        // followed by a guard that keeps front() off an empty list.
        EXPECT_FALSE(all.empty());
        if (!all.empty()) {
            EXPECT_EQ(all.front(), head);
            // The first line is the same for all scenes; removing it lets callers compare just
            // what their route logged.
            all.erase(all.begin());
        }
        *lines = all;
        return code;
    }
};

struct Written {
    const char *node;
    std::string bytes;
};

// converted is left at 0 for text scenes, where it is not read.
struct RouteCase {
    const char *scene;
    std::string value;
    int accessMode;
    std::vector<Written> writes;  // in the order they are made
    int32_t converted = 0;        // integer-valued scenes: the value KvSetPwrState gets
};

TEST_F(WriteRoutesTest, EachRouteWritesItsNodes) {
    // The longest limit accepted: "shell " and 25 characters make 31 bytes.
    // RefusedValuesOpenNoNode shows 26 characters being refused.
    const std::string limit25(25, 'L');
    // Text scenes pass their bytes on unchanged, the newline of "1\n" included, or behind a fixed
    // prefix. Integer scenes write the converted number, so "hvc" reaches the iin node as "8". For
    // ldo the second node takes the opposite state: 0 gives "hidl all 1" there, and 7 gives "hidl
    // all 0".
    const RouteCase cases[] = {
        {"wlc_mmi_start", "1", O_RDWR, {{kWlcStart, "1"}}},
        {"basp_coul_vdec", "20 mV", O_RDWR, {{kCoulVdec, "20 mV"}}},
        {"phone_state", "1", O_RDWR, {{kPhoneState, "1"}}},
        {"charge_turbo_enable", "0", O_RDWR, {{kTurbo, "0"}}},
        {"thermal_disable", "1\n", O_RDWR, {{kThermalDisable, "1\n"}}},
        {"screen_state", "off", O_RDWR, {{kScreen, "off"}}},
        {"otg_disable", "1", O_RDWR, {{kOtg, "1"}}},
        {"cv_decrease_para", "-5,100", O_RDWR, {{kCvDecrease, "-5,100"}}},
        {"vterm_dec", "30", O_RDWR, {{kVterm, "hidl 30"}}},
        {"ichg_ratio", "80", O_RDWR, {{kIchgRatio, "hidl 80"}}},
        {"ichg_limit", "1500", O_RDWR, {{kIchgLimit, "shell 1500"}}},
        {"ichg_limit", limit25, O_RDWR, {{kIchgLimit, "shell " + limit25}}},
        {"dsm_dmd_report", "10100 dmd\n", O_WRONLY, {{kDsm, "10100 dmd\n"}}},
        {"fg_index", "3", O_RDWR, {{kFgIndex, "hidl fg 3"}}},
        {"fg_index", "12", O_RDWR, {{kFgIndex, "hidl fg 12"}}},
        {"iin", "1500", O_RDWR, {{kIin, "1500"}}, 1500},
        {"iin", "hvc", O_RDWR, {{kIin, "8"}}, 8},
        {"coul_cali", "1", O_RDWR, {{kCoulCali, "1"}}, 1},
        {"wireless_tx_test", "1", O_RDWR, {{kTx, "1"}}, 1},
        {"wireless_aux_tx_test", "0", O_RDWR, {{kAuxTx, "0"}}, 0},
        {"rtb_success", "1", O_WRONLY, {{kRtb, "hidl pd 1"}}, 1},
        {"eeprom", "1", O_RDWR, {{kEeprom, "hidl all 1"}}, 1},
        {"micro_short_circuit_clear", "1", O_RDWR, {{kMscClear, "1"}}, 1},
        {"fg_type", "2", O_RDWR, {{kFgType, "2"}}, 2},
        {"batt_emergency_mode", "1", O_WRONLY, {{kEmergency, "default all 1"}}, 1},
        {"basp_data_collect_info_clear", "1", O_RDWR, {{kBaspClear, "1"}}, 1},
        {"ldo", "0", O_RDWR, {{kLdoCharger, "hidl all 0"}, {kLdoHiz, "hidl all 1"}}, 0},
        {"ldo", "7", O_RDWR, {{kLdoCharger, "hidl all 7"}, {kLdoHiz, "hidl all 0"}}, 7},
    };
    for (const RouteCase &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " \"" + c.value + "\"");
        // The nodes must exist and be empty, so that the text read back is just what this route
        // wrote.
        for (const Written &w : c.writes) WriteNode(w.node, "");
        std::vector<std::string> lines;
        EXPECT_EQ(Set(c.scene, c.value, &lines), 0);
        std::vector<std::string> expected;
        if (IsIntegerScene(c.scene)) expected.push_back(Entry(SceneId(c.scene), c.converted));
        EXPECT_EQ(lines, expected);
        std::vector<write_test::OpenCall> opens = write_test::OpenCalls();
        // Must stop on a mismatch, because the loop below indexes opens by the position of each
        // expected write. An extra open fails here too.
        ASSERT_EQ(opens.size(), c.writes.size());
        for (size_t i = 0; i < c.writes.size(); ++i) {
            // Compared by position, which fixes the order of the writes for scenes with two nodes.
            EXPECT_EQ(opens[i].path, HostPath(c.writes[i].node));
            EXPECT_EQ(opens[i].accessMode, c.accessMode) << c.writes[i].node;
            EXPECT_EQ(ReadNode(c.writes[i].node), c.writes[i].bytes);
        }
    }
}

// The two ways a write can fail, at the open or at the write itself. Some scenes tell them apart
// in their result: screen_state gives 1 for missing and 3 for unwritable, while otg_disable gives
// 1 for both.
enum Fault { kMissing, kUnwritable };

struct FailureCase {
    const char *scene;
    const char *value;  // digits, so the converted value is the value itself
    const char *node;
    Fault fault;
    int code;
    // Order matters: the primitive's own line comes first, then the handler's line if it has one.
    std::vector<std::string> messages;  // after KvSetPwrState's entry line, if any
};

TEST_F(WriteRoutesTest, FailedWritesReportTheirCodeAndMessages) {
    const std::string ichgFail = E("write 1500 to ICHG_LIMIT_PATH fail\n");
    const std::string dsmFail = E("write dmd to /dev/dsm fail\n");
    // Several handlers word their message by the value: wireless_tx_test says "close tx" for 0 and
    // "open tx" for 1. A row's value therefore decides which message it must expect.
    const FailureCase cases[] = {
        {"screen_state", "1", kScreen, kMissing, 1, {StrOpen(kScreen, 2)}},
        {"screen_state", "1", kScreen, kUnwritable, 3, {StrWrite(kScreen, 2)}},
        {"otg_disable", "1", kOtg, kMissing, 1, {StrOpen(kOtg, 2)}},
        {"otg_disable", "1", kOtg, kUnwritable, 1, {StrWrite(kOtg, 2)}},
        {"ichg_limit", "1500", kIchgLimit, kMissing, 1, {StrOpen(kIchgLimit, 2), ichgFail}},
        {"ichg_limit", "1500", kIchgLimit, kUnwritable, 1, {StrWrite(kIchgLimit, 2), ichgFail}},
        {"dsm_dmd_report", "dmd", kDsm, kMissing, 1, {StrOpen(kDsm, 1), dsmFail}},
        {"dsm_dmd_report", "dmd", kDsm, kUnwritable, 1, {StrWrite(kDsm, 1), dsmFail}},
        {"fg_index", "2", kFgIndex, kMissing, 1, {BufOpen(kFgIndex)}},
        {"fg_index", "2", kFgIndex, kUnwritable, 3, {BufWrite(kFgIndex)}},
        {"vterm_dec",
         "30",
         kVterm,
         kMissing,
         1,
         {StrOpen(kVterm, 2), E("write 30 to " + std::string(kVterm) + " fail\n")}},
        {"ichg_ratio",
         "80",
         kIchgRatio,
         kUnwritable,
         1,
         {StrWrite(kIchgRatio, 2), E("write 80 to " + std::string(kIchgRatio) + " fail\n")}},
        {"iin", "1500", kIin, kMissing, 1, {IntOpen(kIin)}},
        {"iin", "1500", kIin, kUnwritable, 1, {IntWrite(kIin)}},
        {"coul_cali",
         "1",
         kCoulCali,
         kUnwritable,
         1,
         {IntWrite(kCoulCali), E("KvSetPwrState coul cali fail\n")}},
        {"wireless_tx_test",
         "0",
         kTx,
         kUnwritable,
         1,
         {IntWrite(kTx), E("KvSetPwrState close tx fail\n")}},
        {"wireless_tx_test",
         "1",
         kTx,
         kMissing,
         1,
         {IntOpen(kTx), E("KvSetPwrState open tx fail\n")}},
        {"wireless_aux_tx_test",
         "1",
         kAuxTx,
         kUnwritable,
         1,
         {IntWrite(kAuxTx), E("KvSetPwrState open aux tx fail\n")}},
        {"rtb_success", "1", kRtb, kMissing, 1, {BufOpen(kRtb), E("set rtb success flag fail\n")}},
        {"eeprom",
         "0",
         kEeprom,
         kUnwritable,
         1,
         {BufWrite(kEeprom), E("KvSetPwrState close eeprom rt path fail\n")}},
        {"micro_short_circuit_clear",
         "1",
         kMscClear,
         kMissing,
         1,
         {IntOpen(kMscClear), E("KvSetPwrState micro short circuit clear failed\n")}},
        {"fg_type",
         "1",
         kFgType,
         kUnwritable,
         1,
         {IntWrite(kFgType), E("KvSetPwrState micro short circuit fg type failed\n")}},
        {"batt_emergency_mode",
         "1",
         kEmergency,
         kUnwritable,
         1,
         {BufWrite(kEmergency), E("KvSetPwrState open batt emergency node path fail\n")}},
        {"basp_data_collect_info_clear",
         "1",
         kBaspClear,
         kMissing,
         1,
         {IntOpen(kBaspClear), E("KvSetPwrState basp data collect clear failed\n")}},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.fault == kMissing ? " missing" : " unwritable"));
        // The fault is set before Set() and affects only the node named in the row.
        if (c.fault == kMissing) {
            MakeMissing(c.node);
        } else {
            MakeUnwritable(c.node);
        }
        std::vector<std::string> lines;
        EXPECT_EQ(Set(c.scene, c.value, &lines), c.code);
        std::vector<std::string> expected;
        // Besides choosing the expected line, this keeps std::stoi() away from text values such as
        // "dmd", on which it would throw.
        if (IsIntegerScene(c.scene)) {
            expected.push_back(Entry(SceneId(c.scene), std::stoi(c.value)));
        }
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        // The whole list is compared, so an extra line fails as well as a missing one.
        EXPECT_EQ(lines, expected);
    }
}

// other is the node that does not fail; its contents show how far the handler got.
struct LdoFailure {
    const char *value;
    const char *faulty;
    const char *other;
    std::string otherAfter;  // the other node's bytes afterwards
    std::vector<std::string> messages;
};

TEST_F(WriteRoutesTest, LdoStopsAtItsFirstFailedWrite) {
    // The charger node is written first. If it fails, the hiz node stays empty. If the hiz node
    // fails, the charger node keeps "hidl all 0": the first write is not undone.
    const LdoFailure cases[] = {
        {"1",
         kLdoCharger,
         kLdoHiz,
         kUntouched,
         {BufOpen(kLdoCharger), E("KvSetPwrState open ldo enable charge path fail\n")}},
        {"0",
         kLdoHiz,
         kLdoCharger,
         "hidl all 0",
         {BufWrite(kLdoHiz), E("KvSetPwrState close ldo enable hiz path fail\n")}},
    };
    for (const LdoFailure &c : cases) {
        SCOPED_TRACE(c.faulty);
        // Emptied for each row, since the other node of one row is the faulty node of the next.
        WriteNode(c.other, kUntouched);
        // Compares addresses, not text, so a row must name the node by this same constant.
        if (c.faulty == kLdoCharger) {
            MakeMissing(c.faulty);
        } else {
            MakeUnwritable(c.faulty);
        }
        std::vector<std::string> lines;
        EXPECT_EQ(Set("ldo", c.value, &lines), 1);
        // 79 is the id of ldo. The entry line is expected in both rows, as conversion succeeds
        // before any node is opened.
        std::vector<std::string> expected = {Entry(79, std::stoi(c.value))};
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(ReadNode(c.other), c.otherAfter);
    }
}

struct Refusal {
    const char *scene;
    std::string value;
    int code;
    std::vector<std::string> messages;
};

// Values that would make the node hold a number or limit nobody gave.
TEST_F(WriteRoutesTest, RefusedValuesOpenNoNode) {
    const std::string notANumber = E("KvConverseStringToInt: string error\n");
    const std::string limitTooLong = E("KvSetChargerLimit snprintf error\n");
    // An empty fg_index is refused with 3 but without a message, unlike the other bad numbers.
    // 2147483648 is one above the int range. The limit rows start at 26 characters, one more than
    // the longest accepted, and return 1 instead of 3.
    const Refusal cases[] = {
        {"fg_index", "abc", 3, {notANumber}},
        {"fg_index", "", 3, {}},
        {"fg_index", "-1", 3, {notANumber}},
        {"fg_index", "2 ", 3, {notANumber}},
        {"fg_index", "2147483648", 3, {notANumber}},
        {"ichg_limit", std::string(26, 'L'), 1, {limitTooLong}},
        {"ichg_limit", std::string(40, 'L'), 1, {limitTooLong}},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " \"" + c.value + "\"");
        // Covers just the two scenes in the table; a row for another scene needs its node chosen
        // here.
        const char *node = std::strcmp(c.scene, "fg_index") == 0 ? kFgIndex : kIchgLimit;
        WriteNode(node, kUntouched);
        std::vector<std::string> lines;
        EXPECT_EQ(Set(c.scene, c.value, &lines), c.code);
        EXPECT_EQ(lines, c.messages);
        // The value is checked before the open, so a refusal leaves no trace on the device, not
        // even an open without a write.
        EXPECT_TRUE(write_test::OpenCalls().empty());
        EXPECT_EQ(ReadNode(node), kUntouched);
    }
}

TEST_F(WriteRoutesTest, ScenesWithoutHandlerConvertThenRefuseAndOpenNothing) {
    size_t withoutHandler = 0;
    for (const kv::Scene &row : kv::kScenes)
        withoutHandler += row.write == KvWriteFamily::kNoHandler;
    std::vector<std::string> scenes;
    for (int32_t id = 0; id < KV_SCENE_COUNT; ++id) {
        if (kKvSceneRoutes[id].write == KvWriteFamily::kNoHandler) scenes.push_back(SceneName(id));
    }
    ASSERT_GT(withoutHandler, 0u);
    ASSERT_EQ(scenes.size(), withoutHandler);
    for (const std::string &scene : scenes) {
        SCOPED_TRACE(scene);
        const int id = SceneId(scene);
        std::vector<std::string> lines;
        EXPECT_EQ(Set(scene, "auxbuck", &lines), 1);
        EXPECT_EQ(lines,
                  (std::vector<std::string>{Entry(id, 11), E("KvSetPwrState para testScene " +
                                                             std::to_string(id) + " err\n")}));
        EXPECT_EQ(Set(scene, "x", &lines), 3);
        EXPECT_EQ(lines, std::vector<std::string>{E("KvCommSetPowerState: testScene error\n")});
        EXPECT_TRUE(write_test::OpenCalls().empty());
    }
}

TEST(WriteRouteTable, FamiliesAgreeWithTheSceneTable) {
    int writeScenes = 0;
    for (const kv::Scene &row : kv::kScenes) writeScenes += row.write != KvWriteFamily::kNoHandler;
    int routes = 0;
    for (int32_t id = 0; id < KV_SCENE_COUNT; ++id) {
        SCOPED_TRACE(SceneName(id));
        const KvWriteScene *route = KvFindWriteRoute(id);
        EXPECT_EQ(route ? kv::FamilyOf(*route) : KvWriteFamily::kNoHandler,
                  kKvSceneRoutes[id].write);
        if (route == nullptr) continue;
        EXPECT_EQ(KvIdNumber(route->id), id);
        // Every write scene has its handler, of its family.
        if (kKvSceneRoutes[id].write == KvWriteFamily::kText) {
            EXPECT_NE(route->onText, nullptr);
        } else {
            EXPECT_NE(route->onInt, nullptr);
        }
        ++routes;
    }
    EXPECT_EQ(routes, writeScenes);
    EXPECT_EQ(KvFindWriteRoute(-1), nullptr);
    EXPECT_EQ(KvFindWriteRoute(KV_SCENE_COUNT), nullptr);
}

TEST_F(WriteRoutesTest, EntryLineShowsHizFlag) {
    // Both values are tried with the same write, which shows that the flag changes the log line
    // and not the result or the node's text.
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        hizFlag.store(flag);
        WriteNode(kIin, "");
        std::vector<std::string> lines;
        EXPECT_EQ(Set("iin", "5", &lines), 0);
        // Scene 2 is iin; the flag set above must appear as the line's last number.
        EXPECT_EQ(lines, std::vector<std::string>{Entry(2, 5, flag)});
        EXPECT_EQ(ReadNode(kIin), "5");
    }
    // hizFlag outlives this test, and the other tests expect 0 in their entry lines.
    hizFlag.store(0);
}

}  // namespace
