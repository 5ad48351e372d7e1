// The charge-path writes: the exact order of writes and pauses of every scene
// and selection, the result rule of each sequence under missing and refusing
// nodes at each step, the hiz state that "chrg_enable" obeys, and the values
// that are refused before anything is written.
#include <android/log.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "charger_interface.h"
#include "support/device_root_fixture.h"
#include "support/open_hook.h"
#include "support/sleep_stub.h"
#include "tests/write/charge_nodes.h"
#include "tests/write/node_journal.h"
#include "write/kv_write.h"

namespace {

using namespace write_test;

// What one call left behind. Steps hold node accesses and pauses in one list, so comparing the
// list checks their order relative to each other and not just their presence.
struct Done {
    // At the level of one write, 0 is success, 1 a missing node and 3 a refused write. Many
    // sequences fold a failure into 1, while a few hand the write's own code through.
    int code;
    std::vector<std::string> steps;
    // The handler's own lines, "E: ..." or "I: ...": neither the entry lines
    // nor the primitives' failure lines.
    std::vector<std::string> messages;
};

// Runs a scene against nodes that exist but are empty, then compares the recorded steps with a
// literal list. The usual round is Fresh, then PlanFault if a fault is wanted, then Set, which
// returns a Done for the checks.
class ChargePathTest : public charger_test::DeviceRootTest {
  protected:
    // The base fixture comes first because the nodes are created under its device root. The
    // journal is reset last, so a test starts with no steps from this preparation.
    void SetUp() override {
        DeviceRootTest::SetUp();
        for (const char *node : kChargeNodes) WriteNode(node, "");
        // The flag outlives a single test, and a leftover 1 would make "chrg_enable" write
        // nothing, so it is cleared both here and in TearDown.
        hizFlag.store(0);
        ResetNodeJournal();
    }
    void TearDown() override {
        hizFlag.store(0);
        DeviceRootTest::TearDown();
    }

    // Starts a case afresh: no steps, sleeps, lines or planned faults.
    void Fresh() {
        // Fresh leaves hizFlag and the node contents alone. The hiz tests depend on the flag
        // surviving it, and the gadget test on the state it wrote beforehand, so a loop that may
        // set the flag has to clear it itself.
        ResetNodeJournal();
        charger_test::ResetSleepCalls();
        Logs().Clear();
    }

    // Takes the code as an argument so that the call under test has finished before the body reads
    // the journal and the log. It clears nothing: two calls without a Fresh between them show up
    // together in the second result.
    Done Collect(int code) {
        Done done{code, Steps(), {}};
        for (const charger_test::LogLine &l : Logs().Lines()) {
            const std::string &m = l.message;
            // Matches the start of the line only, so a handler message that opens with its
            // function name stays in: "KvSetRtChargeMode input invalid 12" begins with neither
            // "[Kv" nor "KvPwr" and is kept, while "[KvSetPwrState] testScene: ..." is dropped.
            if (m.starts_with("[Kv") || m.starts_with("KvPwr")) continue;
            // Whatever is not of info priority gets the "E: " mark, so a warning would be reported
            // as an error here.
            done.messages.push_back((l.priority == ANDROID_LOG_INFO ? "I: " : "E: ") + m);
        }
        return done;
    }

    // Goes through the text interface, so the parsing of the value is tested along with the
    // handler behind it.
    Done Set(const std::string &scene, const std::string &value) {
        return Collect(KvCommSetPowerState(scene.c_str(), value.c_str()));
    }
};

// Concatenates step lists in the order given, which lets a case put a shared run of steps, such as
// modeStart or Sweep(), beside its own.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string> &p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A row that leaves messages out still makes a claim: the handler must then log no line of its
// own.
struct SequenceCase {
    const char *scene;
    const char *value;
    int code;
    std::vector<std::string> steps;
    std::vector<std::string> messages = {};
};

// Every scene and selection with every node in place.
TEST_F(ChargePathTest, EachSceneWritesAndPausesInItsOrder) {
    // Switching the adaptor off reads the gadget file before overwriting it, since the old content
    // picks the word to write. The file is empty in this test, which gives "deviceoff".
    const std::string usbOff[] = {std::string(kUsbGadget) + " read", Wrote(kUsbGadget, "deviceoff"),
                                  Wrote(kPlugUsb, "stopsink")};
    const std::vector<std::string> usbOffSteps(std::begin(usbOff), std::end(usbOff));
    // Switching on needs no read: the device side is started whatever the gadget file holds.
    const std::vector<std::string> usbOn = {Wrote(kUsbGadget, "deviceon"),
                                            Wrote(kPlugUsb, "startsink")};
    // The opening shared by the selections other than the three buck ones: everything off, a pause
    // of one second, then dcp on. The selection's own path is written after it.
    const std::vector<std::string> modeStart = {Path("all", 0), Sleep(1), Path("dcp", 1)};
    // Scenes differ in how they treat a number above 1. "adaptor_online" "7" writes 1 to its
    // paths, as "1" does, and "disable_high_volt_charge" "7" just runs the sweep, but
    // "buck_chrg_only" "5" carries the 5 into dcp and the q4 flag. In "charge_mode_setting" a
    // number selects by position: "7" gives the steps of "auxhsc", and "12" lies past the last
    // mode, 11. The mmi scenes write the text as received, so "0042" keeps its zeros, and
    // "q4_discharge" compares exactly, so a capital or a trailing space selects the other branch.
    const SequenceCase cases[] = {
        {"chrg_enable", "1", 0, {Path("all", 1)}},
        {"chrg_enable", "0", 0, {Path("all", 0)}},
        {"chrg_enable", "2", 0, {Path("all", 2)}},
        {"hiz", "1", 0, {Path("all", 0), Sleep(3), Wrote(kWatchdog, "1"), Wrote(kEnableHiz, "1")}},
        {"hiz", "0", 0, {Path("all", 1), Sleep(3), Wrote(kWatchdog, "0"), Wrote(kEnableHiz, "0")}},
        {"adaptor_online", "1", 0, Join({{Path("lvc", 1), Path("sc", 1), Path("dcp", 1)}, usbOn})},
        {"adaptor_online", "7", 0, Join({{Path("lvc", 1), Path("sc", 1), Path("dcp", 1)}, usbOn})},
        {"adaptor_online",
         "0",
         0,
         Join({{Path("lvc", 0), Path("sc", 0), Path("dcp", 0), Sleep(3)}, usbOffSteps}),
         {"I: write deviceoff\n"}},
        {"charge_mode_setting", "lvc", 0, Join({modeStart, {Path("lvc", 1)}})},
        {"charge_mode_setting", "sc", 0, Join({modeStart, {Path("sc", 1)}})},
        {"charge_mode_setting", "hsc", 0, Join({modeStart, {Path("hsc", 1)}})},
        {"charge_mode_setting", "hvc", 0, Join({modeStart, {Path("hvc", 1)}})},
        {"charge_mode_setting", "mainsc", 0,
         Join({modeStart, {Path("mainsc", 1), Sleep(1), Path("sc", 1)}})},
        {"charge_mode_setting", "auxsc", 0,
         Join({modeStart, {Path("auxsc", 1), Sleep(1), Path("sc", 1)}})},
        {"charge_mode_setting", "dcp_sc", 0,
         Join({modeStart, {Path("dcp_sc", 1), Sleep(1), Path("sc", 1)}})},
        {"charge_mode_setting", "mainhsc", 0,
         Join({modeStart, {Path("mainhsc", 1), Sleep(1), Path("hsc", 1)}})},
        {"charge_mode_setting", "auxhsc", 0,
         Join({modeStart, {Path("auxhsc", 1), Sleep(1), Path("hsc", 1)}})},
        {"charge_mode_setting", "allbuck", 0, {Path("dcp", 1), Path("dcp_aux", 1)}},
        {"charge_mode_setting", "mainbuck", 0, {Path("dcp", 1), Path("dcp_aux", 0)}},
        {"charge_mode_setting", "auxbuck", 0, {Path("dcp", 0), Path("dcp_aux", 1)}},
        {"charge_mode_setting", "7", 0,
         Join({modeStart, {Path("auxhsc", 1), Sleep(1), Path("hsc", 1)}})},
        {"charge_mode_setting", "12", 1, {}, {"E: KvSetRtChargeMode input invalid 12\n"}},
        {"charge_mode_setting",
         "2147483647",
         1,
         {},
         {"E: KvSetRtChargeMode input invalid 2147483647\n"}},
        {"buck_chrg_only", "0", 0, {Path("all", 1), Wrote(kQ4Start, "0")}},
        {"buck_chrg_only", "1", 0,
         Join({Sweep(), {Sleep(1), Path("dcp", 1), Path("dcp_aux", 0), Wrote(kQ4Start, "1")}})},
        {"buck_chrg_only", "5", 0,
         Join({Sweep(), {Sleep(1), Path("dcp", 5), Path("dcp_aux", 0), Wrote(kQ4Start, "5")}})},
        {"aux_buck_chrg_only", "0", 0, {Path("all", 1), Wrote(kIinThermal, "hidl dcp_aux 0#0")}},
        {"aux_buck_chrg_only", "3", 0,
         Join({Sweep(),
               {Sleep(1), Path("dcp", 0), Path("dcp_aux", 3),
                Wrote(kIinThermal, "hidl dcp_aux 0#2000")}})},
        {"disable_high_volt_charge", "0", 0, {Path("all", 1)}},
        {"disable_high_volt_charge", "7", 0, Sweep()},
        {"q4_discharge", "mainbuck", 0, {Wrote(kEnableHiz, "1"), Path("all", 0)}},
        {"q4_discharge", "auxbuck", 0, {Wrote(kEnableHiz, "1"), Path("all", 0)}},
        {"q4_discharge", "MAINBUCK", 0, {Wrote(kEnableHiz, "0"), Path("all", 1)}},
        {"q4_discharge", "mainbuck ", 0, {Wrote(kEnableHiz, "0"), Path("all", 1)}},
        {"q4_discharge", "allbuck", 0, {Wrote(kEnableHiz, "0"), Path("all", 1)}},
        {"q4_discharge", "", 0, {Wrote(kEnableHiz, "0"), Path("all", 1)}},
        {"hvdc_mmi_test",
         "1",
         0,
         {Path("sc", 1), Path("hsc", 0), Path("lvc", 0), Wrote(kDcMmiStatus, "1")}},
        {"hvdc_mmi_test",
         "0",
         0,
         {Path("sc", 1), Path("hsc", 1), Path("lvc", 1), Wrote(kDcMmiStatus, "0")}},
        {"hvdc_mmi_test",
         "0042",
         0,
         {Path("sc", 1), Path("hsc", 0), Path("lvc", 0), Wrote(kDcMmiStatus, "0042")}},
        {"hsc_mmi_test",
         "1",
         0,
         {Path("hsc", 1), Path("sc", 0), Path("lvc", 0), Wrote(kDcMmiStatus, "1")}},
        {"hsc_mmi_test",
         "0",
         0,
         {Path("hsc", 1), Path("sc", 1), Path("lvc", 1), Wrote(kDcMmiStatus, "0")}},
    };
    for (const SequenceCase &c : cases) {
        // The quotes around the value make an empty value or a trailing space visible when a row
        // fails.
        SCOPED_TRACE(std::string(c.scene) + " \"" + c.value + "\"");
        Fresh();
        Done done = Set(c.scene, c.value);
        EXPECT_EQ(done.code, c.code);
        EXPECT_EQ(done.steps, c.steps);
        EXPECT_EQ(done.messages, c.messages);
        // "hiz" "1" leaves the flag set. Clearing it after each row keeps the rows independent, so
        // they can be reordered or added to without a "chrg_enable" row being ignored.
        hizFlag.store(0);
    }
}

// Spells the nameless records out as literal text instead of comparing with Sweep(), so this
// expectation does not rest on the helper that the other tests share.
TEST_F(ChargePathTest, TheSweepWritesTwelveRecordsThreeOfThemWithoutAName) {
    Fresh();
    EXPECT_EQ(KvDisableHighVoltChargeTest(1), 0);
    const std::vector<std::string> steps = Steps();
    // An ASSERT, because the loop below indexes entries 9 to 11 and would read past the end of a
    // shorter list.
    ASSERT_EQ(steps.size(), 12u);
    // The two spaces in "hidl  0" enclose an empty path name. These are the last three records,
    // and the twelfth matters most: its result is the one the sweep returns.
    for (size_t i = 9; i < 12; ++i)
        EXPECT_EQ(steps[i], std::string(kEnableCharger) + " <- hidl  0");
}

// The USB gadget file says whether the phone was the host.
TEST_F(ChargePathTest, AdaptorOffSwitchesOffTheGadgetSideItReads) {
    struct Case {
        const char *state;
        const char *word;
    };
    // The host word may stand anywhere in the content, as the second row shows with text before it
    // and a newline after it, but its case must match. Everything else here, the empty file
    // included, counts as the device side.
    const Case cases[] = {
        {"USB_STATE_HOST_xx", "hostoff"},
        {"CONFIGURED USB_STATE_HOST\n", "hostoff"},
        {"USB_STATE_DEVICE\n", "deviceoff"},
        {"usb_state_host", "deviceoff"},
        {"", "deviceoff"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        // The state has to be in place before the scene runs, because the sequence reads it back
        // in its fifth step, after three path writes and the pause, and right before writing the
        // same node.
        WriteNode(kUsbGadget, c.state);
        Fresh();
        Done done = Set("adaptor_online", "0");
        EXPECT_EQ(done.code, 0);
        EXPECT_EQ(done.steps, (std::vector<std::string>{
                                  Path("lvc", 0), Path("sc", 0), Path("dcp", 0), Sleep(3),
                                  std::string(kUsbGadget) + " read", Wrote(kUsbGadget, c.word),
                                  Wrote(kPlugUsb, "stopsink")}));
        // The logged word must be the one written, so the choice made from the gadget state is
        // checked in both places.
        EXPECT_EQ(done.messages,
                  std::vector<std::string>{"I: write " + std::string(c.word) + "\n"});
    }
}

// Opens are counted separately for each node, and a read counts too. In "adaptor_online" "0" the
// first open of the gadget node is the read, while in "adaptor_online" "1" it is already the
// write, so the same ordinal 1 hits different steps.
struct PlannedFault {
    const char *node;
    int ordinal;  // the node's n-th open in the sequence
    Fault fault;
};

// The log is not part of these cases. Only the returned code and the steps are compared, with a
// faulted step still listed at the place where it was tried.
struct FaultCase {
    // Tells apart rows that share scene and value; it goes into the failure trace and has no
    // effect on the run.
    const char *label;
    const char *scene;
    const char *value;
    std::vector<PlannedFault> faults;
    int code;
    std::vector<std::string> steps;
};

// Short names for the two faults, to keep the table readable: kGone is a node that is not there,
// and kFull one that is there but rejects the write.
constexpr Fault kGone = Fault::kMissing;
constexpr Fault kFull = Fault::kRefusing;

// Takes just the node, as a missing node is recorded without the text that was meant for it. That
// is why a failed "all" write and a failed "dcp" write both read the same in the lists below.
std::string Missing(const char *node) { return std::string(node) + " missing"; }
// Takes the whole step, as a refused write is recorded together with the text that was tried.
std::string Refused(const std::string &step) { return step + " refused"; }

// Only a refused write (3) fails a sequence, and only where its rule says so;
// a missing node (1) never does, and later steps run unless a rule returns.
TEST_F(ChargePathTest, EachResultRuleUnderMissingAndRefusingNodes) {
    const std::string gadgetRead = std::string(kUsbGadget) + " read";
    // The sweep's result is that of its twelfth write. A refusal there makes both buck scenes
    // return 1 and "disable_high_volt_charge" return 3, although the steps after the sweep still
    // run in the buck scenes.
    std::vector<std::string> sweepLastRefused = Sweep();
    sweepLastRefused.back() = Refused(sweepLastRefused.back());
    // A refusal of the first record does not stop the sweep: the other eleven still follow, and
    // the returned code stays 0.
    std::vector<std::string> sweepFirstRefused = Sweep();
    sweepFirstRefused.front() = Refused(sweepFirstRefused.front());
    // A missing node at the twelfth record gives 1 from "disable_high_volt_charge", which returns
    // the code of the write unchanged.
    std::vector<std::string> sweepLastMissing = Sweep();
    sweepLastMissing.back() = Missing(kEnableCharger);
    // The steps of "mainsc" after the common opening: the mode's own path, a pause, then its
    // companion sc. The companion is tried even when the mode's write is refused.
    const std::vector<std::string> mainscTail = {Path("mainsc", 1), Sleep(1), Path("sc", 1)};

    // The ordinals follow the order of writes. "adaptor_online" opens enable_charger for lvc, sc
    // and dcp as 1, 2 and 3; the mode scenes use 1 for all, 2 for dcp, 3 for the mode and 4 for
    // its companion; after a sweep dcp is 13 and dcp_aux 14. Similar scenes differ in what counts:
    // a refused dcp_aux fails "mainbuck" and "aux_buck_chrg_only" but not "allbuck" or
    // "buck_chrg_only". A missing sc skips dcp and the pause, yet the USB steps still run.
    // "q4_discharge" makes both writes and returns the larger code, so 1 and 3 give 3.
    const FaultCase cases[] = {
        {"refused", "chrg_enable", "1", {{kEnableCharger, 1, kFull}}, 1, {Refused(Path("all", 1))}},
        {"missing", "chrg_enable", "1", {{kEnableCharger, 1, kGone}}, 1, {Missing(kEnableCharger)}},

        {"all refused: stop",
         "hiz",
         "1",
         {{kEnableCharger, 1, kFull}},
         1,
         {Refused(Path("all", 0))}},
        {"all missing: go on",
         "hiz",
         "1",
         {{kEnableCharger, 1, kGone}},
         0,
         {Missing(kEnableCharger), Sleep(3), Wrote(kWatchdog, "1"), Wrote(kEnableHiz, "1")}},
        {"watchdog missing",
         "hiz",
         "1",
         {{kWatchdog, 1, kGone}},
         1,
         {Path("all", 0), Sleep(3), Missing(kWatchdog)}},
        {"watchdog refused",
         "hiz",
         "0",
         {{kWatchdog, 1, kFull}},
         1,
         {Path("all", 1), Sleep(3), Refused(Wrote(kWatchdog, "0"))}},
        {"enable_hiz missing",
         "hiz",
         "1",
         {{kEnableHiz, 1, kGone}},
         1,
         {Path("all", 0), Sleep(3), Wrote(kWatchdog, "1"), Missing(kEnableHiz)}},
        {"enable_hiz refused",
         "hiz",
         "1",
         {{kEnableHiz, 1, kFull}},
         1,
         {Path("all", 0), Sleep(3), Wrote(kWatchdog, "1"), Refused(Wrote(kEnableHiz, "1"))}},

        {"lvc refused",
         "adaptor_online",
         "0",
         {{kEnableCharger, 1, kFull}},
         1,
         {Refused(Path("lvc", 0))}},
        {"lvc missing",
         "adaptor_online",
         "0",
         {{kEnableCharger, 1, kGone}},
         0,
         {Missing(kEnableCharger), Path("sc", 0), Path("dcp", 0), Sleep(3), gadgetRead,
          Wrote(kUsbGadget, "deviceoff"), Wrote(kPlugUsb, "stopsink")}},
        {"sc refused",
         "adaptor_online",
         "1",
         {{kEnableCharger, 2, kFull}},
         1,
         {Path("lvc", 1), Refused(Path("sc", 1))}},
        {"sc missing: no dcp, no pause",
         "adaptor_online",
         "0",
         {{kEnableCharger, 2, kGone}},
         0,
         {Path("lvc", 0), Missing(kEnableCharger), gadgetRead, Wrote(kUsbGadget, "deviceoff"),
          Wrote(kPlugUsb, "stopsink")}},
        {"sc missing, switching on",
         "adaptor_online",
         "1",
         {{kEnableCharger, 2, kGone}},
         0,
         {Path("lvc", 1), Missing(kEnableCharger), Wrote(kUsbGadget, "deviceon"),
          Wrote(kPlugUsb, "startsink")}},
        {"dcp missing",
         "adaptor_online",
         "0",
         {{kEnableCharger, 3, kGone}},
         1,
         {Path("lvc", 0), Path("sc", 0), Missing(kEnableCharger)}},
        {"dcp refused",
         "adaptor_online",
         "1",
         {{kEnableCharger, 3, kFull}},
         1,
         {Path("lvc", 1), Path("sc", 1), Refused(Path("dcp", 1))}},
        {"gadget unreadable: deviceoff",
         "adaptor_online",
         "0",
         {{kUsbGadget, 1, kGone}},
         0,
         {Path("lvc", 0), Path("sc", 0), Path("dcp", 0), Sleep(3), Missing(kUsbGadget),
          Wrote(kUsbGadget, "deviceoff"), Wrote(kPlugUsb, "stopsink")}},
        {"gadget refused",
         "adaptor_online",
         "1",
         {{kUsbGadget, 1, kFull}},
         1,
         {Path("lvc", 1), Path("sc", 1), Path("dcp", 1), Refused(Wrote(kUsbGadget, "deviceon")),
          Wrote(kPlugUsb, "startsink")}},
        {"gadget missing",
         "adaptor_online",
         "1",
         {{kUsbGadget, 1, kGone}},
         0,
         {Path("lvc", 1), Path("sc", 1), Path("dcp", 1), Missing(kUsbGadget),
          Wrote(kPlugUsb, "startsink")}},
        {"plugusb refused",
         "adaptor_online",
         "0",
         {{kPlugUsb, 1, kFull}},
         1,
         {Path("lvc", 0), Path("sc", 0), Path("dcp", 0), Sleep(3), gadgetRead,
          Wrote(kUsbGadget, "deviceoff"), Refused(Wrote(kPlugUsb, "stopsink"))}},
        {"plugusb missing",
         "adaptor_online",
         "1",
         {{kPlugUsb, 1, kGone}},
         0,
         {Path("lvc", 1), Path("sc", 1), Path("dcp", 1), Wrote(kUsbGadget, "deviceon"),
          Missing(kPlugUsb)}},

        {"all refused: after dcp",
         "charge_mode_setting",
         "mainsc",
         {{kEnableCharger, 1, kFull}},
         1,
         {Refused(Path("all", 0)), Sleep(1), Path("dcp", 1)}},
        {"all missing: go on",
         "charge_mode_setting",
         "mainsc",
         {{kEnableCharger, 1, kGone}},
         0,
         Join({{Missing(kEnableCharger), Sleep(1), Path("dcp", 1)}, mainscTail})},
        {"dcp refused",
         "charge_mode_setting",
         "mainsc",
         {{kEnableCharger, 2, kFull}},
         1,
         {Path("all", 0), Sleep(1), Refused(Path("dcp", 1))}},
        {"mode refused: companion still set",
         "charge_mode_setting",
         "mainsc",
         {{kEnableCharger, 3, kFull}},
         1,
         {Path("all", 0), Sleep(1), Path("dcp", 1), Refused(Path("mainsc", 1)), Sleep(1),
          Path("sc", 1)}},
        {"companion refused",
         "charge_mode_setting",
         "mainhsc",
         {{kEnableCharger, 4, kFull}},
         1,
         {Path("all", 0), Sleep(1), Path("dcp", 1), Path("mainhsc", 1), Sleep(1),
          Refused(Path("hsc", 1))}},
        {"companion missing",
         "charge_mode_setting",
         "mainsc",
         {{kEnableCharger, 4, kGone}},
         0,
         {Path("all", 0), Sleep(1), Path("dcp", 1), Path("mainsc", 1), Sleep(1),
          Missing(kEnableCharger)}},
        {"lvc refused",
         "charge_mode_setting",
         "lvc",
         {{kEnableCharger, 3, kFull}},
         1,
         {Path("all", 0), Sleep(1), Path("dcp", 1), Refused(Path("lvc", 1))}},
        {"hvc refused",
         "charge_mode_setting",
         "hvc",
         {{kEnableCharger, 3, kFull}},
         1,
         {Path("all", 0), Sleep(1), Path("dcp", 1), Refused(Path("hvc", 1))}},
        {"hsc missing",
         "charge_mode_setting",
         "hsc",
         {{kEnableCharger, 3, kGone}},
         0,
         {Path("all", 0), Sleep(1), Path("dcp", 1), Missing(kEnableCharger)}},
        {"allbuck: dcp refused",
         "charge_mode_setting",
         "allbuck",
         {{kEnableCharger, 1, kFull}},
         1,
         {Refused(Path("dcp", 1)), Path("dcp_aux", 1)}},
        {"allbuck: dcp_aux refused is discarded",
         "charge_mode_setting",
         "allbuck",
         {{kEnableCharger, 2, kFull}},
         0,
         {Path("dcp", 1), Refused(Path("dcp_aux", 1))}},
        {"mainbuck: dcp_aux refused",
         "charge_mode_setting",
         "mainbuck",
         {{kEnableCharger, 2, kFull}},
         1,
         {Path("dcp", 1), Refused(Path("dcp_aux", 0))}},
        {"mainbuck: both refused",
         "charge_mode_setting",
         "mainbuck",
         {{kEnableCharger, 1, kFull}, {kEnableCharger, 2, kFull}},
         1,
         {Refused(Path("dcp", 1)), Refused(Path("dcp_aux", 0))}},
        {"auxbuck: both refused",
         "charge_mode_setting",
         "auxbuck",
         {{kEnableCharger, 1, kFull}, {kEnableCharger, 2, kFull}},
         1,
         {Refused(Path("dcp", 0)), Refused(Path("dcp_aux", 1))}},
        {"auxbuck: both missing",
         "charge_mode_setting",
         "auxbuck",
         {{kEnableCharger, 1, kGone}, {kEnableCharger, 2, kGone}},
         0,
         {Missing(kEnableCharger), Missing(kEnableCharger)}},

        {"all refused",
         "buck_chrg_only",
         "0",
         {{kEnableCharger, 1, kFull}},
         1,
         {Refused(Path("all", 1)), Wrote(kQ4Start, "0")}},
        {"all missing",
         "buck_chrg_only",
         "0",
         {{kEnableCharger, 1, kGone}},
         0,
         {Missing(kEnableCharger), Wrote(kQ4Start, "0")}},
        {"twelfth sweep write refused",
         "buck_chrg_only",
         "1",
         {{kEnableCharger, 12, kFull}},
         1,
         Join({sweepLastRefused,
               {Sleep(1), Path("dcp", 1), Path("dcp_aux", 0), Wrote(kQ4Start, "1")}})},
        {"first sweep write refused is discarded",
         "buck_chrg_only",
         "1",
         {{kEnableCharger, 1, kFull}},
         0,
         Join({sweepFirstRefused,
               {Sleep(1), Path("dcp", 1), Path("dcp_aux", 0), Wrote(kQ4Start, "1")}})},
        {"dcp refused",
         "buck_chrg_only",
         "1",
         {{kEnableCharger, 13, kFull}},
         1,
         Join({Sweep(),
               {Sleep(1), Refused(Path("dcp", 1)), Path("dcp_aux", 0), Wrote(kQ4Start, "1")}})},
        {"dcp_aux refused is discarded",
         "buck_chrg_only",
         "1",
         {{kEnableCharger, 14, kFull}},
         0,
         Join({Sweep(),
               {Sleep(1), Path("dcp", 1), Refused(Path("dcp_aux", 0)), Wrote(kQ4Start, "1")}})},
        {"q4 flag refused",
         "buck_chrg_only",
         "0",
         {{kQ4Start, 1, kFull}},
         1,
         {Path("all", 1), Refused(Wrote(kQ4Start, "0"))}},
        {"q4 flag missing",
         "buck_chrg_only",
         "1",
         {{kQ4Start, 1, kGone}},
         0,
         Join({Sweep(), {Sleep(1), Path("dcp", 1), Path("dcp_aux", 0), Missing(kQ4Start)}})},

        {"all refused",
         "aux_buck_chrg_only",
         "0",
         {{kEnableCharger, 1, kFull}},
         1,
         {Refused(Path("all", 1)), Wrote(kIinThermal, "hidl dcp_aux 0#0")}},
        {"iin_thermal refused is discarded",
         "aux_buck_chrg_only",
         "0",
         {{kIinThermal, 1, kFull}},
         0,
         {Path("all", 1), Refused(Wrote(kIinThermal, "hidl dcp_aux 0#0"))}},
        {"twelfth sweep write refused",
         "aux_buck_chrg_only",
         "1",
         {{kEnableCharger, 12, kFull}},
         1,
         Join({sweepLastRefused,
               {Sleep(1), Path("dcp", 0), Path("dcp_aux", 1),
                Wrote(kIinThermal, "hidl dcp_aux 0#2000")}})},
        {"dcp refused",
         "aux_buck_chrg_only",
         "1",
         {{kEnableCharger, 13, kFull}},
         1,
         Join({Sweep(),
               {Sleep(1), Refused(Path("dcp", 0)), Path("dcp_aux", 1),
                Wrote(kIinThermal, "hidl dcp_aux 0#2000")}})},
        {"dcp_aux refused",
         "aux_buck_chrg_only",
         "1",
         {{kEnableCharger, 14, kFull}},
         1,
         Join({Sweep(),
               {Sleep(1), Path("dcp", 0), Refused(Path("dcp_aux", 1)),
                Wrote(kIinThermal, "hidl dcp_aux 0#2000")}})},
        {"iin_thermal missing",
         "aux_buck_chrg_only",
         "1",
         {{kIinThermal, 1, kGone}},
         0,
         Join({Sweep(), {Sleep(1), Path("dcp", 0), Path("dcp_aux", 1), Missing(kIinThermal)}})},

        {"all refused: the code itself",
         "disable_high_volt_charge",
         "0",
         {{kEnableCharger, 1, kFull}},
         3,
         {Refused(Path("all", 1))}},
        {"all missing: the code itself",
         "disable_high_volt_charge",
         "0",
         {{kEnableCharger, 1, kGone}},
         1,
         {Missing(kEnableCharger)}},
        {"twelfth write refused",
         "disable_high_volt_charge",
         "7",
         {{kEnableCharger, 12, kFull}},
         3,
         sweepLastRefused},
        {"twelfth write missing",
         "disable_high_volt_charge",
         "7",
         {{kEnableCharger, 12, kGone}},
         1,
         sweepLastMissing},
        {"first write refused is discarded",
         "disable_high_volt_charge",
         "7",
         {{kEnableCharger, 1, kFull}},
         0,
         sweepFirstRefused},

        {"enable_hiz missing, all refused",
         "q4_discharge",
         "mainbuck",
         {{kEnableHiz, 1, kGone}, {kEnableCharger, 1, kFull}},
         3,
         {Missing(kEnableHiz), Refused(Path("all", 0))}},
        {"enable_hiz missing",
         "q4_discharge",
         "x",
         {{kEnableHiz, 1, kGone}},
         1,
         {Missing(kEnableHiz), Path("all", 1)}},
        {"enable_hiz refused",
         "q4_discharge",
         "auxbuck",
         {{kEnableHiz, 1, kFull}},
         3,
         {Refused(Wrote(kEnableHiz, "1")), Path("all", 0)}},
        {"both missing",
         "q4_discharge",
         "x",
         {{kEnableHiz, 1, kGone}, {kEnableCharger, 1, kGone}},
         1,
         {Missing(kEnableHiz), Missing(kEnableCharger)}},

        {"path writes refused are discarded",
         "hvdc_mmi_test",
         "1",
         {{kEnableCharger, 1, kFull}, {kEnableCharger, 2, kFull}, {kEnableCharger, 3, kFull}},
         0,
         {Refused(Path("sc", 1)), Refused(Path("hsc", 0)), Refused(Path("lvc", 0)),
          Wrote(kDcMmiStatus, "1")}},
        {"status refused",
         "hvdc_mmi_test",
         "1",
         {{kDcMmiStatus, 1, kFull}},
         3,
         {Path("sc", 1), Path("hsc", 0), Path("lvc", 0), Refused(Wrote(kDcMmiStatus, "1"))}},
        {"status missing",
         "hsc_mmi_test",
         "0",
         {{kDcMmiStatus, 1, kGone}},
         1,
         {Path("hsc", 1), Path("sc", 1), Path("lvc", 1), Missing(kDcMmiStatus)}},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " \"" + c.value + "\": " + c.label);
        Fresh();
        // Faults are planned after Fresh, which would otherwise drop them, and before Set, since
        // the ordinals count the opens of that one call.
        for (const PlannedFault &f : c.faults) PlanFault(f.node, f.ordinal, f.fault);
        Done done = Set(c.scene, c.value);
        EXPECT_EQ(done.code, c.code);
        EXPECT_EQ(done.steps, c.steps);
        // The hiz rows set the flag even when their writes fail, so it is cleared whatever the row
        // returned.
        hizFlag.store(0);
    }
}

// An open of enable_charger that fails with anything but a missing node (a
// denial, a full descriptor table, a directory in its place) fails each
// sequence as a refused write does: the same code after the same writes of
// the other nodes and the same pauses, with as many enable_charger opens as
// the refused run makes writes. A missing node (ENOENT, ENOTDIR) keeps the
// rule of a missing node.
TEST_F(ChargePathTest, AFailedOpenOtherThanAMissingNodeCountsAsARefusedWrite) {
    // Runs each scene twice, first with the journal's fault at every enable_charger write and then
    // with the open itself failing, and requires the two runs to agree. The first run is the
    // reference, so the step lists need not be spelled out again.
    struct Case {
        const char *scene;
        const char *value;
        // The code expected when every enable_charger write of the scene is refused.
        int refusedCode;
        // The code expected when the node is missing at every open. It is 0 where the sequence
        // tolerates a missing node, and 1 where that code reaches the caller.
        int missingCode;
    };
    // "disable_high_volt_charge" and "q4_discharge" are the scenes with 3, because they return the
    // code of the write itself; the others turn a refusal into 1.
    const Case cases[] = {
        {"chrg_enable", "1", 1, 1},
        {"hiz", "1", 1, 0},
        {"adaptor_online", "1", 1, 0},
        {"adaptor_online", "0", 1, 0},
        {"charge_mode_setting", "mainsc", 1, 0},
        {"charge_mode_setting", "allbuck", 1, 0},
        {"charge_mode_setting", "auxbuck", 1, 0},
        {"buck_chrg_only", "1", 1, 0},
        {"buck_chrg_only", "0", 1, 0},
        {"aux_buck_chrg_only", "1", 1, 0},
        {"aux_buck_chrg_only", "0", 1, 0},
        // KvDisableHighVoltChargeTest: flag 0, and the mode sweep.
        {"disable_high_volt_charge", "0", 3, 1},
        {"disable_high_volt_charge", "7", 3, 1},
        {"q4_discharge", "mainbuck", 3, 1},
    };
    // Pairs an errno with the planned fault it has to behave like.
    struct Error {
        int error;
        Fault like;
    };
    // ENOTDIR belongs with ENOENT: a path component that is not a directory also means that the
    // node is not there. The other three say that something is there, or may be, but could not be
    // opened.
    const Error errors[] = {
        {EACCES, kFull}, {EMFILE, kFull}, {EISDIR, kFull}, {ENOENT, kGone}, {ENOTDIR, kGone},
    };
    // The steps without those of enable_charger, and how many there were.
    auto otherNodes = [](const std::vector<std::string> &steps, size_t *chargerSteps) {
        // Pauses stay in the rest along with the other nodes, in their original order, so the
        // comparison still notices a pause that moved or was left out.
        std::vector<std::string> rest;
        *chargerSteps = 0;
        for (const std::string &step : steps) {
            // A prefix test is enough, because a step begins with its node's path whether it was
            // written, refused or missing.
            if (step.starts_with(kEnableCharger))
                ++*chargerSteps;
            else
                rest.push_back(step);
        }
        return rest;
    };
    for (const Case &c : cases) {
        for (const Error &e : errors) {
            SCOPED_TRACE(std::string(c.scene) + " \"" + c.value + "\", " + strerror(e.error));
            Fresh();
            // Sixteen is more than the longest sequence needs: the sweep's twelve writes plus dcp
            // and dcp_aux make fourteen. A scene that gains more than two further enable_charger
            // writes needs a higher bound, or its last writes would succeed in the reference run.
            for (int ordinal = 1; ordinal <= 16; ++ordinal)
                PlanFault(kEnableCharger, ordinal, e.like);
            const Done like = Set(c.scene, c.value);
            size_t likeOpens = 0;
            const std::vector<std::string> likeSteps = otherNodes(like.steps, &likeOpens);
            // Ties the reference run to the table. Without this check, two runs that are wrong in
            // the same way would still agree with each other below.
            EXPECT_EQ(like.code, e.like == kFull ? c.refusedCode : c.missingCode);
            // The reference run of "hiz" has set the flag, and the second run has to start from
            // the same state.
            hizFlag.store(0);

            Fresh();
            // Drops open plans of an earlier round, so the count of planned failures and the errno
            // belong to this round alone.
            charger_test::ClearOpenPlans();
            // Here the open fails with the chosen errno before there is a descriptor to write to,
            // unlike the refused write of the reference run.
            charger_test::PlanOpen(kEnableCharger, -1, 0, e.error);
            const Done failed = Set(c.scene, c.value);
            size_t seen = 0;
            EXPECT_EQ(failed.code, like.code);
            EXPECT_EQ(otherNodes(failed.steps, &seen), likeSteps);
            // No enable_charger step may reach the journal in this run, as none of its opens
            // succeeds. The attempts are therefore counted through PlannedFailures in the next
            // check.
            EXPECT_EQ(seen, 0u);
            // Equal counts show that the sequence went on, or stopped, at the same point. For
            // "buck_chrg_only" "1" with EACCES that is 14 on both sides, and for "hiz" "1" it is
            // 1, as the first failure ends it.
            EXPECT_EQ(charger_test::PlannedFailures(), likeOpens);
            // A plan left in place would make the enable_charger opens of the next round's
            // reference run fail as well.
            charger_test::ClearOpenPlans();
            hizFlag.store(0);
        }
    }
}

// Calls the exported function directly, without a scene, so its own code is seen before a caller
// can fold it into 1.
TEST_F(ChargePathTest, ExportedTestFunctionReturnsTheCodeOfItsWrite) {
    struct Case {
        int flag;
        std::vector<PlannedFault> faults;
        int code;
        // Counts attempts: a refused or missing write is a step too, which is why the rows with
        // faults still expect 1 or 12.
        size_t writes;
    };
    // Flag 0 makes one write, and the other values tried, -1 and 1, run the sweep. The last two
    // rows show which write decides: a missing node at the twelfth gives 1, while a refusal at the
    // eleventh is covered by the success after it and gives 0.
    const Case cases[] = {
        {0, {}, 0, 1},
        {0, {{kEnableCharger, 1, kFull}}, 3, 1},
        {-1, {}, 0, 12},
        {-1, {{kEnableCharger, 12, kGone}}, 1, 12},
        {1, {{kEnableCharger, 11, kFull}}, 0, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flag);
        Fresh();
        for (const PlannedFault &f : c.faults) PlanFault(f.node, f.ordinal, f.fault);
        EXPECT_EQ(KvDisableHighVoltChargeTest(c.flag), c.code);
        EXPECT_EQ(Steps().size(), c.writes);
        // The function does not pause by itself, neither for the single write nor for the sweep.
        EXPECT_TRUE(charger_test::SleepCalls().empty());
    }
}

TEST_F(ChargePathTest, HizModeStopsChrgEnableUntilHizIsLeft) {
    Fresh();
    EXPECT_EQ(Set("hiz", "1").code, 0);
    EXPECT_EQ(hizFlag.load(), 1);
    // Drops the steps of "hiz" "1", so that the empty list checked below speaks for "chrg_enable"
    // alone.
    Fresh();
    Done ignored = Set("chrg_enable", "1");
    // An ignored request reports success. A caller cannot tell from the code that nothing was
    // written; the log line is the only sign.
    EXPECT_EQ(ignored.code, 0);
    EXPECT_TRUE(ignored.steps.empty());
    EXPECT_EQ(ignored.messages,
              std::vector<std::string>{"E: KvSetPwrState: in hiz mode, so ignore\n"});
    // This is an entry line, which Collect filters out of messages, so the log is searched
    // directly. It is written even though the request is then ignored.
    EXPECT_TRUE(Logs().Has(ANDROID_LOG_ERROR, std::nullopt,
                           "[KvSetPwrState] testScene: 0, value: 1, hizFlag: 1\n"));

    // Leaving hiz is the way back: "hiz" "0" clears the flag, after which the same "chrg_enable"
    // request writes again.
    EXPECT_EQ(Set("hiz", "0").code, 0);
    EXPECT_EQ(hizFlag.load(), 0);
    Fresh();
    Done enabled = Set("chrg_enable", "1");
    EXPECT_EQ(enabled.code, 0);
    EXPECT_EQ(enabled.steps, std::vector<std::string>{Path("all", 1)});
}

// The flag follows a valid value even when its writes then fail.
TEST_F(ChargePathTest, HizSetsItsFlagBeforeItsWrites) {
    Fresh();
    // The first enable_charger write is the first step of "hiz", so the sequence ends there with 1
    // and neither the watchdog nor the enable_hiz node is reached.
    PlanFault(kEnableCharger, 1, kFull);
    EXPECT_EQ(Set("hiz", "1").code, 1);
    EXPECT_EQ(hizFlag.load(), 1);
    // Also removes the planned fault. The empty list that follows is then due to the flag, since a
    // write that was tried and refused would have left a step.
    Fresh();
    EXPECT_TRUE(Set("chrg_enable", "1").steps.empty());
}

// A value hiz does not take neither writes nor changes what chrg_enable does.
TEST_F(ChargePathTest, HizRefusesOtherValuesAndKeepsItsFlag) {
    // Both starting values are needed: with 0 alone, a handler that cleared the flag on a bad
    // value would still pass, and with 1 alone one that set it would.
    for (int flag : {0, 1}) {
        // Covers the first number past the valid pair, the largest 32-bit one, and "hvc", a word
        // that another scene accepts.
        for (const char *value : {"2", "7", "hvc", "2147483647"}) {
            SCOPED_TRACE(std::to_string(flag) + " " + value);
            // Set directly and not through "hiz", so no writes or pauses come with it.
            hizFlag.store(flag);
            Fresh();
            Done done = Set("hiz", value);
            // The code 3 stands here for a refused value, not a refused write: no node was
            // touched, and the handler logged nothing of its own.
            EXPECT_EQ(done.code, 3);
            EXPECT_TRUE(done.steps.empty());
            EXPECT_TRUE(done.messages.empty());
            EXPECT_EQ(hizFlag.load(), flag);
        }
    }
    // The loop ends with the flag at 1, which would make the "chrg_enable" below be ignored.
    hizFlag.store(0);
    Fresh();
    Set("hiz", "2");
    // There is no Fresh after "hiz" "2", so the single expected step also shows that the refused
    // value added none.
    EXPECT_EQ(Set("chrg_enable", "1").steps, std::vector<std::string>{Path("all", 1)});
}

// The hiz pause lasts its three seconds even when sleep is cut short.
TEST_F(ChargePathTest, HizSleepsOnAfterAnInterruptedSleep) {
    Fresh();
    // Plans what the sleeps report as left over: sleep(3) returns 2, so sleep(2) follows and
    // returns 1, and then sleep(1) runs to its end. One second passes in each call, three in
    // total.
    charger_test::SetSleepRemainders({2, 1});
    Done done = Set("hiz", "1");
    EXPECT_EQ(done.code, 0);
    EXPECT_EQ(done.steps,
              (std::vector<std::string>{Path("all", 0), Sleep(3), Sleep(2), Sleep(1),
                                        Wrote(kWatchdog, "1"), Wrote(kEnableHiz, "1")}));
    // One line for each interruption, carrying the seconds still to go. The last sleep leaves
    // nothing and so logs nothing.
    EXPECT_EQ(done.messages, (std::vector<std::string>{"I: SleepUnintteruptible 2\n",
                                                       "I: SleepUnintteruptible 1\n"}));
}

// The other pauses are single sleeps: what a cut-short sleep leaves is dropped.
TEST_F(ChargePathTest, OtherPausesDoNotResumeAnInterruptedSleep) {
    struct Case {
        const char *scene;
        const char *value;
        // The sleeps expected from the scene when nothing is resumed; a resumed one would add a
        // further entry.
        std::vector<unsigned> sleeps;
    };
    const Case cases[] = {
        {"charge_mode_setting", "mainsc", {1, 1}},
        {"adaptor_online", "0", {3}},
        {"buck_chrg_only", "1", {1}},
        {"aux_buck_chrg_only", "1", {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scene);
        Fresh();
        // Three remainders are more than the scenes need, so even the second pause of "mainsc" is
        // cut short. For "adaptor_online" a resumed sleep would show as {3, 1, ...} instead of
        // {3}.
        charger_test::SetSleepRemainders({1, 1, 1});
        Done done = Set(c.scene, c.value);
        EXPECT_EQ(done.code, 0);
        EXPECT_EQ(charger_test::SleepCalls(), c.sleeps);
        // Looks for the resume line alone, because the list need not be empty: "adaptor_online"
        // "0" logs the word it writes to the gadget.
        for (const std::string &m : done.messages) EXPECT_FALSE(m.starts_with("I: Sleep")) << m;
    }
}

// Only a number is a dc_mmi test value; anything else writes nothing.
TEST_F(ChargePathTest, DcMmiTestsRefuseWhatIsNotANumber) {
    for (const char *scene : {"hvdc_mmi_test", "hsc_mmi_test"}) {
        // A value must consist of digits from end to end and fit in 32 signed bits. Signs, spaces,
        // a point, a hex prefix and the empty string all fail, and 2147483648 is one more than the
        // limit.
        for (const char *value : {"x", "", "-1", "+1", " 1", "1 ", "1.5", "0x10", "2147483648"}) {
            SCOPED_TRACE(std::string(scene) + " \"" + value + "\"");
            Fresh();
            Done done = Set(scene, value);
            EXPECT_EQ(done.code, 3);
            EXPECT_TRUE(done.steps.empty());
        }
        Fresh();
        // The largest value that fits is still accepted, which places the limit exactly between
        // this and the last refused entry.
        Done max = Set(scene, "2147483647");
        EXPECT_EQ(max.code, 0);
        // The status node is the last write of these scenes, so the final step holds the value as
        // it was sent.
        EXPECT_EQ(max.steps.back(), Wrote(kDcMmiStatus, "2147483647"));
    }
}

// Values outside 0 to 11 reach the handler only from inside the library.
TEST_F(ChargePathTest, NegativeChargeModeIsInvalid) {
    for (int32_t value : {-1, INT32_MIN}) {
        SCOPED_TRACE(value);
        Fresh();
        // Calls the handler with numbers, past the text interface that Set uses, so negative
        // values arrive as they are. Collect still works, as it needs just the code and what was
        // recorded.
        Done done = Collect(KvSetPwrState(KvIdNumber(KvSceneId::kChargeModeSetting), value));
        // The handler's own range check answers with 1 and a log line, unlike a value that "hiz"
        // or the mmi scenes refuse, which gives 3.
        EXPECT_EQ(done.code, 1);
        EXPECT_TRUE(done.steps.empty());
        EXPECT_EQ(done.messages, std::vector<std::string>{"E: KvSetRtChargeMode input invalid " +
                                                          std::to_string(value) + "\n"});
    }
}

}  // namespace
