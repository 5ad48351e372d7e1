// The running-test result reads: charge-mode test times, charge-test results
// with their classification, fg_term and the buck results, over small device
// roots, with their messages and the pause of a failed charge test.
#include <android/log.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "core/scene_table.h"
#include "read/kv_read.h"
#include "support/device_root_fixture.h"
#include "support/sleep_stub.h"

namespace {

using enum KvSceneId;

constexpr char kTimes[] = "/sys/class/kv_power/interface/rt_test_time";
// One file serves all nine charge-test scenes; each picks its line by label.
constexpr char kResults[] = "/sys/class/kv_power/interface/rt_test_result";
constexpr char kFgTermNode[] = "/sys/class/kv_power/interface/fg_term";
constexpr char kBuck[] = "/sys/class/kv_power/charger/charge_data/buck_test_result";
// Read just when a charge test has failed, before its code is classified.
constexpr char kDump[] = "/sys/class/kv_power/adsp_log/dump_log";

// Expected log lines, "I " or "E " and the message; every line is untagged.
std::string I(const std::string &m) { return "I " + m; }
std::string E(const std::string &m) { return "E " + m; }

// The message of a node that cannot be opened. ReadErr below is its counterpart for a node that
// opens but cannot be read.
std::string OpenErr(const char *node) {
    return E(std::string("KvPwrRead open: ") + node + " err\n");
}
std::string ReadErr(const char *node) {
    return E(std::string("KvPwrRead read: ") + node + " err\n");
}

// Gives each test a device root, a result buffer and a fresh record of log lines and sleeps. The
// usual order is to write the nodes, call Reset, read a scene, then compare the buffer, Logged()
// and SleepCalls(). A second read without Reset would see the text, lines and pauses of the first.
class TestResultsTest : public charger_test::DeviceRootTest {
  protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        Reset();
    }
    // A zero-filled buffer, or one that already holds text.
    void Reset(const std::string &before = "") {
        memset(buf_, 0, sizeof(buf_));
        // Copies no terminator: the zero fill before it supplies one when there is room. The text
        // must not be longer than buf_.
        memcpy(buf_, before.data(), before.size());
        Logs().Clear();
        charger_test::ResetSleepCalls();
    }
    int Read(KvSceneId id) { return KvGetPwrState(static_cast<uint32_t>(KvIdNumber(id)), buf_); }
    std::string Text() const { return std::string(buf_); }
    // Five bytes, so the terminator after the word is checked as well.
    bool IsNull() const { return memcmp(buf_, "null", 5) == 0; }
    std::vector<std::string> Logged() {
        std::vector<std::string> out;
        for (const charger_test::LogLine &l : Logs().Lines()) {
            EXPECT_FALSE(l.tag.has_value()) << l.message;
            // A line of any other priority gets "? ", which no expected line starts with, so it
            // shows up as a mismatch instead of being dropped.
            const char *p = l.priority == ANDROID_LOG_ERROR  ? "E "
                            : l.priority == ANDROID_LOG_INFO ? "I "
                                                             : "? ";
            out.push_back(p + l.message);
        }
        return out;
    }

    char buf_[CHARGER_RESULT_BUFFER_SIZE] = {};
};

// ---------------------------------------------------------------- charge_mode_types

struct ModeCase {
    const char *what;
    std::string times;
    std::string before;  // the buffer's text before the read
    std::string after;
};

// The items come out in the fixed order lvc, sc, mainsc, auxsc, dcp_sc, hsc, mainhsc, auxhsc, hvc,
// then the record for unnamed modes. A file word belongs to a mode when it begins with the mode's
// name in any case, so "SCP 4" fills the sc record but is printed as SCP. For "xyz 5, sc 2, abc
// 3", xyz and abc share the last record; abc overwrites xyz, and the result is "sc,2;abc,3".
const ModeCase kModeCases[] = {
    {"record order, not line order; a time of 0 is left out", "sc 60\nlvc 30\nhvc 0\n", "",
     "lvc,30;sc,60"},
    {"every named mode, file in reverse",
     "hvc 9\nauxhsc 8\nmainhsc 7\nhsc 6\ndcp_sc 5\nauxsc 4\nmainsc 3\nsc 2\nlvc 1\n", "",
     "lvc,1;sc,2;mainsc,3;auxsc,4;dcp_sc,5;hsc,6;mainhsc,7;auxhsc,8;hvc,9"},
    {"two lines for one mode: the later one", "sc 5\nlvc 1\nsc 7\n", "", "lvc,1;sc,7"},
    {"unnamed modes go to record 9, after the named ones, the last one kept",
     "xyz 5\nsc 2\nabc 3\n", "", "sc,2;abc,3"},
    {"names are prefixes, any case; the words stay as written", "SCP 4\nMainSC 3\nlvcx 2\n", "",
     "lvcx,2;SCP,4;MainSC,3"},
    {"appended to a caller's text", "lvc 1\n", "prev:", "prev:lvc,1"},
    {"no time of 1 or more: the caller's text stays, semicolons included", "sc 0\nlvc -3\n",
     "keep;me", "keep;me"},
    {"no time of 1 or more into a zero-filled buffer", "sc 0\n", "", ""},
    {"empty file", "", "", ""},
    {"empty lines are skipped", "\n\nsc 5\n\n", "", "sc,5"},
    {"words of exactly 7 characters", "mainhsc 1234567\n", "", "mainhsc,1234567"},
    {"the time is read as atoi reads it", "sc 5min\nlvc abc\nhvc +2\n", "", "sc,5min;hvc,+2"},
    {"more words than two", "sc 5 extra words\n", "", "sc,5"},
};

TEST_F(TestResultsTest, ChargeModeTypesCases) {
    for (const ModeCase &c : kModeCases) {
        SCOPED_TRACE(c.what);
        WriteNode(kTimes, c.times);
        // The starting text matters here, since this scene appends to the buffer instead of
        // replacing it.
        Reset(c.before);
        EXPECT_EQ(Read(kChargeModeTypes), 0);
        EXPECT_EQ(Text(), c.after);
        EXPECT_TRUE(charger_test::SleepCalls().empty());
    }
}

TEST_F(TestResultsTest, ChargeModeTypesLogsEachStep) {
    WriteNode(kTimes, "sc 60\nlvc 30\nhvc 0\n");
    EXPECT_EQ(Read(kChargeModeTypes), 0);
    // The first message shows two line ends: the file's own and the one the message adds. Each
    // item is appended with a semicolon and logged; hvc has time 0 and gets no line. The final
    // semicolon is then cut, so "lvc,30;sc,60;" is returned as "lvc,30;sc,60".
    EXPECT_EQ(Logged(), (std::vector<std::string>{
                            I("KvGetRtChargeMode rt_test_time sc 60\nlvc 30\nhvc 0\n\n"),
                            I("KvGetRtChargeMode para lvc,30;\n"),
                            I("KvGetRtChargeMode para lvc,30;sc,60;\n"),
                            I("KvGetRtChargeMode p is ;\n"),
                            I("KvGetRtChargeMode charge_mode_types lvc,30;sc,60\n"),
                        }));
}

// Each read answers from its own lines: flags and items of an earlier read,
// even one that failed half-way, do not come back.
TEST_F(TestResultsTest, ChargeModeTypesForgetsEarlierReads) {
    // The third step is the telling one: "sc 5" is parsed before "broken" fails the read, and the
    // fourth step must still give "lvc,1" and not "lvc,1;sc,5". The last step shows that a time of
    // 0 leaves nothing behind from before.
    const struct {
        const char *times;
        int code;
        const char *after;
    } steps[] = {
        {"sc 5\nlvc 3\nqq 4\n", 0, "lvc,3;sc,5;qq,4"},
        {"hvc 4\n", 0, "hvc,4"},
        {"sc 5\nbroken\n", 1, "null"},
        {"lvc 1\n", 0, "lvc,1"},
        {"sc 0\n", 0, ""},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.times);
        WriteNode(kTimes, s.times);
        Reset();
        EXPECT_EQ(Read(kChargeModeTypes), s.code);
        EXPECT_EQ(Text(), s.after);
    }
}

// A word may have at most 7 characters. "mainhscx" and "12345678" have 8, so the line is rejected
// as a whole instead of being cut short. One bad line fails the read even when good lines came
// before it, as in "sc 5" followed by "lvc".
TEST_F(TestResultsTest, ChargeModeTypesFailures) {
    const struct {
        const char *what;
        std::string times;  // empty: the node breaks as `missing` says
        bool missing;
        std::vector<std::string> lines;
    } cases[] = {
        {"node missing", "", true, {OpenErr(kTimes)}},
        {"one word",
         "sc 5\nlvc\n",
         false,
         {I("KvGetRtChargeMode rt_test_time sc 5\nlvc\n\n"),
          E("KvGetRtChargeMode unable to parse input lvc\n")}},
        {"a first word of 8 characters",
         "mainhscx 1\n",
         false,
         {I("KvGetRtChargeMode rt_test_time mainhscx 1\n\n"),
          E("KvGetRtChargeMode unable to parse input mainhscx 1\n")}},
        {"a time of 8 characters",
         "sc 12345678\n",
         false,
         {I("KvGetRtChargeMode rt_test_time sc 12345678\n\n"),
          E("KvGetRtChargeMode unable to parse input sc 12345678\n")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.missing) {
            MakeMissing(kTimes);
        } else {
            WriteNode(kTimes, c.times);
        }
        Reset();
        // Marks the eight bytes behind "null" and its terminator. They must survive, which shows
        // that a failed read writes five bytes at the start and does not clear the rest of the
        // buffer.
        memset(buf_ + 5, 'x', 8);
        EXPECT_EQ(Read(kChargeModeTypes), 1);
        EXPECT_TRUE(IsNull());
        EXPECT_EQ(std::string(buf_ + 5, 8), "xxxxxxxx");
        EXPECT_EQ(Logged(), c.lines);
    }
    // The node opens but reading it fails, so the message is the read error, and no line with the
    // file's text comes before it.
    MakeUnreadable(kTimes);
    Reset();
    EXPECT_EQ(Read(kChargeModeTypes), 1);
    EXPECT_EQ(Logged(), std::vector<std::string>{ReadErr(kTimes)});
}

// A caller's buffer with no room left for the items, or with no terminator.
TEST_F(TestResultsTest, ChargeModeTypesAppendThatDoesNotFit) {
    WriteNode(kTimes, "sc 5\n");
    // The semicolon counts towards the space even though it is cut later. 1019 characters plus the
    // 5 of "sc,5;" make 1024, which leaves no byte for the terminator, so the append is refused.
    // The second length fills the result size completely, so no terminator is found within it.
    for (size_t held : {size_t{1019}, size_t{CHARGER_RESULT_SIZE}}) {
        SCOPED_TRACE(held);
        Reset(std::string(held, 'a'));
        EXPECT_EQ(Read(kChargeModeTypes), 1);
        EXPECT_TRUE(IsNull());
        std::vector<std::string> lines = Logged();
        // ASSERT, because lines[1] is read next; the first line is the logged file text.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], E("KvGetRtChargeMode strncat_s error\n"));
    }
    Reset(std::string(1018, 'a'));  // 1018 + "sc,5;" is the most that fits
    EXPECT_EQ(Read(kChargeModeTypes), 0);
    EXPECT_EQ(Text(), std::string(1018, 'a') + "sc,5");
}

// ---------------------------------------------------------------- charge tests

std::string Classified(const char *type, int errcode, int info) {
    return std::string("type=") + type + ",errcode=" + std::to_string(errcode) +
           ",info=" + std::to_string(info);
}

struct ChargeTestCase {
    const char *what;
    KvSceneId scene;
    std::string results;
    int code;
    std::string text;  // "null" for a failed read
    bool paused;
};

// A file word matches when it begins with the scene's label, in any case, and the first match with
// a code that is not negative decides. For "scp 0, sc 5" the label sc already matches scp, so the
// answer is 0 and the 5 is not reached. For "mainsc 0, sc 3" the word mainsc does not begin with
// sc, so the second line gives 3. This differs from the mode times, where the later of two lines
// is kept.
const ChargeTestCase kChargeTestCases[] = {
    {"passed, after a line of another mode", kScResult, "lvc 0\nsc 0\n", 0, "0", false},
    {"failed: classified", kScResult, "sc 15\n", 0, Classified("adapter protocol", 701009053, 15),
     true},
    {"a negative code is skipped", kScResult, "sc -1\n", 1, "null", false},
    {"a negative code is skipped, a later line taken", kScResult, "sc -5\nsc 0\n", 0, "0", false},
    {"the first line of the label wins", kScResult, "sc 0\nsc 33\n", 0, "0", false},
    {"sc takes a longer word that begins with it", kScResult, "scp 0\nsc 5\n", 0, "0", false},
    {"mainsc is not a prefix of sc", kMainscResult, "sc 0\n", 1, "null", false},
    {"sc is not a prefix of mainsc", kScResult, "mainsc 0\nsc 3\n", 0,
     Classified("other", 701009056, 3), true},
    {"labels in any case", kHscResult, "HSC 0\n", 0, "0", false},
    {"no line of the label", kBuckscResult, "sc 0\nlvc 0\n", 1, "null", false},
    {"empty file", kLvcResult, "", 1, "null", false},
    {"the code as written", kLvcResult, "lvc 0000000\n", 0, "0000000", false},
    {"a code that atoi reads as 0", kLvcResult, "lvc zero\n", 0, "zero", false},
};

TEST_F(TestResultsTest, ChargeTestResultCases) {
    for (const ChargeTestCase &c : kChargeTestCases) {
        SCOPED_TRACE(c.what);
        WriteNode(kResults, c.results);
        // The dump node is there but empty, so a failed test can read it without adding any text.
        WriteNode(kDump, "");
        Reset();
        EXPECT_EQ(Read(c.scene), c.code);
        EXPECT_EQ(Text(), c.text);
        // A failed test pauses once for one second. Passed tests and failed reads do not pause at
        // all, so the list must then be empty.
        EXPECT_EQ(charger_test::SleepCalls(),
                  c.paused ? std::vector<unsigned>{1} : std::vector<unsigned>{});
    }
}

// Each of the nine scenes finds its own label's line in one file.
TEST_F(TestResultsTest, EachChargeTestSceneTakesItsLabel) {
    // Each label has a code of its own, so the info value tells which line was taken. All nine
    // codes lie outside the classified ranges, which keeps the type and errcode the same for every
    // scene. The lines stand in another order than the scenes, with hsc before sc, so position in
    // the file cannot give the answer.
    WriteNode(kResults,
              "hvc 101\nlvc 102\nhsc 104\nsc 103\nmainsc 105\nmainhsc 106\nauxsc 107\n"
              "auxhsc 108\nbucksc 109\n");
    WriteNode(kDump, "");
    const struct {
        KvSceneId scene;
        int info;
    } scenes[] = {
        {kHvcResult, 101},   {kLvcResult, 102},    {kScResult, 103},
        {kHscResult, 104},   {kMainscResult, 105}, {kMainhscResult, 106},
        {kAuxscResult, 107}, {kAuxhscResult, 108}, {kBuckscResult, 109},
    };
    for (const auto &s : scenes) {
        SCOPED_TRACE(KvIdNumber(s.scene));
        Reset();
        EXPECT_EQ(Read(s.scene), 0);
        EXPECT_EQ(Text(), Classified("other", 701009056, s.info));
    }
}

// The bounds of each record are exclusive; codes on them are "other".
TEST_F(TestResultsTest, ClassificationBounds) {
    WriteNode(kDump, "");
    // The values come in pairs around each bound. 10 and 19 are "other" while 11 and 18 are
    // "adapter protocol", so that record holds 11 to 18; in the same way "charge ic" holds 31 to
    // 36 and "charge software" 51 and 52. 9999999 is the largest code that fits in a word of 7
    // characters.
    const struct {
        int code;
        const char *type;
        int errcode;
    } cases[] = {
        {1, "other", 701009056},
        {10, "other", 701009056},
        {11, "adapter protocol", 701009053},
        {18, "adapter protocol", 701009053},
        {19, "other", 701009056},
        {30, "other", 701009056},
        {31, "charge ic", 701009054},
        {36, "charge ic", 701009054},
        {37, "other", 701009056},
        {50, "other", 701009056},
        {51, "charge software", 701009055},
        {52, "charge software", 701009055},
        {53, "other", 701009056},
        {9999999, "other", 701009056},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        WriteNode(kResults, "sc " + std::to_string(c.code) + "\n");
        Reset();
        EXPECT_EQ(Read(kScResult), 0);
        EXPECT_EQ(Text(), Classified(c.type, c.errcode, c.code));
    }
}

TEST_F(TestResultsTest, FailedChargeTestLogsDumpsAndPauses) {
    // The dump lands in the buffer first; the classification replaces it.
    const std::string dump = "adsp log: a dump longer than the classification of the code\n";
    // The dump must stay longer than the classification text: the length computed below is an
    // unsigned subtraction and would wrap otherwise.
    WriteNode(kDump, dump);
    WriteNode(kResults, "lvc 0\nsc 15\n");
    const std::string text = Classified("adapter protocol", 701009053, 15);
    EXPECT_EQ(Read(kScResult), 0);
    EXPECT_EQ(Text(), text);
    // The classification has 47 characters and its terminator, so it covers the first 48 bytes of
    // the 60-byte dump. The 12 bytes after that still hold the dump's tail, which proves that the
    // dump was read into this buffer first.
    EXPECT_EQ(std::string(buf_ + text.size() + 1, dump.size() - text.size() - 1),
              dump.substr(text.size() + 1));
    EXPECT_EQ(charger_test::SleepCalls(), std::vector<unsigned>{1});
    // The lines of sc_result up to the dump, for a file and the code it gives.
    auto upToDump = [](const std::string &results, int code) {
        return std::vector<std::string>{
            I("KvGetRtTestResult testScene is 36\n"),
            I("KvGetRtTestResult rt_test_result " + results + "\n"),
            I("KvGetRtTestResult label is sc\n"),
            I("KvGetRtTestResult rt_test_result sc " + std::to_string(code) + "\n"),
            I("KvGetRtTestResult charge mode fail sleep 1s dump adsp log\n"),
        };
    };
    std::vector<std::string> lines = upToDump("lvc 0\nsc 15\n", 15);
    lines.push_back(I("KvGetChargeErrorCode : " + text + "\n"));
    EXPECT_EQ(Logged(), lines);

    // An unclassified code is logged as an error; a missing dump node does not
    // stop the classification.
    MakeMissing(kDump);
    // 19 is the exclusive upper bound of "adapter protocol", so it falls through to "other".
    WriteNode(kResults, "sc 19\n");
    Reset();
    EXPECT_EQ(Read(kScResult), 0);
    EXPECT_EQ(Text(), Classified("other", 701009056, 19));
    EXPECT_EQ(charger_test::SleepCalls(), std::vector<unsigned>{1});
    // The open error of the dump node stands between the pause message and the classification. The
    // pause itself still takes place once.
    lines = upToDump("sc 19\n", 19);
    lines.push_back(OpenErr(kDump));
    lines.push_back(E("KvGetChargeErrorCode fail:type=other,errcode=701009056,info=19\n"));
    EXPECT_EQ(Logged(), lines);
}

TEST_F(TestResultsTest, ChargeTestResultFailures) {
    // Logged before the file is opened, so it is the one line that also precedes an open or read
    // error.
    const std::string head[] = {I("KvGetRtTestResult testScene is 38\n")};
    const struct {
        const char *what;
        std::string results;
        std::vector<std::string> tail;  // after the lines of the read, label and text
    } cases[] = {
        {"one word", "mainsc\n", {E("KvGetRtTestResult unable to parse input mainsc\n")}},
        {"a first word of 8 characters",
         "mainsc_x 0\n",
         {E("KvGetRtTestResult unable to parse input mainsc_x 0\n")}},
        {"a code of 8 characters",
         "mainsc 12345678\n",
         {E("KvGetRtTestResult unable to parse input mainsc 12345678\n")}},
        {"a bad line after the match is not reached", "mainsc 0\nbad\n", {}},
        {"no line of the label: no further message", "sc 0\n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteNode(kResults, c.results);
        Reset();
        // The expected result is derived from the file text: a case that begins with "mainsc 0"
        // passes, any other must fail. A new passing case with a different first line would need
        // this condition changed.
        const bool matches = c.results.starts_with("mainsc 0");
        EXPECT_EQ(Read(kMainscResult), matches ? 0 : 1);
        EXPECT_EQ(Text(), matches ? "0" : "null");
        // The file text is logged before the label, and parse errors follow both. In the case with
        // "bad" on the second line the search stops at the match, so no error appears.
        std::vector<std::string> lines = {head[0],
                                          I("KvGetRtTestResult rt_test_result " + c.results + "\n"),
                                          I("KvGetRtTestResult label is mainsc\n")};
        if (matches) lines.push_back(I("KvGetRtTestResult rt_test_result mainsc 0\n"));
        for (const std::string &l : c.tail) lines.push_back(l);
        EXPECT_EQ(Logged(), lines);
    }
    for (bool missing : {true, false}) {
        if (missing) {
            MakeMissing(kResults);
        } else {
            MakeUnreadable(kResults);
        }
        Reset();
        EXPECT_EQ(Read(kMainscResult), 1);
        EXPECT_TRUE(IsNull());
        // No label line is expected here, because the label is logged after a successful read.
        EXPECT_EQ(Logged(), (std::vector<std::string>{
                                head[0], missing ? OpenErr(kResults) : ReadErr(kResults)}));
    }
}

// The exported table is read at every classification: a change made by a
// component shows at the next read.
TEST_F(TestResultsTest, ClassificationFollowsChangesToRtErrCodeInfo) {
    // The table is global and outlives this test, so it is copied first and put back at the end.
    // The checks in between are EXPECT and not ASSERT, since an ASSERT that failed would return
    // before the table is restored.
    RtErrCodeRecord saved[RT_ERR_CODE_INFO_COUNT];
    memcpy(saved, RtErrCodeInfo, sizeof(saved));
    WriteNode(kDump, "");
    WriteNode(kResults, "sc 3\n");
    EXPECT_EQ(Read(kScResult), 0);
    EXPECT_EQ(Text(), Classified("other", 701009056, 3));

    // The last two numbers are exclusive bounds: 0 and 5 hold the codes 1 to 4, and so the 3 that
    // was "other" a moment ago.
    RtErrCodeRecord added = {"battery", 701009099, 0, 5};
    RtErrCodeInfo[3] = added;
    Reset();
    EXPECT_EQ(Read(kScResult), 0);
    EXPECT_EQ(Text(), Classified("battery", 701009099, 3));

    // An earlier record that now also holds the code comes first.
    RtErrCodeInfo[0].infoLow = 2;
    Reset();
    EXPECT_EQ(Read(kScResult), 0);
    // With its lower bound at 2, record 0 holds 3 to 18. Code 3 now lies in records 0 and 3, and
    // the lower index wins.
    EXPECT_EQ(Text(), Classified("adapter protocol", 701009053, 3));

    // A type that fills its field without a terminator is printed up to the field's end.
    memset(RtErrCodeInfo[0].type, 't', RT_ERR_CODE_TYPE_SIZE);
    Reset();
    EXPECT_EQ(Read(kScResult), 0);
    // Printing must stop at the size of the field; otherwise it would run on into the fields
    // behind it. The temporary string lives until the end of this statement, so its pointer stays
    // valid for the call.
    EXPECT_EQ(Text(), Classified(std::string(RT_ERR_CODE_TYPE_SIZE, 't').c_str(), 701009053, 3));
    memcpy(RtErrCodeInfo, saved, sizeof(saved));
}

// ---------------------------------------------------------------- fg_term

TEST_F(TestResultsTest, FgTermCases) {
    // A line with an underscore is dropped before it is split, so "a_b" is no parse error although
    // it is one word, and "soc_fg 9" cannot match. When no line gives a value the answer is 1 with
    // code 0, which makes an empty file a success, unlike for the charge tests. The value's log
    // line names the label fg, not the word in the file, so "FGx 7" is logged as "fg 7".
    const struct {
        const char *what;
        const char *lines;
        int code;
        const char *text;
        bool logged;  // the rt_test_result line
    } cases[] = {
        {"a line with an underscore is skipped", "fg_term 5\nfg 3\n", 0, "3", true},
        {"a skipped line is not parsed", "a_b\nfg 2\n", 0, "2", true},
        {"negative values are skipped", "fg -2\nfg 4\n", 0, "4", true},
        {"fg in any case, as a prefix", "x 1\nFGx 7\n", 0, "7", true},
        {"no fg line: 1", "ab 3\nsoc_fg 9\n", 0, "1", false},
        {"empty file: 1", "", 0, "1", false},
        {"one word", "fg\n", 1, "null", false},
        {"a word of 8 characters", "fgfgfgfg 1\n", 1, "null", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteNode(kFgTermNode, c.lines);
        // The old text must vanish: this scene replaces the buffer's contents where
        // charge_mode_types appends to them.
        Reset("previous text");
        EXPECT_EQ(Read(kFgTerm), c.code);
        EXPECT_EQ(Text(), c.text);
        std::vector<std::string> lines;
        if (c.logged)
            lines.push_back(I(std::string("KvGetFgTermStatus rt_test_result fg ") + c.text + "\n"));
        // The error quotes the offending line without its line end. Cutting one character from the
        // whole text works because the failing cases hold exactly one line.
        if (c.code != 0) {
            std::string line(c.lines);
            line.pop_back();
            lines.push_back(E("KvGetFgTermStatus unable to parse input " + line + "\n"));
        }
        EXPECT_EQ(Logged(), lines);
    }
    // A missing node fails the read, while an empty one answered 1 above.
    MakeMissing(kFgTermNode);
    Reset();
    EXPECT_EQ(Read(kFgTerm), 1);
    EXPECT_EQ(Logged(), std::vector<std::string>{OpenErr(kFgTermNode)});
}

// ---------------------------------------------------------------- buck results

TEST_F(TestResultsTest, BuckScenesTakeTheirLabels) {
    // Two rules differ from the charge tests: a negative value is returned as it stands, and words
    // may have up to 15 characters instead of 7. As there, the first line that begins with the
    // label in any case wins, so "AUXBUCKS 4" is taken before "auxbuck 5".
    const struct {
        const char *what;
        std::string lines;
        KvSceneId scene;
        int code;
        std::string text;
    } cases[] = {
        {"allbuck", "allbuck 0\nmainbuck 1\nauxbuck -2\n", kAllbuckResult, 0, "0"},
        {"mainbuck", "allbuck 0\nmainbuck 1\nauxbuck -2\n", kMainbuckResult, 0, "1"},
        {"a negative value is an answer", "allbuck 0\nmainbuck 1\nauxbuck -2\n", kAuxbuckResult, 0,
         "-2"},
        {"the first line of the label, any case, as a prefix", "x 1\nAUXBUCKS 4\nauxbuck 5\n",
         kAuxbuckResult, 0, "4"},
        {"words of 15 characters", "allbuck 123456789012345\n", kAllbuckResult, 0,
         "123456789012345"},
        {"no line of the label", "mainbuck 1\n", kAllbuckResult, 1, "null"},
        {"empty file", "", kAllbuckResult, 1, "null"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteNode(kBuck, c.lines);
        Reset("previous text");
        EXPECT_EQ(Read(c.scene), c.code);
        EXPECT_EQ(Text(), c.text);
        std::vector<std::string> lines = {
            I("KvGetBuckTestResult buck_test_result_path : " + c.lines + "\n")};
        // The success line starts with the scene's name from the scene table, as in
        // "allbuck_result:0". A search that finds no label logs nothing beyond the file text.
        if (c.code == 0)
            lines.push_back(
                I(std::string(kv::SceneById(KvIdNumber(c.scene))->name) + ":" + c.text + "\n"));
        EXPECT_EQ(Logged(), lines);
    }
}

TEST_F(TestResultsTest, BuckResultFailures) {
    // This message has no line end, unlike the open and read errors that are logged just before
    // it.
    const std::string failLine = E("KvGetBuckTestResult read buck_test_result_path fail");
    MakeMissing(kBuck);
    EXPECT_EQ(Read(kAllbuckResult), 1);
    EXPECT_TRUE(IsNull());
    EXPECT_EQ(Logged(), (std::vector<std::string>{OpenErr(kBuck), failLine}));

    MakeUnreadable(kBuck);
    Reset();
    EXPECT_EQ(KvGetBuckTestResult(KvIdNumber(kAllbuckResult), buf_), 1);
    EXPECT_EQ(Logged(), (std::vector<std::string>{ReadErr(kBuck), failLine}));

    // A line without a value, a value of 16 characters and a first word of 16 characters: the last
    // two are one over the limit of 15.
    for (const char *line : {"allbuck", "allbuck 1234567890123456", "allbuckallbuckal 1"}) {
        SCOPED_TRACE(line);
        WriteNode(kBuck, std::string(line) + "\n");
        Reset();
        EXPECT_EQ(Read(kAllbuckResult), 1);
        EXPECT_TRUE(IsNull());
        EXPECT_EQ(
            Logged(),
            (std::vector<std::string>{
                I("KvGetBuckTestResult buck_test_result_path : " + std::string(line) + "\n\n"),
                E(std::string("KvGetBuckTestResult unable to parse input ") + line)}));
    }
}

// Only the first 1023 bytes of the file count: a value that ends in byte
// 1024 loses its last character.
TEST_F(TestResultsTest, BuckResultKeepsTheFirst1023Bytes) {
    // Eleven characters that must end exactly at byte 1024, so that the "2" is the one character
    // cut off.
    const std::string last = "\nallbuck 12";
    std::string text;
    while (text.size() + 6 + last.size() + 4 <= CHARGER_RESULT_SIZE) text += "pad 0\n";
    // The padding loop stops at 1008 characters. This adds "p ", three zeros and the 11 characters
    // of the last line, 16 in all, which makes 1024. The loop's margin of 4 leaves room for at
    // least two zeros, so the filler line always has a value and parses.
    text += "p " + std::string(CHARGER_RESULT_SIZE - last.size() - text.size() - 2, '0') + last;
    ASSERT_EQ(text.size(), size_t{CHARGER_RESULT_SIZE});
    WriteNode(kBuck, text);
    EXPECT_EQ(Read(kAllbuckResult), 0);
    EXPECT_EQ(Text(), "1");
}

TEST_F(TestResultsTest, KvGetBuckTestResultTakesAnyScenePosition) {
    WriteNode(kBuck, "lvc 1\nsc 4\nwireless 7\nbatt 8\n");
    // The argument is a position in the scene table, which can differ from the scene's id. The
    // label is the part of the scene's name before the first underscore: wireless_succ looks for
    // "wireless" and finds 7, batt_status looks for "batt" and finds 8.
    const struct {
        int32_t position;
        const char *text;
    } cases[] = {
        {KvIdNumber(kScResult), "4"},  // the label sc, in the buck result file
        {24, "7"},                     // position 24 holds wireless_succ (id 26)
        {69, "8"},                     // position 69 holds batt_status (id 70)
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position);
        Reset();
        EXPECT_EQ(KvGetBuckTestResult(c.position, buf_), 0);
        EXPECT_EQ(Text(), c.text);
    }
    // A scene name without an underscore is its own label.
    WriteNode(kBuck, "capacity 87\n");
    Reset();
    EXPECT_EQ(KvGetBuckTestResult(KvIdNumber(kCapacity), buf_), 0);
    EXPECT_EQ(Text(), "87");
}

// Refused arguments: nothing is read and nothing is logged.
TEST_F(TestResultsTest, KvGetBuckTestResultChecksItsArguments) {
    WriteNode(kBuck, "allbuck 0\n");
    EXPECT_EQ(KvGetBuckTestResult(KvIdNumber(kAllbuckResult), nullptr), 2);
    // Both arguments are wrong here, and the 2 shows that the null buffer is checked before the
    // position.
    EXPECT_EQ(KvGetBuckTestResult(-1, nullptr), 2);
    for (int32_t id : {-1, KV_SCENE_COUNT, KV_SCENE_COUNT + 1, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(id);
        Reset("untouched");
        EXPECT_EQ(KvGetBuckTestResult(id, buf_), 3);
        // A refused position leaves the buffer alone, whereas a read that fails writes "null" into
        // it.
        EXPECT_EQ(Text(), "untouched");
    }
    EXPECT_TRUE(Logged().empty());
    // The 1 is an ordinary failed read, since the file holds no line for that scene's label; a
    // refused position would give 3. This call does read the node and log, so it has to follow the
    // check for an empty log.
    EXPECT_EQ(KvGetBuckTestResult(KV_SCENE_COUNT - 1, buf_), 1);  // the last position is valid
}

// ---------------------------------------------------------------- the route

// Every scene of the family answers through the read entry point.
TEST_F(TestResultsTest, EntryPointReachesEveryScene) {
    WriteNode(kTimes, "sc 1\n");
    WriteNode(kResults,
              "hvc 0\nlvc 0\nsc 0\nhsc 0\nmainsc 0\nmainhsc 0\nauxsc 0\nauxhsc 0\nbucksc 0\n");
    WriteNode(kFgTermNode, "fg 6\n");
    WriteNode(kBuck, "allbuck 2\nmainbuck 3\nauxbuck 4\n");
    // The values differ between fg_term and the three buck scenes, so a name routed to the wrong
    // one of these would show.
    const struct {
        const char *scene;
        const char *text;
    } cases[] = {
        {"charge_mode_types", "sc,1"},
        {"hvc_result", "0"},
        {"lvc_result", "0"},
        {"sc_result", "0"},
        {"hsc_result", "0"},
        {"mainsc_result", "0"},
        {"mainhsc_result", "0"},
        {"auxsc_result", "0"},
        {"auxhsc_result", "0"},
        {"bucksc_result", "0"},
        {"fg_term", "6"},
        {"allbuck_result", "2"},
        {"mainbuck_result", "3"},
        {"auxbuck_result", "4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scene);
        Reset();
        // Goes in by scene name, where the other tests pass a number, so the lookup of the name is
        // covered too.
        EXPECT_EQ(KvCommGetPowerState(c.scene, buf_), 0);
        EXPECT_EQ(Text(), c.text);
    }
    // The same scenes once more with all four files gone: each must report 1 and leave "null",
    // including fg_term, whose default of 1 needs a readable file.
    for (const char *node : {kTimes, kResults, kFgTermNode, kBuck}) MakeMissing(node);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scene);
        Reset();
        EXPECT_EQ(KvCommGetPowerState(c.scene, buf_), 1);
        EXPECT_TRUE(IsNull());
    }
}

}  // namespace
