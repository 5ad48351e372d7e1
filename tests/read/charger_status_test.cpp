// The charger status reads: wall and non-standard charger, adaptor type (its
// charger type text alone, whatever an earlier read left), charger online,
// charger types, adapter power, turbo charging and the two wireless
// transmitter tests with their current windows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/read/node_read_test.h"

namespace {

using namespace read_test;  // E, I, Logged, Node, OpenErr, ...

// Paths below the device root that these reads open, each standing for one piece of charger state.
// A test builds a set of nodes with Given, which first removes everything under /sys, then calls
// Read, which zeroes the buffer, clears the log and reads one scene. The return code, the text and
// the logged lines are then compared with a table row. Because Given starts from nothing, a node
// that a row leaves out is missing, and the open error it causes belongs in the expected lines.
constexpr char kChargerType[] = "/sys/class/kv_power/charger/charge_data/chargerType";
constexpr char kFcp[] = "/sys/class/kv_power/charger/charge_data/fcp_support";
constexpr char kDcDetect[] = "/sys/class/kv_power/charger/direct_charger/adaptor_detect";
constexpr char kScDetect[] = "/sys/class/kv_power/charger/direct_charger_sc/adaptor_detect";
constexpr char kUsb[] = "/sys/class/power_supply/usb/online";
constexpr char kWireless[] = "/sys/class/power_supply/Wireless/online";
constexpr char kSupportMode[] = "/sys/class/kv_power/adapter/support_mode";
constexpr char kTurbo[] = "/sys/class/kv_power/interface/charge_turbo_enable";
constexpr char kTxStatus[] = "/sys/class/kv_power/charger/wireless_tx/tx_status";
constexpr char kTxAvg[] = "/sys/class/kv_power/charger/wireless_tx/tx_iin_avg";
constexpr char kAuxTxStatus[] = "/sys/class/kv_power/charger/wireless_aux_tx/tx_status";
constexpr char kAuxTxAvg[] = "/sys/class/kv_power/charger/wireless_aux_tx/tx_iin_avg";

// Adds a view of the raw buffer to the shared fixture. Text() stops at the first zero byte, so it
// can't show leftovers from an earlier, longer read that sit behind the terminator.
class ChargerStatusTest : public read_test::NodeReadTest {
  protected:
    // The whole buffer: the text and everything after it.
    std::string Whole() const { return std::string(buf_, CHARGER_RESULT_SIZE); }
};

// One row for the tests that check a single scene per set of nodes. In these tables a code of 1
// goes with the text "null", while a code of 0 may go with an empty text.
struct Case {
    const char *label;
    std::vector<Node> nodes;
    int code;
    const char *text;
    Lines lines;
};

TEST_F(ChargerStatusTest, MainsOnlineAndNonStandardChargerTestTheStandardType) {
    struct Row {
        const char *node;  // chargerType; nullptr: missing
        const char *mains;
        const char *nonStandard;
        int typeLogged;
    };
    // The number is taken from the start of the text: leading blanks are skipped and the rest
    // ignored, so " 3 volts" counts as 3, and an empty node counts as 0. Type 3 answers "1" for
    // mains and "0" for non-standard; 2, 0 and -3 answer the other way round.
    const Row rows[] = {
        {"3\n", "1", "0", 3}, {"2\n", "0", "1", 2},   {" 3 volts", "1", "0", 3},
        {"", "0", "1", 0},    {"-3\n", "0", "1", -3},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.node);
        // One set of nodes serves both scenes. Read clears the log each time, so each log check
        // sees the line of its own scene only.
        Given({{kChargerType, r.node}});
        EXPECT_EQ(Read(KvSceneId::kMainsOnline), 0);
        EXPECT_EQ(Text(), r.mains);
        EXPECT_EQ(Logged(Logs()),
                  Lines{E("KvCheckMainsOnline type is " + std::to_string(r.typeLogged) + "\n")});
        EXPECT_EQ(Read(KvSceneId::kNonStandardCharger), 0);
        EXPECT_EQ(Text(), r.nonStandard);
        EXPECT_EQ(Logged(Logs()), Lines{E("kv_pwr_get_non_standard_charger type is " +
                                          std::to_string(r.typeLogged) + "\n")});
    }
    // Both scenes give the same closing message, and both kinds of failure end in code 1 and
    // "null". Only the first line, from the open or from the read, tells the failures apart.
    for (KvSceneId id : {KvSceneId::kMainsOnline, KvSceneId::kNonStandardCharger}) {
        for (bool missing : {true, false}) {
            SCOPED_TRACE(std::to_string(KvIdNumber(id)) + (missing ? " missing" : " unreadable"));
            Given({{kChargerType, missing ? nullptr : kUnreadable}});
            EXPECT_EQ(Read(id), 1);
            EXPECT_EQ(Text(), "null");
            EXPECT_EQ(Logged(Logs()),
                      (Lines{missing ? OpenErr(kChargerType) : ReadErr(kChargerType),
                             E("charger_type_path read fail\n")}));
        }
    }
}

// The FCP node is looked at first. If it is missing or its text begins with 0, the SC detect node
// decides: a 0 there answers "10", and anything else, or no node, leads to the charger type. An
// unreadable FCP or SC node ends the read with "null", although a good charger type is there to
// fall back on.
TEST_F(ChargerStatusTest, AdaptorTypeHoldsExactlyTheTextItAnswersWith) {
    // The logged line is this prefix, the text and a newline. Node text keeps its own newline, so
    // a charger type of "2\n" is logged with two, while the fixed answer "10" is logged with one.
    const std::string fcpType = "KvGetPwrState fcp charge type = ";
    const std::string scType = "KvGetPwrState sc type = ";
    const std::string scChargeType = "KvGetPwrState sc charge type = ";
    const std::vector<Case> cases = {
        {"FCP supported: the charger type",
         {{kFcp, "1\n"}, {kChargerType, "2\n"}},
         0,
         "2\n",
         {I(fcpType + "2\n\n")}},
        {"FCP supported, longer FCP text: none of it stays",
         {{kFcp, "1 supported\n"}, {kChargerType, "3\n"}},
         0,
         "3\n",
         {I(fcpType + "3\n\n")}},
        {"FCP supported, charger type missing: empty answer, still 0",
         {{kFcp, "1\n"}},
         0,
         "",
         {OpenErr(kChargerType), I(fcpType + "\n")}},
        {"FCP supported, charger type unreadable: its code is not looked at",
         {{kFcp, "1\n"}, {kChargerType, kUnreadable}},
         0,
         "",
         {ReadErr(kChargerType), I(fcpType + "\n")}},
        {"empty FCP node counts as supported",
         {{kFcp, ""}, {kChargerType, "3\n"}},
         0,
         "3\n",
         {I(fcpType + "3\n\n")}},
        {"no FCP, SC adaptor detected: 10",
         {{kFcp, "0\n"}, {kScDetect, "0\n"}, {kChargerType, "3\n"}},
         0,
         "10",
         {I(scType + "10\n")}},
        {"no FCP node, SC adaptor detected",
         {{kScDetect, "0\n"}},
         0,
         "10",
         {OpenErr(kFcp), I(scType + "10\n")}},
        {"FCP text beginning with 0",
         {{kFcp, "01\n"}, {kScDetect, "0\n"}},
         0,
         "10",
         {I(scType + "10\n")}},
        {"SC detect text longer than the charger type: no stale bytes",
         {{kFcp, "0\n"}, {kScDetect, "-19\n"}, {kChargerType, "3\n"}},
         0,
         "3\n",
         {I(scChargeType + "3\n\n")}},
        {"SC detect node missing: the charger type",
         {{kFcp, "0\n"}, {kChargerType, "5\n"}},
         0,
         "5\n",
         {OpenErr(kScDetect), I(scChargeType + "5\n\n")}},
        {"neither FCP nor SC, charger type missing",
         {{kFcp, "0\n"}, {kScDetect, "1\n"}},
         1,
         "null",
         {OpenErr(kChargerType), I(scChargeType + "\n")}},
        {"neither FCP nor SC, charger type unreadable",
         {{kFcp, "0\n"}, {kScDetect, "1\n"}, {kChargerType, kUnreadable}},
         1,
         "null",
         {ReadErr(kChargerType), I(scChargeType + "\n")}},
        {"FCP node unreadable",
         {{kFcp, kUnreadable}, {kChargerType, "3\n"}},
         1,
         "null",
         {ReadErr(kFcp)}},
        {"SC detect node unreadable",
         {{kFcp, "0\n"}, {kScDetect, kUnreadable}, {kChargerType, "3\n"}},
         1,
         "null",
         {ReadErr(kScDetect)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Given(c.nodes);
        EXPECT_EQ(Read(KvSceneId::kAdaptorType), c.code);
        EXPECT_EQ(Logged(Logs()), c.lines);
        // A charger type answer is compared over the whole result size, because the FCP or SC text
        // read before it may be longer: "-19\n" has four bytes and "3\n" only two. The answer "10"
        // and the failures are compared as text up to the first zero.
        if (c.code == 0 && std::string(c.text) != "10") {
            // The charger type's text and nothing else: zeros up to the buffer's end.
            std::string expected(c.text);
            // The zeros become part of the string's length, so the comparison covers them too. An
            // expected empty answer turns into a buffer of nothing but zeros.
            expected.resize(CHARGER_RESULT_SIZE, '\0');
            EXPECT_EQ(Whole(), expected);
        } else {
            EXPECT_EQ(Text(), c.text);
        }
    }
}

// The answer is "1" when the sum of the two nodes isn't 0, so 2 + 0 is online and 1 + -1 is
// offline. A missing wireless node counts as 0 and is only logged, but a missing wired node fails
// the read. An unreadable node fails it on either side. The ret in the log is 1 for a failed open
// and 2 for a failed read, while the scene returns 1 for both.
TEST_F(ChargerStatusTest, ChargerOnlineAddsWiredAndWireless) {
    const std::string absent = "KvGetChargerOnline wireless not exist, ignore it\n";
    const std::vector<Case> cases = {
        {"wired only, no wireless supply",
         {{kUsb, "1\n"}},
         0,
         "1",
         {OpenErr("KvPwrReadInt", kWireless), E(absent)}},
        {"wireless only", {{kUsb, "0\n"}, {kWireless, "1\n"}}, 0, "1", {}},
        {"neither", {{kUsb, "0\n"}, {kWireless, "0\n"}}, 0, "0", {}},
        {"a sum of 0 is offline", {{kUsb, "1\n"}, {kWireless, "-1\n"}}, 0, "0", {}},
        {"any non-zero sum is online", {{kUsb, "2\n"}, {kWireless, "0\n"}}, 0, "1", {}},
        {"wired node missing",
         {{kWireless, "1\n"}},
         1,
         "null",
         {OpenErr("KvPwrReadInt", kUsb), E("KvGetChargerOnline ret=1 usbOnline=0")}},
        {"wired node unreadable",
         {{kUsb, kUnreadable}, {kWireless, "1\n"}},
         1,
         "null",
         {E("KvGetChargerOnline ret=2 usbOnline=0")}},
        {"wireless node unreadable",
         {{kUsb, "1\n"}, {kWireless, kUnreadable}},
         1,
         "null",
         {E("KvGetChargerOnline ret=2 wirelessOnline=0")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Given(c.nodes);
        EXPECT_EQ(Read(KvSceneId::kChargerOnline), c.code);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Logged(Logs()), c.lines);
    }
}

// The direct-charge node is tried first and answers "10" on a 0; then the SC node answers "12" on
// a 0; only then does the charger type count, with 5 when it can't be read. The real charger type
// ignores both detect nodes, so the same nodes can give "12" and "3". Neither scene fails, even
// with no node at all.
TEST_F(ChargerStatusTest, ChargerTypePrefersDetectedAdaptors) {
    struct Row {
        const char *label;
        std::vector<Node> nodes;
        const char *chargerType;
        const char *realChargerType;
    };
    // A detect node that can't be read counts as not detected, so the search goes on to the next
    // node. Answers are printed numbers, hence "3" without the newline that the adaptor type scene
    // keeps.
    const Row rows[] = {
        {"direct-charge adaptor",
         {{kDcDetect, "0\n"}, {kScDetect, "0\n"}, {kChargerType, "3\n"}},
         "10",
         "3"},
        {"SC adaptor", {{kDcDetect, "1\n"}, {kScDetect, "0\n"}, {kChargerType, "3\n"}}, "12", "3"},
        {"SC adaptor, direct-charge node unreadable",
         {{kDcDetect, kUnreadable}, {kScDetect, "0\n"}, {kChargerType, "3\n"}},
         "12",
         "3"},
        {"no detect nodes: the kernel's type", {{kChargerType, "2\n"}}, "2", "2"},
        {"nothing detected",
         {{kDcDetect, "1\n"}, {kScDetect, "1\n"}, {kChargerType, "4\n"}},
         "4",
         "4"},
        {"charger type missing", {{kDcDetect, "1\n"}, {kScDetect, "1\n"}}, "5", "5"},
        {"charger type unreadable",
         {{kDcDetect, "1\n"}, {kScDetect, "1\n"}, {kChargerType, kUnreadable}},
         "5",
         "5"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.label);
        Given(r.nodes);
        EXPECT_EQ(Read(KvSceneId::kChargerType), 0);
        EXPECT_EQ(Text(), r.chargerType);
        EXPECT_EQ(Read(KvSceneId::kRealChargerType), 0);
        EXPECT_EQ(Text(), r.realChargerType);
    }
    // The other two nodes are missing here, so trying either of them would log an open error. An
    // empty log shows that the search stopped at the first node.
    Given({{kDcDetect, "0\n"}});
    Read(KvSceneId::kChargerType);
    EXPECT_EQ(Logged(Logs()), Lines{}) << "a detected adaptor reads no further node";
    // With no nodes at all, each step logs its failed open, and the order of the three lines pins
    // the order in which the nodes are tried.
    Given({});
    Read(KvSceneId::kChargerType);
    EXPECT_EQ(Logged(Logs()),
              (Lines{OpenErr("KvPwrReadInt", kDcDetect), OpenErr("KvPwrReadInt", kScDetect),
                     OpenErr("KvPwrReadInt", kChargerType)}));
}

TEST_F(ChargerStatusTest, AdapterModeIsTheHighestSupportedPower) {
    // The value works as a bit mask: bit 2 gives 100, bit 1 gives 66, bit 0 gives 22, and the
    // highest one set wins. So 6 (binary 110) gives 100 and 3 (binary 011) gives 66. 8 sets none
    // of the three and gives 0, and -1 sets them all and gives 100.
    const std::pair<const char *, int> modes[] = {
        {"6\n", 100}, {"3\n", 66}, {"1\n", 22}, {"8\n", 0}, {"7", 100}, {"-1\n", 100}, {"", 0}};
    for (const auto &[node, power] : modes) {
        SCOPED_TRACE(node);
        Given({{kSupportMode, node}});
        EXPECT_EQ(Read(KvSceneId::kAdapterMode), 0);
        EXPECT_EQ(Text(), std::to_string(power));
        // std::stoi throws on an empty string, so the empty node gets its expected value of 0
        // here. The trailing newline does no harm, since stoi stops at it.
        const int mode = std::string(node).empty() ? 0 : std::stoi(node);
        EXPECT_EQ(Logged(Logs()),
                  Lines{E("KvCheckAdapterMode: support_mode=" + std::to_string(mode) +
                          ", adapter_power=" + std::to_string(power) + "\n")});
    }
    // A missing node is a failure, unlike an empty one, which answers 0 with code 0.
    Given({});
    EXPECT_EQ(Read(KvSceneId::kAdapterMode), 1);
    EXPECT_EQ(Text(), "null");
    EXPECT_EQ(Logged(Logs()),
              (Lines{OpenErr(kSupportMode),
                     E("KvCheckAdapterMode adapter_support_mode_path read fail\n")}));
}

// The text must hold two words of at most seven letters, split by a blank or a newline. The first
// must begin with "dcp" in either case, and the second is the answer exactly as written, whether
// digit or word. Text that doesn't fit this shape is logged whole, but a well-formed text with
// another label fails without a line.
TEST_F(ChargerStatusTest, TurboEnableAnswersOnlyForTheDcpLabel) {
    const std::string parse = "get_charger_turbo_enable unable to parse input ";
    // The log names the label as "dcp" whatever the node held, so "DCP" and "dcpx" lead to the
    // same line.
    const std::string answer = "get_charger_turbo_enable get_charger_turbo_enable dcp ";
    const std::vector<Case> cases = {
        {"dcp and a digit", {{kTurbo, "dcp 1\n"}}, 0, "1", {I(answer + "1\n")}},
        {"label in capitals, words on two lines",
         {{kTurbo, "DCP\n0\n"}},
         0,
         "0",
         {I(answer + "0\n")}},
        {"a label beginning with dcp", {{kTurbo, "dcpx on"}}, 0, "on", {I(answer + "on\n")}},
        {"a seven-letter value",
         {{kTurbo, "dcp 1234567"}},
         0,
         "1234567",
         {I(answer + "1234567\n")}},
        {"another label: no message", {{kTurbo, "sdp 1\n"}}, 1, "null", {}},
        {"a label of eight letters",
         {{kTurbo, "dcpturbo 1\n"}},
         1,
         "null",
         {E(parse + "dcpturbo 1\n\n")}},
        {"a value of eight letters",
         {{kTurbo, "dcp 12345678\n"}},
         1,
         "null",
         {E(parse + "dcp 12345678\n\n")}},
        {"one word only", {{kTurbo, "dcp\n"}}, 1, "null", {E(parse + "dcp\n\n")}},
        {"node missing", {}, 1, "null", {OpenErr(kTurbo), E("charger_turbo read fail\n")}},
        {"node unreadable",
         {{kTurbo, kUnreadable}},
         1,
         "null",
         {ReadErr(kTurbo), E("charger_turbo read fail\n")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Given(c.nodes);
        EXPECT_EQ(Read(KvSceneId::kChargeTurboEnable), c.code);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Logged(Logs()), c.lines);
    }
}

// The two transmitters' differences, as the tests see them.
struct Tx {
    KvSceneId id;
    const char *status;
    const char *avg;
    // E or I: the main transmitter logs its lines as errors and the auxiliary one as information.
    // Failed opens and reads are logged as errors for both.
    std::string (*line)(const std::string &);
    // Ends in 0x because the status follows in hexadecimal, whereas the current in the other line
    // is decimal.
    std::string statusLine;
    std::string avgLine;
};

const Tx kMain = {KvSceneId::kWirelessTxTest,
                  kTxStatus,
                  kTxAvg,
                  E,
                  "KvGetWltxState wireless txTest, txStatus = 0x",
                  "KvGetWltxState wireless txIinAvg = "};
const Tx kAux = {KvSceneId::kWirelessAuxTxTest,
                 kAuxTxStatus,
                 kAuxTxAvg,
                 I,
                 "KvGetAuxWltxState wireless_aux_tx_test, txStatus = 0x",
                 "KvGetAuxWltxState wireless aux txIinAvg = "};

// A status that is missing, unreadable or 0 answers "0", and 1 answers "1". From 2 to 15 the
// current node is read: inside the window the answer is "160", outside it the rows with status 3
// answer "3", and an unreadable current gives "161". Any other status, negative ones included,
// also gives "161". The code is 0 throughout.
TEST_F(ChargerStatusTest, WirelessTransmitterTestsNeverFailAndJudgeTheCurrentWindow) {
    struct Row {
        const Tx *tx;
        const char *status;  // nullptr: missing
        const char *avg;     // nullptr: missing
        const char *value;
        const char *hex;  // status as logged; nullptr: no status line
        bool readsAvg;    // a running status (2 to 15): the current node is read
        int avgLogged;    // -1: no current line
    };
    // A negative status is logged as its 32-bit pattern, so -5 shows as fffffffb. A current of
    // 1100 tells the two windows apart: it is too high for the main transmitter and still inside
    // for the auxiliary one.
    const Row rows[] = {
        // status alone
        {&kMain, nullptr, "500\n", "0", nullptr, false, -1},
        {&kMain, kUnreadable, "500\n", "0", nullptr, false, -1},
        {&kMain, "0\n", "500\n", "0", "0", false, -1},
        {&kMain, "1\n", "500\n", "1", "1", false, -1},
        {&kMain, "16\n", "500\n", "161", "10", false, -1},
        {&kMain, "-1\n", "500\n", "161", "ffffffff", false, -1},
        // running: the window of the main transmitter is 51 to 999 mA
        {&kMain, "2\n", "500\n", "160", "2", true, 500},
        {&kMain, "15\n", "500\n", "160", "f", true, 500},
        {&kMain, "3\n", "50\n", "3", "3", true, 50},
        {&kMain, "3\n", "51\n", "160", "3", true, 51},
        {&kMain, "3\n", "999\n", "160", "3", true, 999},
        {&kMain, "3\n", "1000\n", "3", "3", true, 1000},
        {&kMain, "3\n", "1100\n", "3", "3", true, 1100},
        {&kMain, "3\n", kUnreadable, "161", "3", true, -1},
        // the current node missing leaves the status text: the average is the status
        {&kMain, "3\n", nullptr, "3", "3", true, 3},
        // the auxiliary transmitter's window is 51 to 1199 mA
        {&kAux, nullptr, "500\n", "0", nullptr, false, -1},
        {&kAux, "1\n", "500\n", "1", "1", false, -1},
        {&kAux, "16\n", "500\n", "161", "10", false, -1},
        {&kAux, "-5\n", "500\n", "161", "fffffffb", false, -1},
        {&kAux, "3\n", "50\n", "3", "3", true, 50},
        {&kAux, "3\n", "51\n", "160", "3", true, 51},
        {&kAux, "3\n", "1100\n", "160", "3", true, 1100},
        {&kAux, "3\n", "1199\n", "160", "3", true, 1199},
        {&kAux, "3\n", "1200\n", "3", "3", true, 1200},
        {&kAux, "3\n", kUnreadable, "161", "3", true, -1},
        {&kAux, "3\n", nullptr, "3", "3", true, 3},
    };
    for (const Row &r : rows) {
        const Tx &tx = *r.tx;
        // The null checks are needed because building a std::string from a null pointer is
        // undefined.
        SCOPED_TRACE(std::string(tx.status) + " " + (r.status ? r.status : "(missing)") + " " +
                     (r.avg ? r.avg : "(missing)"));
        Given({{tx.status, r.status}, {tx.avg, r.avg}});
        EXPECT_EQ(Read(tx.id), 0);
        EXPECT_EQ(Text(), r.value);
        // Expected lines are added in the order in which the read logs them: status failure,
        // status value, current failure, current value. A missing current node gives both of the
        // last two, since the status left in the buffer is then logged as the current.
        Lines lines;
        if (r.status == nullptr) lines.push_back(OpenErr(tx.status));
        // This compares addresses, not text, as Given does. A row has to use kUnreadable itself; a
        // literal with the same letters could be written to the node as plain content.
        if (r.status == kUnreadable) lines.push_back(ReadErr(tx.status));
        if (r.hex != nullptr) lines.push_back(tx.line(tx.statusLine + r.hex + "\n"));
        // A current node that can't be read matters only for a running status. For any other
        // status it isn't opened and leaves no line.
        if (r.readsAvg && r.avg == nullptr) lines.push_back(OpenErr(tx.avg));
        if (r.readsAvg && r.avg == kUnreadable) lines.push_back(ReadErr(tx.avg));
        if (r.avgLogged >= 0) {
            lines.push_back(tx.line(tx.avgLine + std::to_string(r.avgLogged) + "mA\n"));
        }
        EXPECT_EQ(Logged(Logs()), lines);
    }
}

TEST_F(ChargerStatusTest, StatusIsTakenWithinTheResultBuffer) {
    // A status node that fills all 1024 bytes with blanks leaves no terminator:
    // the status is read from those bytes alone (0), never from beyond them.
    Given({{kTxStatus, std::string(2000, ' ').c_str()}});
    // A heap block of exactly the result size, zeroed by the (). The fixture's buffer is longer,
    // so a parse that ran past the end would find a zero there and go unnoticed, while here a
    // memory checker can catch it.
    std::unique_ptr<char[]> exact(new char[CHARGER_RESULT_SIZE]());
    EXPECT_EQ(
        KvGetPwrState(static_cast<uint32_t>(KvIdNumber(KvSceneId::kWirelessTxTest)), exact.get()),
        0);
    // Blanks alone parse as 0, and a status of 0 answers "0". The comparison also needs the
    // terminator that the short answer puts after it.
    EXPECT_STREQ(exact.get(), "0");
}

TEST_F(ChargerStatusTest, EntryPointAnswersTheseScenesByName) {
    // Type 3 makes mains_online answer "1", and status 3 with 500 mA lies inside the main window,
    // so wireless_tx_test answers "160". The support mode node is left out so that the third call
    // fails.
    Given({{kChargerType, "3\n"}, {kTxStatus, "3\n"}, {kTxAvg, "500\n"}});
    char buf[CHARGER_RESULT_BUFFER_SIZE] = {};
    EXPECT_EQ(KvCommGetPowerState("mains_online", buf), 0);
    EXPECT_STREQ(buf, "1");
    // Cleared between calls so that an answer left by the call before can't pass for a new one.
    memset(buf, 0, sizeof(buf));
    EXPECT_EQ(KvCommGetPowerState("wireless_tx_test", buf), 0);
    EXPECT_STREQ(buf, "160");
    memset(buf, 0, sizeof(buf));
    EXPECT_EQ(KvCommGetPowerState("adapter_mode", buf), 1);
    EXPECT_STREQ(buf, "null");
}

}  // namespace
