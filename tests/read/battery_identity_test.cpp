// The battery identity reads on single- and two-battery products: product
// detection from the identity node, cycle counts with the bases of the OEM
// battery record (32-bit signed sums, the larger battery on two batteries),
// the board changed state and the serial numbers, and every record read
// failure, made by the platform stand-in finding no record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "read/read_families.h"
#include "tests/read/node_read_test.h"

namespace {

using namespace read_test;  // E, I, Logged, Node, OpenErr, ...

// These tests plant an identity node, cycle count nodes and OEM record 12, read one scene, and
// compare the return code, the result text and the exact log lines. RecordBytes lays a Record out
// as the partition's bytes, and the fixture's Given, GivenRecord and NoRecord prepare the device
// before each read. The identity lines decide whether a count comes from the battery supply or
// from the two rt_battery supplies. Because log lines are compared in order, they also show which
// source was read first and where a failing read stopped.
constexpr char kIdentity[] = "/sys/devices/platform/zunra_batt_info/batt_id";
constexpr char kBattCyclePath[] = "/sys/class/power_supply/battery/cycle_count";
constexpr char kMainCyclePath[] = "/sys/class/power_supply/rt_battery/cycle_count";
constexpr char kAuxCyclePath[] = "/sys/class/power_supply/rt_battery_aux/cycle_count";
// One line stands for the one-battery product and two lines for the two-battery one. The final
// newline matters here: a single line without it is also no fold product, but logs no verdict.
constexpr char kSingleIdentity[] = "KVB4500A23C08417\n";
constexpr char kFoldIdentity[] = "KVB2300A23C08417\nKVB2200A23C08418\n";

// The fields of record 12 that the reads use, at the offsets the partition
// keeps them (little-endian).
struct Record {
    // The defaults keep the two batteries apart: with counts of 100 and 90 they give totals of 120
    // and 140. A test overrides just the fields it is about, by designated initializers.
    const char *mainSn = "KVB2300A23C08417";
    int32_t mainBase = 20;
    const char *auxSn = "KVB2200A23C08418";
    int32_t auxBase = 50;
    int32_t boardChanged = 0;
};

// Starts from zero bytes and copies in each field that fits whole. At a size of 259 the board
// state, which needs bytes 256 to 259, is left out. Integers are copied as the host holds them,
// which matches the record's layout on a little-endian host.
std::string RecordBytes(const Record &r, size_t size = 260) {
    std::string bytes(size, '\0');
    auto put = [&bytes](size_t at, const void *p, size_t n) {
        if (at + n <= bytes.size()) memcpy(bytes.data() + at, p, n);
    };
    // At most 17 bytes are copied and no terminator with them. A shorter serial is ended by the
    // zeros already there, while one of 17 characters fills the field and has no end mark.
    put(48, r.mainSn, strnlen(r.mainSn, 17));
    put(68, &r.mainBase, 4);
    put(76, r.auxSn, strnlen(r.auxSn, 17));
    put(96, &r.auxBase, 4);
    // These bytes are not zero, so that a board state read four bytes too early would show as 7.
    put(252, "\x07\x00\x00\x00", 4);  // the fg aux2 state: not read here
    put(256, &r.boardChanged, 4);
    return bytes;
}

class BatteryIdentityTest : public read_test::NodeReadTest {
  protected:
    // The identity node (nullptr: missing) and only the given nodes besides.
    void Given(const char *identity, std::vector<Node> nodes) {
        // The vector is this function's own copy, so shared lists such as kSingleNodes do not grow
        // from one row to the next.
        nodes.push_back({kIdentity, identity});
        NodeReadTest::Given(nodes);
    }
    void GivenRecord(const Record &r) {
        const std::string bytes = RecordBytes(r);
        WriteOemRecord(12, bytes.data(), bytes.size());
    }
    // Rows of one test share a device root, so a row without a record has to remove the one an
    // earlier row left.
    void NoRecord() { MakeMissing("/oeminfo/12"); }
};

// Calls the detection directly. Apart from the two verdicts there is a silent 0: a first line that
// is empty, or that no newline ends, gives no log line at all.
TEST_F(BatteryIdentityTest, TwoNonEmptyIdentityLinesMakeAFoldProduct) {
    const std::string fold = "bms_cycle is fold\n";
    const std::string notFold = "bms_cycle is not fold\n";
    struct Row {
        const char *label;
        const char *identity;  // nullptr: missing; kUnreadable: read fails
        int fold;
        Lines lines;
    };
    // The second line is taken as it stands: "A\n\nB\n" is no fold product because the blank line
    // is not skipped to reach B, whereas "A\nB" is one although nothing ends the B.
    const Row rows[] = {
        {"two lines", "KVB2300A\nKVB2200A\n", 1, {I(fold)}},
        {"two lines, no final newline", "A\nB", 1, {I(fold)}},
        {"16-character lines", "0123456789ABCDEF\nFEDCBA9876543210\n", 1, {I(fold)}},
        {"lines longer than 16 characters",
         "0123456789ABCDEFGHIJ\n0123456789ABCDEFGHIJ",
         1,
         {I(fold)}},
        {"a third line does not matter", "A\nB\nC\n", 1, {I(fold)}},
        {"one line and a newline", "KVB4500A23C08417\n", 0, {I(notFold)}},
        {"second line empty", "A\n\nB\n", 0, {I(notFold)}},
        {"one line, no newline", "KVB4500A23C08417", 0, {}},
        {"empty node", "", 0, {}},
        {"first line empty", "\nKVB2200A\n", 0, {}},
        {"node missing", nullptr, 0, {OpenErr(kIdentity), I("bms_cycle open failed\n")}},
        {"node unreadable", kUnreadable, 0, {ReadErr(kIdentity), I("bms_cycle open failed\n")}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.label);
        Given(r.identity, {});
        // Lines logged for the row before would otherwise be compared with this row's.
        Logs().Clear();
        EXPECT_EQ(IsFoldProduct(), r.fold);
        EXPECT_EQ(Logged(Logs()), r.lines);
    }
}

// One read on one device: identity, nodes and record describe what the device holds, scene says
// what is read, and the last three fields are the outcome. A failed read is expected to give code
// 1 and the text null.
struct CycleCase {
    const char *label;
    const char *identity;
    std::vector<Node> nodes;
    const Record *record;  // nullptr: no record 12
    KvSceneId scene;
    int code;
    const char *text;
    Lines lines;
};

const Record kBases;                                               // 20 and 50
// From here on the numbers at the side are totals, not bases: 100 - 150 = -50 and 90 - 80 = 10. As
// unsigned numbers -50 would be the larger, so the expected 10 depends on a signed comparison.
const Record kNegativeBases = {.mainBase = -150, .auxBase = -80};  // -50 and 10
// Here the main battery wins, 160 to 140, where kBases lets the auxiliary one win, 140 to 120.
// Together they show that neither side is simply preferred.
const Record kMainAhead = {.mainBase = 60};                        // 160 and 140
const Record kNegativeAux = {.auxBase = -100};                     // 120 and -10
const Record kBoardChanged = {.boardChanged = 1};
// A negative state must be printed with its sign, not as a large unsigned number.
const Record kBoardNegative = {.boardChanged = -2};

// The rt_battery nodes are absent, so reading one of them on a one-battery product would show up
// as an open error in the log.
const std::vector<Node> kSingleNodes = {{kBattCyclePath, "100\n"}};
// The battery supply's own count differs, so that using it would show.
const std::vector<Node> kFoldNodes = {
    {kBattCyclePath, "7\n"}, {kMainCyclePath, "100\n"}, {kAuxCyclePath, "90\n"}};

// Builds the line that carries the bare counts and the bases before they are added. When the
// record cannot be read, both bases appear in it as 0.
std::string MulBaseInfo(int mainCycle, int mainBase, int auxCycle, int auxBase) {
    return I("GetMulBattOemInfoCycleCount bms_cycle base info mainCycle=" +
             std::to_string(mainCycle) + ",mainCycleCountBase=" + std::to_string(mainBase) +
             ", auxCycle=" + std::to_string(auxCycle) +
             ",auxCycleCountBase=" + std::to_string(auxBase) + "\n");
}

// The place of the product line differs by scene. kBattCycle reads the battery supply's count
// first, even on two batteries where that count is not used, so a missing node ends it before
// detection. kMainBattCycle detects first, and on two batteries it succeeds without that node.
TEST_F(BatteryIdentityTest, CycleCountsAddTheRecordsBases) {
    const std::string notFold = I("bms_cycle is not fold\n");
    const std::string fold = I("bms_cycle is fold\n");
    // Success is logged at error priority too, so E does not mark a failure here.
    const std::string readOk = E("bms_cycle read oeminfo success\n");
    const std::string readFail = E("bms_cycle read oeminfo fail\n");
    // Each path logs under a name of its own, which lets the expected lines tell which path ran
    // even where two of them give the same result.
    const std::string single = "GetOemInfoCycleCount";
    const std::string singleMain = "GetMainBattCycleCount";
    const std::string mul = "GetMulBattOemInfoCycleCount";
    const std::string rtMain = "GetMainBattOemInfoCycleCount";
    const std::string rtAux = "GetAuxBattOemInfoCycleCount";
    // The last argument is the bare count, in spite of the newCycleCount in the text: base(single,
    // 20, 100) belongs to the row whose result is 120.
    auto base = [](const std::string &name, int b, int count) {
        return I(name + " bms_cycle basecyclecount:" + std::to_string(b) +
                 ", newCycleCount:" + std::to_string(count) + "\n");
    };
    auto out = [](const std::string &name, const std::string &text) {
        return I(name + " bms_cycle out:" + text + "\n");
    };
    // The word passed as which, "main" or "aux", begins both field names in the line.
    auto rtInfo = [](const std::string &name, const std::string &which, int cycle, int b) {
        return I(name + " bms_cycle base info " + which + "Cycle=" + std::to_string(cycle) + "," +
                 which + "CycleCountBase=" + std::to_string(b) + "\n");
    };
    auto recordError = [](const std::string &name) {
        return E(name + " rmt_oeminfo_read error\n");
    };
    using enum KvSceneId;
    // In the mainRet and auxRet values 1 goes with a missing node, 2 with an unreadable one and 0
    // with a good read. Without a record the one-battery paths log their error and no base line.
    // The two-battery paths log the base line with bases of 0 first, and the combined one adds no
    // error line of its own after it.
    const CycleCase cases[] = {
        // one battery: the battery supply's count plus the main base
        {"single batt_cycle",
         kSingleIdentity,
         kSingleNodes,
         &kBases,
         kBattCycle,
         0,
         "120",
         {notFold, base(single, 20, 100), out(single, "120")}},
        {"single batt_cycle, negative base",
         kSingleIdentity,
         kSingleNodes,
         &kNegativeBases,
         kBattCycle,
         0,
         "-50",
         {notFold, base(single, -150, 100), out(single, "-50")}},
        {"single batt_cycle, no record",
         kSingleIdentity,
         kSingleNodes,
         nullptr,
         kBattCycle,
         1,
         "null",
         {notFold, recordError(single)}},
        {"single batt_cycle, count missing",
         kSingleIdentity,
         {},
         &kBases,
         kBattCycle,
         1,
         "null",
         {OpenErr(kBattCyclePath)}},
        {"single main_batt_cycle",
         kSingleIdentity,
         kSingleNodes,
         &kBases,
         kMainBattCycle,
         0,
         "120",
         {notFold, base(singleMain, 20, 100), out(singleMain, "120")}},
        {"single main_batt_cycle, count unreadable",
         kSingleIdentity,
         {{kBattCyclePath, kUnreadable}},
         &kBases,
         kMainBattCycle,
         1,
         "null",
         {notFold, ReadErr(kBattCyclePath), E(singleMain + " BATT_CYCLE_PATH file read error\n")}},
        {"single main_batt_cycle, no record",
         kSingleIdentity,
         kSingleNodes,
         nullptr,
         kMainBattCycle,
         1,
         "null",
         {notFold, recordError(singleMain)}},
        {"single aux_batt_cycle",
         kSingleIdentity,
         kSingleNodes,
         &kBases,
         kAuxBattCycle,
         1,
         "null",
         {notFold, E("GetAuxBattCycleCount have no Aux Battery.\n")}},

        // two batteries: the larger of the two totals
        {"fold batt_cycle",
         kFoldIdentity,
         kFoldNodes,
         &kBases,
         kBattCycle,
         0,
         "140",
         {fold, readOk, MulBaseInfo(100, 20, 90, 50), out(mul, "140")}},
        {"fold batt_cycle, main ahead",
         kFoldIdentity,
         kFoldNodes,
         &kMainAhead,
         kBattCycle,
         0,
         "160",
         {fold, readOk, MulBaseInfo(100, 60, 90, 50), out(mul, "160")}},
        {"fold batt_cycle, signed comparison",
         kFoldIdentity,
         kFoldNodes,
         &kNegativeBases,
         kBattCycle,
         0,
         "10",
         {fold, readOk, MulBaseInfo(100, -150, 90, -80), out(mul, "10")}},
        {"fold batt_cycle, main count missing",
         kFoldIdentity,
         {{kBattCyclePath, "7\n"}, {kAuxCyclePath, "90\n"}},
         &kBases,
         kBattCycle,
         1,
         "null",
         {fold, OpenErr(kMainCyclePath), E(mul + " rt battery cycle error mainRet=1 auxRet=0\n")}},
        {"fold batt_cycle, aux count unreadable",
         kFoldIdentity,
         {{kBattCyclePath, "7\n"}, {kMainCyclePath, "100\n"}, {kAuxCyclePath, kUnreadable}},
         &kBases,
         kBattCycle,
         1,
         "null",
         {fold, ReadErr(kAuxCyclePath), E(mul + " rt battery cycle error mainRet=0 auxRet=2\n")}},
        {"fold batt_cycle, no record: the base line still shows",
         kFoldIdentity,
         kFoldNodes,
         nullptr,
         kBattCycle,
         1,
         "null",
         {fold, readFail, MulBaseInfo(100, 0, 90, 0)}},
        {"fold batt_cycle, supply count missing: before any detection",
         kFoldIdentity,
         {{kMainCyclePath, "100\n"}, {kAuxCyclePath, "90\n"}},
         &kBases,
         kBattCycle,
         1,
         "null",
         {OpenErr(kBattCyclePath)}},
        {"fold main_batt_cycle, without the supply count",
         kFoldIdentity,
         {{kMainCyclePath, "100\n"}},
         &kBases,
         kMainBattCycle,
         0,
         "120",
         {fold, readOk, rtInfo(rtMain, "main", 100, 20), out(rtMain, "120")}},
        {"fold main_batt_cycle, count missing",
         kFoldIdentity,
         {{kAuxCyclePath, "90\n"}},
         &kBases,
         kMainBattCycle,
         1,
         "null",
         {fold, OpenErr(kMainCyclePath), E(rtMain + " rt battery cycle error mainRet=1\n")}},
        {"fold main_batt_cycle, no record",
         kFoldIdentity,
         kFoldNodes,
         nullptr,
         kMainBattCycle,
         1,
         "null",
         {fold, readFail, rtInfo(rtMain, "main", 100, 0), recordError(rtMain)}},
        {"fold aux_batt_cycle",
         kFoldIdentity,
         kFoldNodes,
         &kBases,
         kAuxBattCycle,
         0,
         "140",
         {fold, readOk, rtInfo(rtAux, "aux", 90, 50), out(rtAux, "140")}},
        {"fold aux_batt_cycle, negative base",
         kFoldIdentity,
         kFoldNodes,
         &kNegativeAux,
         kAuxBattCycle,
         0,
         "-10",
         {fold, readOk, rtInfo(rtAux, "aux", 90, -100), out(rtAux, "-10")}},
        {"fold aux_batt_cycle, count unreadable",
         kFoldIdentity,
         {{kMainCyclePath, "100\n"}, {kAuxCyclePath, kUnreadable}},
         &kBases,
         kAuxBattCycle,
         1,
         "null",
         {fold, ReadErr(kAuxCyclePath), E(rtAux + " rt battery cycle error auxRet=2\n")}},
        {"fold aux_batt_cycle, no record",
         kFoldIdentity,
         kFoldNodes,
         nullptr,
         kAuxBattCycle,
         1,
         "null",
         {fold, readFail, rtInfo(rtAux, "aux", 90, 0), recordError(rtAux)}},
    };
    for (const CycleCase &c : cases) {
        SCOPED_TRACE(c.label);
        Given(c.identity, c.nodes);
        if (c.record != nullptr) {
            GivenRecord(*c.record);
        } else {
            NoRecord();
        }
        EXPECT_EQ(Read(c.scene), c.code);
        EXPECT_EQ(Text(), c.text);
        // The whole list is compared, so an additional line fails a row just as a missing one
        // does.
        EXPECT_EQ(Logged(Logs()), c.lines);
    }
}

// The same rows and expected lines serve both identities, so the result cannot depend on the
// number of batteries. No count nodes are given either, and an attempt to open one would add an
// error line.
TEST_F(BatteryIdentityTest, BoardChangedStateOnEitherProduct) {
    const std::string info = "GetBoardChangedState bms_cycle base info BoardChanged=";
    const std::string out = "GetBoardChangedState BoardChanged out:";
    struct Row {
        const Record *record;
        int code;
        const char *text;
        Lines lines;
    };
    // Without a record the info line still appears and shows 0, so a 0 there does not prove that a
    // record was read; the error line after it and the code 1 do.
    const Row rows[] = {
        {&kBoardChanged,
         0,
         "1",
         {E("bms_cycle read oeminfo success\n"), I(info + "1\n"), I(out + "1\n")}},
        {&kBoardNegative,
         0,
         "-2",
         {E("bms_cycle read oeminfo success\n"), I(info + "-2\n"), I(out + "-2\n")}},
        {nullptr,
         1,
         "null",
         {E("bms_cycle read oeminfo fail\n"), I(info + "0\n"),
          E("GetBoardChangedState rmt_oeminfo_read error\n")}},
    };
    for (const char *identity : {kSingleIdentity, kFoldIdentity}) {
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(identity) + r.text);
            Given(identity, {});
            if (r.record != nullptr) {
                GivenRecord(*r.record);
            } else {
                NoRecord();
            }
            EXPECT_EQ(Read(KvSceneId::kBoardChanged), r.code);
            EXPECT_EQ(Text(), r.text);
            EXPECT_EQ(Logged(Logs()), r.lines);  // no product detection
        }
    }
}

// The field is handed over as 17 raw bytes. A serial of 17 characters therefore arrives without a
// terminator, which is why the comparisons below go by length and do not treat the buffer as a C
// string.
TEST_F(BatteryIdentityTest, SerialNumbersAreTheWholeFieldAndNothingAfterIt) {
    const std::string mainError = "GetMainBattOemSn rmt_oeminfo_read error\n";
    const std::string auxError = "GetAuxBattOemSn rmt_oeminfo_read error\n";
    struct Row {
        const char *label;
        std::string record;  // empty: no record 12
        KvSceneId scene;
        int code;
        std::string first17;  // the buffer's first 17 bytes
        Lines lines;
    };
    using enum KvSceneId;
    // An empty auxiliary serial leaves its field all zeros. Reading it is still a success with
    // code 0, unlike a missing record.
    const Record single = {.mainSn = "KVB4500A23C08417", .auxSn = ""};
    // The letters A to Q are 17 characters, one more than the usual serial, and leave no zero byte
    // in the field.
    const Record full = {.mainSn = "ABCDEFGHIJKLMNOPQ"};
    // The explicit lengths keep the zero byte in the expected strings; built from the literal
    // alone, they would stop before it.
    const Row rows[] = {
        {"16-character main serial",
         RecordBytes(single),
         kMainBatterySnOemInfo,
         0,
         std::string("KVB4500A23C08417\0", 17),
         {}},
        {"no auxiliary serial on one battery",
         RecordBytes(single),
         kAuxBatterySnOemInfo,
         0,
         std::string(17, '\0'),
         {}},
        {"auxiliary serial",
         RecordBytes(Record{}),
         kAuxBatterySnOemInfo,
         0,
         std::string("KVB2200A23C08418\0", 17),
         {}},
        {"a serial filling its field",
         RecordBytes(full),
         kMainBatterySnOemInfo,
         0,
         "ABCDEFGHIJKLMNOPQ",
         {}},
        {"no record, main",
         "",
         kMainBatterySnOemInfo,
         1,
         std::string("null\0", 5) + "",
         {E(mainError)}},
        {"no record, aux", "", kAuxBatterySnOemInfo, 1, std::string("null\0", 5), {E(auxError)}},
        {"a record of the wrong size",
         RecordBytes(Record{}, 259),
         kMainBatterySnOemInfo,
         1,
         std::string("null\0", 5),
         {E(mainError)}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.label);
        Given(kFoldIdentity, {});
        // Removing the record first means that an empty r.record leaves none in place.
        NoRecord();
        if (!r.record.empty()) WriteOemRecord(12, r.record.data(), r.record.size());
        memset(buf_, 0, sizeof(buf_));
        // The eight marks start directly behind the 17-byte field, so even a single terminator
        // written after a full serial would overwrite the first of them.
        memset(buf_ + 17, 'x', 8);
        Logs().Clear();
        // KvGetPwrState gets the very buffer prepared above, so bytes it does not write keep their
        // values for the two comparisons.
        EXPECT_EQ(KvGetPwrState(static_cast<uint32_t>(KvIdNumber(r.scene)), buf_), r.code);
        // The expected string's own length sets how much is compared: 17 bytes after a success,
        // but just 5 after a failure, the word null and its terminator.
        EXPECT_EQ(std::string(buf_, r.first17.size()), r.first17);
        EXPECT_EQ(std::string(buf_ + 17, 8), std::string(8, 'x')) << "nothing after the field";
        EXPECT_EQ(Logged(Logs()), r.lines);
    }
}

// One source changes before each further read and the others stay, so a product type, record or
// count kept from an earlier call would give a wrong number.
TEST_F(BatteryIdentityTest, EveryCallDetectsAndReadsAfresh) {
    // The nodes of both products are present from the start, so that rewriting the identity alone
    // can move the next read from the battery supply to the rt_battery pair.
    Given(kSingleIdentity, kFoldNodes);
    GivenRecord(kBases);
    EXPECT_EQ(Read(KvSceneId::kBattCycle), 0);
    EXPECT_EQ(Text(), "27");  // 7 + 20: one battery
    WriteNode(kIdentity, kFoldIdentity);
    EXPECT_EQ(Read(KvSceneId::kBattCycle), 0);
    // The larger of 100 + 20 and 90 + 50.
    EXPECT_EQ(Text(), "140");
    GivenRecord(kMainAhead);
    EXPECT_EQ(Read(KvSceneId::kBattCycle), 0);
    // The new main base of 60 lifts the main total to 160, above the unchanged 140.
    EXPECT_EQ(Text(), "160");
    WriteNode(kAuxCyclePath, "200\n");
    EXPECT_EQ(Read(KvSceneId::kAuxBattCycle), 0);
    // 200 plus the auxiliary base of 50, which kMainAhead leaves at its default.
    EXPECT_EQ(Text(), "250");
    NoRecord();
    // The serial read fails as soon as the record is gone, although earlier calls read that record
    // successfully.
    EXPECT_EQ(Read(KvSceneId::kMainBatterySnOemInfo), 1);
}

TEST_F(BatteryIdentityTest, CountsAreTakenWithinTheResultBuffer) {
    // A count node that fills all 1024 bytes with blanks leaves no terminator:
    // the count is read from those bytes alone (0), never from beyond them.
    Given(kSingleIdentity, {});
    // 2000 blanks are more than the read can take, so no zero byte from the buffer's initial state
    // is left to end the text.
    WriteNode(kBattCyclePath, std::string(2000, ' '));
    GivenRecord(kBases);
    // The heap block has exactly the size of the result buffer, so a memory checker can report an
    // access just past its end. The empty parentheses set it to zero.
    std::unique_ptr<char[]> exact(new char[CHARGER_RESULT_SIZE]());
    EXPECT_EQ(KvGetPwrState(static_cast<uint32_t>(KvIdNumber(KvSceneId::kBattCycle)), exact.get()),
              0);
    // A count of 0 plus the main base of 20.
    EXPECT_STREQ(exact.get(), "20");
}

}  // namespace
