// The scene table, the two lookup rules and the entry points around them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "core/kv_scene.h"
#include "core/scene_table.h"
#include "support/device_root_fixture.h"
#include "support/log_lines.h"

namespace {

using charger_test::text::E;
using charger_test::text::I;
using charger_test::text::Line;
using charger_test::text::Logged;

// This is the device path as the library uses it. The fixture's WriteNode and MakeMissing take the
// same spelling, so a test and the code under test mean the same node, and the path also appears
// word for word in the expected open error.
constexpr char kCapacity[] = "/sys/class/power_supply/battery/capacity";

// The string is taken by value, so the caller's text stays as it was. The cast to unsigned char
// matters because toupper is undefined for a negative char value other than EOF.
std::string Upper(std::string s) {
    for (char &c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST(CoreSceneTable, IdsOnceNamesDistinctAndStoredOrder) {
    // Indexed by id and not by position: a second record with the same id finds its slot already
    // true.
    bool seen[KV_SCENE_COUNT] = {};
    std::set<std::string> names;
    std::vector<int> displaced;
    for (int pos = 0; pos < KV_SCENE_COUNT; ++pos) {
        const KvSceneRecord &r = kKvSceneTable[pos];
        // The range checks are ASSERTs because r.id indexes seen just below; going on with an id
        // outside 0 to KV_SCENE_COUNT - 1 would touch memory beyond the array.
        ASSERT_GE(r.id, 0);
        ASSERT_LT(r.id, KV_SCENE_COUNT);
        EXPECT_FALSE(seen[r.id]) << "id " << r.id << " twice";
        seen[r.id] = true;
        // strnlen stops at the field size even if a name has no terminator. The limit of 28 is
        // reached exactly by "basp_data_collect_info_clear".
        EXPECT_LE(strnlen(r.name, KV_SCENE_NAME_SIZE), 28u) << r.name;
        names.insert(r.name);
        if (r.id != pos) displaced.push_back(pos);
    }
    // A set drops duplicates, so its size equals the record count only when no two records share a
    // name.
    EXPECT_EQ(names.size(), static_cast<size_t>(KV_SCENE_COUNT));
    // Position and id differ in two groups. Position 24 holds id 26 and 25 holds id 24, which
    // leaves id 25 for position 26; 69 and 70 hold each other's ids. Code that has an id must
    // therefore look the record up and not use the id as an index into kKvSceneTable.
    EXPECT_EQ(displaced, (std::vector<int>{24, 25, 26, 69, 70}));
    EXPECT_STREQ(kKvSceneTable[24].name, "wireless_succ");
    EXPECT_STREQ(kKvSceneTable[69].name, "batt_status");
}

// Rows written out by hand, so that a change to the generated tables shows
// here and not only in checks that derive their expectations from them.
TEST(CoreSceneTable, GoldenRows) {
    // position indexes kKvSceneTable while id indexes kKvSceneRoutes, so a row has to carry both.
    // readAs differs from id in the alias rows: 3 is read as 2 and 118 as 117. It is also 0 for
    // chrg_enable, whose id is 0.
    struct Golden {
        int position;
        int32_t id;
        const char *name;
        KvReadRoute read;
        int32_t readAs;
        KvWriteFamily write;
    };
    const Golden rows[] = {
        {0, 0, "chrg_enable", KvReadRoute::kNone, 0, KvWriteFamily::kInteger},
        {3, 3, "iin_thermal", KvReadRoute::kAlias, 2, KvWriteFamily::kText},
        {8, 8, "capacity", KvReadRoute::kDirect, 8, KvWriteFamily::kNoHandler},
        {24, 26, "wireless_succ", KvReadRoute::kDirect, 26, KvWriteFamily::kNoHandler},
        {25, 24, "wlc_mmi_start", KvReadRoute::kNone, 24, KvWriteFamily::kText},
        {46, 46, "smart_charge_enable", KvReadRoute::kStateOfHealth, 46, KvWriteFamily::kText},
        {69, 70, "batt_status", KvReadRoute::kNone, 70, KvWriteFamily::kText},
        {70, 69, "running_test_status", KvReadRoute::kDirect, 69, KvWriteFamily::kNoHandler},
        {88, 88, "OCV_SOC_linearity", KvReadRoute::kDirect, 88, KvWriteFamily::kNoHandler},
        {91, 91, "MainBattery_SN_OemInfo", KvReadRoute::kBatteryIdentity, 91,
         KvWriteFamily::kNoHandler},
        {97, 97, "board_changed", KvReadRoute::kBatteryIdentity, 97, KvWriteFamily::kText},
        {118, 118, "basp_data_collect_info_clear", KvReadRoute::kAlias, 117,
         KvWriteFamily::kInteger},
    };
    // Mixing up the two indexes would go unnoticed for most rows. It shows in rows such as
    // wireless_succ, whose record is at position 24 and whose route is at 26.
    for (const Golden &g : rows) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(kKvSceneTable[g.position].id, g.id);
        EXPECT_STREQ(kKvSceneTable[g.position].name, g.name);
        EXPECT_EQ(kKvSceneRoutes[g.id].read, g.read);
        EXPECT_EQ(kKvSceneRoutes[g.id].readAs, g.readAs);
        EXPECT_EQ(kKvSceneRoutes[g.id].write, g.write);
    }
    EXPECT_EQ(KvIdNumber(KvSceneId::kCapacity), 8);
    EXPECT_EQ(KvIdNumber(KvSceneId::kWirelessSucc), 26);
    EXPECT_EQ(KvIdNumber(KvSceneId::kMainBatterySnOemInfo), 91);
    // Comparing addresses proves that the lookup returns the table's own record, found by id and
    // not by position: id 26 gives the record at position 24. KV_SCENE_COUNT is the first number
    // past the valid ids and must give null, as must -1.
    EXPECT_EQ(kv::SceneById(26), &kKvSceneTable[24]);
    EXPECT_EQ(kv::SceneById(KV_SCENE_COUNT), nullptr);
    EXPECT_EQ(kv::SceneById(-1), nullptr);
    EXPECT_EQ(kv::SceneByName("batt_status"), &kKvSceneTable[69]);
    EXPECT_EQ(kv::SceneByName(""), nullptr);
    // An upper-case request finds the record at position 93, so this lookup ignores case, as the
    // read rule does.
    EXPECT_EQ(kv::SceneByPrefix("Q4_DISCHARGE_TEST_PARA"), &kKvSceneTable[93]);
}

// A record matches when its whole name begins the request, whatever the case, and the search stops
// at the first such record in stored order. Each name is tried as stored, in upper case and with a
// tail; all three must give the same id.
TEST(CoreSceneLookup, ReadRuleIsCaseFreePrefixFirstMatch) {
    // Stored after a shorter name that is their prefix.
    const std::map<int, int> shadowed = {{3, 2}, {87, 86}, {118, 117}};
    for (const KvSceneRecord &r : kKvSceneTable) {
        auto it = shadowed.find(r.id);
        // A shadowed scene can't be reached by reading its own name. A request for id 3,
        // iin_thermal, stops at record 2, whose shorter name already fits the beginning of the
        // text.
        int expected = it == shadowed.end() ? r.id : it->second;
        SCOPED_TRACE(r.name);
        EXPECT_EQ(KvFindReadScene(r.name), expected);
        EXPECT_EQ(KvFindReadScene(Upper(r.name).c_str()), expected);
        EXPECT_EQ(KvFindReadScene((std::string(r.name) + "#tail").c_str()), expected);
    }
    // Here the longer name is stored first, at 93, so the full text finds it, while
    // "q4_discharge_x" falls through to the shorter name at 94. "cap" fails because the request
    // must contain the whole stored name, not the other way round, and a leading space is not
    // skipped.
    const std::vector<std::pair<const char *, int>> cases = {
        {"q4_discharge_test_para", 93},
        {"q4_discharge", 94},
        {"q4_discharge_x", 94},
        {"cApAcItY_level", 8},
        {"cap", -1},
        {"", -1},
        {" capacity", -1},
    };
    for (const auto &[text, id] : cases) EXPECT_EQ(KvFindReadScene(text), id) << text;
}

// The upper-case check depends on each name holding at least one lower-case letter. A new name
// written all in capitals would equal its own upper-case form, be found, and fail here.
TEST(CoreSceneLookup, WriteRuleIsExact) {
    for (const KvSceneRecord &r : kKvSceneTable) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(KvFindWriteScene(r.name), r.id);
        EXPECT_EQ(KvFindWriteScene(Upper(r.name).c_str()), -1);
        EXPECT_EQ(KvFindWriteScene((std::string(r.name) + " ").c_str()), -1);
    }
    // "capacityX" would be accepted by the read rule as id 8; the write rule must refuse it, so
    // that a loosely spelled name never starts a write.
    for (const char *text : {"", "Capacity", "capacit", "capacityX"}) {
        EXPECT_EQ(KvFindWriteScene(text), -1) << text;
    }
}

class CoreEntryTest : public charger_test::DeviceRootTest {
  protected:
    // GoogleTest builds a new fixture object for each test, so the buffer starts as zeros there.
    // Loops inside one test reuse it and have to clear it themselves.
    char result_[CHARGER_RESULT_BUFFER_SIZE] = {};
};

struct ReadRoute {
    const char *text;
    int id;  // the id the closing line names; -1: no record matches
    // The expected return value. In these rows a node that can't be opened gives 1 and text that
    // matches no record gives 3; a scene without a read route still returns 0 and leaves the
    // buffer alone.
    int code;
    const char *node;                  // written before the read, null for none
    const char *expected;              // text left in the buffer, which held "keep" and zeros
    std::vector<std::string> between;  // lines between the request and closing lines
};

TEST_F(CoreEntryTest, ReadRoutes) {
    const std::string iin = "/sys/class/kv_power/charger/charge_data/iin_rt_current";
    const std::string q4 = "/sys/class/kv_power/charger/charge_data/q4_dischg_test_para";
    const std::string msc = "/proc/battery_leakage/micro_short_circuit";
    const std::string basp = "/proc/battery_basp_data/basp_data_collect_info";
    // The expected texts show how many bytes a read stores. "87\n" laid over "keep" replaces three
    // characters and leaves the p, giving "87\np", so no terminator is added. The one-character
    // defaults leave "1eep" and "0eep" for the same reason. Callers must hand in a zeroed buffer
    // if they want a clean string.
    const ReadRoute routes[] = {
        {"Capacity_level", 8, 0, kCapacity, "87\np", {}},
        {"CAPACITY", 8, 0, kCapacity, "87\np", {}},
        {"iin_thermal", 2, 0, iin.c_str(), "87\np", {}},
        {"IIN_THERMAL", 2, 0, iin.c_str(), "87\np", {}},
        {"micro_short_circuit_clear", 86, 0, msc.c_str(), "87\np", {}},
        {"basp_data_collect_info_clear", 117, 0, basp.c_str(), "87\np", {}},
        {"q4_discharge_test_para",
         93,
         0,
         q4.c_str(),
         "87\np",
         {E("KvGetPwrState para testScene 93 87\np\n")}},
        {"q4_discharge", 94, 0, q4.c_str(), "keep", {E("KvGetPwrState para testScene 94 err\n")}},
        {"chrg_enable", 0, 0, nullptr, "keep", {E("KvGetPwrState para testScene 0 err\n")}},
        {"capacity",
         8,
         1,
         nullptr,
         "null",
         {E(std::string("KvPwrRead open: ") + kCapacity + " err\n")}},
        // State-of-health scenes answer from the defaults with the caller's own text.
        {"smart_charge_enable",
         46,
         0,
         nullptr,
         "1eep",
         {Line(ANDROID_LOG_INFO, "SOH_OPERATION", "smart_charge_enable use default value 1\n")}},
        {"smart_charging_now",
         45,
         0,
         nullptr,
         "0eep",
         {Line(ANDROID_LOG_INFO, "SOH_OPERATION", "smart_charging use default value 0\n")}},
        {"SMART_CHARGING", 45, 3, nullptr, "keep", {}},
        {"kvouc_config", 66, 0, nullptr, "keep", {}},
        {"cap", -1, 3, nullptr, "keep", {E("KvCommGetPowerState: testScene error\n")}},
        {"", -1, 3, nullptr, "keep", {E("KvCommGetPowerState: testScene error\n")}},
    };
    for (const ReadRoute &r : routes) {
        SCOPED_TRACE(r.text);
        // Both trees are emptied first, so that a row with a null node can't be answered by a file
        // that an earlier row wrote.
        MakeMissing("/sys");
        MakeMissing("/proc");
        if (r.node != nullptr) WriteNode(r.node, "87\n");
        memset(result_, 0, sizeof(result_));
        // Only the four letters are copied, without a terminator; the zeros from the memset end
        // the string.
        memcpy(result_, "keep", 4);
        Logs().Clear();
        EXPECT_EQ(KvCommGetPowerState(r.text, result_), r.code);
        EXPECT_EQ(std::string(result_), r.expected);
        std::vector<std::string> lines = {
            E(std::string("[KvCommGetPowerState] testScene: ") + r.text + "\n")};
        lines.insert(lines.end(), r.between.begin(), r.between.end());
        // The closing line names the id that the lookup found, not the request: "Capacity_level"
        // is logged first as typed and then as 8. Without a match the call ends before that line.
        if (r.id >= 0) {
            lines.push_back(E("[KvCommGetPowerState] testScene: " + std::to_string(r.id) +
                              ", result: " + r.expected + "\n"));
        }
        EXPECT_EQ(Logged(Logs()), lines);
    }
}

TEST_F(CoreEntryTest, ClosingLineReadsNoFurtherThanTheBuffer) {
    // A full node leaves no terminator; under the address sanitizer any read
    // past the heap block fails the test.
    WriteNode(kCapacity, std::string(CHARGER_RESULT_SIZE, 'a'));
    // The vector is exactly as long as the largest read, so a full node overwrites the last zero
    // and nothing inside the block ends the text.
    std::vector<char> result(CHARGER_RESULT_SIZE, 0);
    EXPECT_EQ(KvCommGetPowerState("capacity", result.data()), 0);
    std::vector<charger_test::LogLine> lines = Logs().Lines();
    // These are ASSERTs because the next checks index lines[1] and search from the end of the
    // closing prefix.
    ASSERT_EQ(lines.size(), 2u);
    const std::string closing = "[KvCommGetPowerState] testScene: 8, result: ";
    ASSERT_EQ(lines[1].message.compare(0, closing.size(), closing), 0);
    // Any character other than 'a' after the prefix fails, even a newline, so a full result is
    // expected to fill the log line to its end.
    EXPECT_EQ(lines[1].message.find_first_not_of('a', closing.size()), std::string::npos);
}

TEST_F(CoreEntryTest, BufferOfTheHeadersSizeKeepsAFullNodeTerminated) {
    static_assert(CHARGER_RESULT_BUFFER_SIZE == CHARGER_RESULT_SIZE + 1);
    // The caller sizes its buffer as the header says and uses it as a C
    // string; under the address sanitizer a missing terminator reads past the
    // heap block.
    for (size_t held : {size_t{CHARGER_RESULT_SIZE}, size_t{4096}}) {
        SCOPED_TRACE(held);
        WriteNode(kCapacity, std::string(held, '7'));
        // The empty parentheses zero the array. That zero in the last byte is the terminator
        // strlen finds, since the read does not write one.
        std::unique_ptr<char[]> result(new char[CHARGER_RESULT_BUFFER_SIZE]());
        EXPECT_EQ(KvCommGetPowerState("capacity", result.get()), 0);
        EXPECT_EQ(strlen(result.get()), size_t{CHARGER_RESULT_SIZE});
    }
}

using ReadFn = int (*)(const char *, char *);
using WriteFn = int (*)(const char *, const char *);

TEST_F(CoreEntryTest, NullArgumentsAndForwarders) {
    // The expected messages name KvCommGetPowerState for all three functions, which shows that the
    // Rt names end up in the same code and add no log lines of their own.
    const std::pair<const char *, ReadFn> reads[] = {{"KvCommGetPowerState", KvCommGetPowerState},
                                                     {"RtCommGetPowerState", RtCommGetPowerState},
                                                     {"RtGetPowerState", RtGetPowerState}};
    const std::pair<const char *, WriteFn> writes[] = {{"KvCommSetPowerState", KvCommSetPowerState},
                                                       {"RtCommSetPowerState", RtCommSetPowerState},
                                                       {"RtSetPowerState", RtSetPowerState}};
    WriteNode(kCapacity, "42\n");
    for (const auto &[name, fn] : reads) {
        SCOPED_TRACE(name);
        Logs().Clear();
        EXPECT_EQ(fn(nullptr, result_), 2);
        EXPECT_EQ(fn("capacity", nullptr), 2);
        // The log is compared before the successful read, so it holds just the two null
        // complaints: arguments are checked before the request line is written.
        EXPECT_EQ(Logged(Logs()),
                  (std::vector<std::string>{E("KvCommGetPowerState: parameters testScene null\n"),
                                            E("KvCommGetPowerState: parameters out null\n")}));
        // The buffer still holds the previous function's "42\n", which would hide a forwarder that
        // stores nothing.
        memset(result_, 0, sizeof(result_));
        EXPECT_EQ(fn("capacity", result_), 0);
        EXPECT_STREQ(result_, "42\n");
    }
    for (const auto &[name, fn] : writes) {
        SCOPED_TRACE(name);
        Logs().Clear();
        EXPECT_EQ(fn(nullptr, "1"), 2);
        EXPECT_EQ(fn("capacity", nullptr), 2);
        // The capital C passes the null checks and is then refused by the exact write lookup, so
        // the request line appears before the error.
        EXPECT_EQ(fn("Capacity", "1"), 3);
        EXPECT_EQ(Logged(Logs()), (std::vector<std::string>{
                                      E("KvCommSetPowerState: parameters testScene null\n"),
                                      E("KvCommSetPowerState: parameters value null\n"),
                                      I("[KvCommSetPowerState] testScene: Capacity, value: 1\n"),
                                      E("KvCommSetPowerState: testScene error\n")}));
    }
}

struct WriteRoute {
    const char *text;
    int id;  // -1: refused by the lookup
};

TEST_F(CoreEntryTest, WriteRoutesNeedTheExactName) {
    const WriteRoute routes[] = {
        {"capacity", 8},
        {"micro_short_circuit_clear", 87},
        {"basp_data_collect_info_clear", 118},
        {"Capacity", -1},
        {"capacity ", -1},
        {"capacity_level", -1},
        {"CAPACITY", -1},
        {"", -1},
    };
    for (const WriteRoute &r : routes) {
        SCOPED_TRACE(r.text);
        Logs().Clear();
        int code = KvCommSetPowerState(r.text, "0");
        std::vector<std::string> lines = Logged(Logs());
        // An ASSERT, because the checks below index the first two lines.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0],
                  I(std::string("[KvCommSetPowerState] testScene: ") + r.text + ", value: 0\n"));
        if (r.id < 0) {
            EXPECT_EQ(code, 3);
            EXPECT_EQ(lines[1], E("KvCommSetPowerState: testScene error\n"));
            EXPECT_EQ(lines.size(), 2u);
        } else {
            // The id proves which record was chosen: micro_short_circuit_clear is written as 87,
            // though a read of the same text gives 86. The return code and later lines are left
            // open here, since they depend on the scene; capacity, for one, logs a further error.
            EXPECT_EQ(lines[1], E("[KvSetPwrState] testScene: " + std::to_string(r.id) +
                                  ", value: 0, hizFlag: 0\n"));
        }
    }
}

}  // namespace
