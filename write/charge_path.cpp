// Charge-path switching: every charge path is switched on or off through
// the charger's enable_charger file with the record "hidl <word> <n>". The
// scenes here enable or stop charging, enter and leave the hiz input state,
// pick one charge mode or the buck paths for a test, run the dc_mmi tests and
// follow the adapter's online state, USB gadget included.
#include <errno.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <mutex>
#include <string_view>

#include "catalog/nodes.h"
#include "charger_interface.h"
#include "core/charge_modes.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "write/kv_write.h"

namespace {

constexpr const char *kEnableChargerPath = kv::NodePath(KvNode::kEnableCharger);
constexpr const char *kWatchdogPath = kv::NodePath(KvNode::kShutdownWatchdog);
constexpr const char *kEnableHizPath = kv::NodePath(KvNode::kEnableHiz);
constexpr const char *kQ4StartPath = kv::NodePath(KvNode::kQ4TestStartFlag);
constexpr const char *kPlugUsbPath = kv::NodePath(KvNode::kPlugUsb);
constexpr const char *kUsbGadgetPath = kv::NodePath(KvNode::kReleaseWakelock);
constexpr const char *kIinThermalPath = kv::NodePath(KvNode::kIinThermal);
constexpr const char *kDcMmiStatusPath = kv::NodePath(KvNode::kDcMmiTestStatus);

// Path words besides the charge modes' names.
constexpr char kAll[] = "all";
constexpr char kMainBuck[] = "dcp";
constexpr char kAuxBuck[] = "dcp_aux";

// Charge-mode records by number (their names are the mode words).
constexpr int kModeLvc = 0;
constexpr int kModeSc = 1;
constexpr int kModeHsc = 5;
constexpr int kNoCompanion = -1;
static_assert(std::string_view(kv::kChargeModeNames[kModeLvc]) == "lvc" &&
                  std::string_view(kv::kChargeModeNames[kModeSc]) == "sc" &&
                  std::string_view(kv::kChargeModeNames[kModeHsc]) == "hsc",
              "the charge-mode records of the paths named here");

// "hiz" calls run one at a time, pause included, and so does "q4_discharge",
// which writes the same two nodes (enable_hiz and the "all" record): a
// "q4_discharge" waits for a "hiz" under way, so the two nodes and hizFlag
// always end as one call after the other leaves them. The other writers of
// the "all" record write no other node of the pair and need no place in this
// order; "chrg_enable" takes the one below because it obeys hizFlag.
constinit std::mutex gHizLock;
// Held by "chrg_enable" from its look at hizFlag to its "all" record, and by
// "hiz" while it sets the flag and writes its own "all" record, so that a
// "chrg_enable" either comes wholly before a "hiz" or sees its flag. Never
// held through a pause.
constinit std::mutex gHizStateLock;

// Only a refused write fails a sequence; a node that does not exist does
// not, since devices lack some of the charge paths.
bool Refused(int code) { return code == kv::kWriteFailed; }

// The code of a write primitive, taken right after its call: an open that
// failed for another reason than a missing node (ENOENT, ENOTDIR), such as
// a denied access or a full descriptor table, counts as a refused write.
int Settled(int code) {
    if (code == kv::kOpenFailed && errno != ENOENT && errno != ENOTDIR) return kv::kWriteFailed;
    return code;
}

int KvWriteInt(const char *path, int32_t value) { return Settled(KvPwrWrite(path, value)); }

int KvWriteText(const char *path, const char *text, int mode) {
    return Settled(KvPwrWriteStr(path, text, mode));
}

// Switches the path named word on (1) or off (0); other numbers go to the
// driver as given.
int KvSetChargePath(const char *word, int32_t number) {
    return Settled(KvPwrWriteBuffer(kEnableChargerPath, "hidl", word, number, KV_NODE_READ_WRITE));
}

int KvSetChargeMode(int mode, int32_t number) {
    return KvSetChargePath(kv::kChargeModeNames[mode], number);
}

// Every charge-mode record set to 0, in record order; the code of the last
// write is the sweep's.
int KvSweepChargeModes() {
    int code = kv::kOk;
    for (int mode = 0; mode < kv::kChargeModeCount; ++mode) code = KvSetChargeMode(mode, 0);
    return code;
}

// Sleeps the whole time even when a signal cuts a sleep short.
void SleepUnintteruptible(unsigned seconds) {
    unsigned remaining = sleep(seconds);
    while (remaining > 0) {
        KV_LOGI("%s %u\n", "SleepUnintteruptible", remaining);
        remaining = sleep(remaining);
    }
}

// The buck paths of the selections "allbuck", "mainbuck" and "auxbuck"
// (charge_mode_setting 9 to 11).
struct KvBuckSelection {
    int32_t mainBuck;
    int32_t auxBuck;
    bool auxCounts;  // whether a refused aux write fails the selection
};
constexpr int kFirstBuckSelection = kv::kNamedChargeModeCount;
constexpr KvBuckSelection kKvBuckSelections[] = {
    {1, 1, false},  // allbuck
    {1, 0, true},   // mainbuck
    {0, 1, true},   // auxbuck
};
constexpr int kRtChargeModeCount =
    kFirstBuckSelection + sizeof(kKvBuckSelections) / sizeof(kKvBuckSelections[0]);
static_assert(kRtChargeModeCount == kv::kChargeModeCount, "a selection for every mode record");

// The path a main or auxiliary direct-charge mode needs besides its own, for
// the charge modes 0 to 8.
constexpr int kKvCompanionModes[kv::kNamedChargeModeCount] = {
    kNoCompanion, kNoCompanion, kModeSc,  kModeSc,      kModeSc,
    kNoCompanion, kModeHsc,     kModeHsc, kNoCompanion,
};

int KvSelectBuck(const KvBuckSelection &selection) {
    int mainCode = KvSetChargePath(kMainBuck, selection.mainBuck);
    int auxCode = KvSetChargePath(kAuxBuck, selection.auxBuck);
    int code = selection.auxCounts ? (mainCode | auxCode) : mainCode;
    return Refused(code) ? kv::kFailed : kv::kOk;
}

// Stops all paths, keeps the main buck, then switches on mode (and its
// companion path after a pause).
int KvSelectChargeMode(int mode) {
    int stopped = KvSetChargePath(kAll, 0);
    sleep(1);
    int buck = KvSetChargePath(kMainBuck, 1);
    if (Refused(stopped | buck)) return kv::kFailed;
    int code = KvSetChargeMode(mode, 1);
    const int companion = kKvCompanionModes[mode];
    if (companion != kNoCompanion) {
        sleep(1);
        code |= KvSetChargeMode(companion, 1);
    }
    return Refused(code) ? kv::kFailed : kv::kOk;
}

// The USB gadget and sink steps of an adapter going online or offline;
// 1 when one of the two writes is refused.
int KvSwitchUsb(int32_t value) {
    int gadget;
    int sink;
    if (value != 0) {
        gadget = KvWriteText(kUsbGadgetPath, "deviceon", KV_NODE_READ_WRITE);
        sink = KvWriteText(kPlugUsbPath, "startsink", KV_NODE_READ_WRITE);
    } else {
        KvLocalText state;
        const bool host = KvReadLocal(kUsbGadgetPath, &state) == kv::kOk &&
                          strstr(state.text, "USB_STATE_HOST") != nullptr;
        gadget = KvWriteText(kUsbGadgetPath, host ? "hostoff" : "deviceoff", KV_NODE_READ_WRITE);
        KV_LOGI(host ? "write hostoff\n" : "write deviceoff\n");
        sink = KvWriteText(kPlugUsbPath, "stopsink", KV_NODE_READ_WRITE);
    }
    return Refused(gadget) || Refused(sink) ? kv::kFailed : kv::kOk;
}

// The dc_mmi tests: mode on, the two others on only for the value 0, then
// the value text to the test's status file. Only a number is taken.
int KvRunDcMmiTest(int mode, int other, const char *value) {
    int isNumber = 0;
    const int32_t n = KvConverseStringToInt(value, &isNumber);
    if (isNumber == 0) return kv::kBadValue;
    const int32_t others = n == 0 ? 1 : 0;
    KvSetChargeMode(mode, 1);
    KvSetChargeMode(other, others);
    KvSetChargeMode(kModeLvc, others);
    return KvWriteText(kDcMmiStatusPath, value, KV_NODE_READ_WRITE);
}

}  // namespace

extern "C" int KvDisableHighVoltChargeTest(int flag) {
    if (flag == 0) return KvSetChargePath(kAll, 1);
    return KvSweepChargeModes();
}

int KvSetDisableHighVoltCharge(const KvWriteScene & /*scene*/, int32_t value) {
    return KvDisableHighVoltChargeTest(value);
}

int KvSetChargeEnable(const KvWriteScene & /*scene*/, int32_t value) {
    std::lock_guard<std::mutex> state(gHizStateLock);
    if (hizFlag.load(std::memory_order_relaxed) != 0) {
        KV_LOGE("%s: in hiz mode, so ignore\n", "KvSetPwrState");
        return kv::kOk;
    }
    int code = KvSetChargePath(kAll, value);
    return Refused(code) ? kv::kFailed : code;
}

int KvSetHiz(const KvWriteScene & /*scene*/, int32_t value) {
    // A refused value leaves the flag alone: "chrg_enable" keeps working.
    if (value != 0 && value != 1) return kv::kBadValue;
    std::lock_guard<std::mutex> serial(gHizLock);
    int code;
    {
        std::lock_guard<std::mutex> state(gHizStateLock);
        hizFlag.store(value, std::memory_order_relaxed);
        code = KvSetChargePath(kAll, value == 0 ? 1 : 0);
    }
    if (Refused(code)) return kv::kFailed;
    SleepUnintteruptible(3);
    if (KvWriteInt(kWatchdogPath, value) != kv::kOk) return kv::kFailed;
    return KvWriteInt(kEnableHizPath, value) == kv::kOk ? kv::kOk : kv::kFailed;
}

int KvSetAdaptorOnline(const KvWriteScene & /*scene*/, int32_t value) {
    const int32_t online = value != 0 ? 1 : 0;
    if (Refused(KvSetChargeMode(kModeLvc, online))) return kv::kFailed;
    int sc = KvSetChargeMode(kModeSc, online);
    if (Refused(sc)) return kv::kFailed;
    // A device without the sc path keeps the buck as it is and does not wait.
    if (sc == kv::kOk) {
        if (KvSetChargePath(kMainBuck, online) != kv::kOk) return kv::kFailed;
        if (value == 0) sleep(3);
    }
    return KvSwitchUsb(value);
}

int KvSetRtChargeMode(const KvWriteScene & /*scene*/, int32_t value) {
    if (static_cast<uint32_t>(value) >= static_cast<uint32_t>(kRtChargeModeCount)) {
        KV_LOGE("%s input invalid %d\n", "KvSetRtChargeMode", value);
        return kv::kFailed;
    }
    if (value >= kFirstBuckSelection)
        return KvSelectBuck(kKvBuckSelections[value - kFirstBuckSelection]);
    return KvSelectChargeMode(value);
}

int KvSetBuckChrgOnly(const KvWriteScene & /*scene*/, int32_t value) {
    int code;
    if (value == 0) {
        code = KvSetChargePath(kAll, 1);
    } else {
        code = KvSweepChargeModes();
        sleep(1);
        code |= KvSetChargePath(kMainBuck, value);
        KvSetChargePath(kAuxBuck, 0);
    }
    code |= KvWriteInt(kQ4StartPath, value);
    return Refused(code) ? kv::kFailed : kv::kOk;
}

int KvSetAuxBuckChrgOnly(const KvWriteScene & /*scene*/, int32_t value) {
    int code;
    if (value == 0) {
        code = KvSetChargePath(kAll, 1);
        KvWriteText(kIinThermalPath, "hidl dcp_aux 0#0", KV_NODE_WRITE_ONLY);
    } else {
        code = KvSweepChargeModes();
        sleep(1);
        code |= KvSetChargePath(kMainBuck, 0);
        code |= KvSetChargePath(kAuxBuck, value);
        KvWriteText(kIinThermalPath, "hidl dcp_aux 0#2000", KV_NODE_WRITE_ONLY);
    }
    return Refused(code) ? kv::kFailed : kv::kOk;
}

int KvSetQ4Discharge(const KvWriteScene & /*scene*/, const char * /*testScene*/,
                     const char *value) {
    const bool buckOnly = strcmp(value, "mainbuck") == 0 || strcmp(value, "auxbuck") == 0;
    std::lock_guard<std::mutex> serial(gHizLock);
    int code = KvWriteInt(kEnableHizPath, buckOnly ? 1 : 0);
    return code | KvSetChargePath(kAll, buckOnly ? 0 : 1);
}

int KvSetHvdcMmiTest(const KvWriteScene & /*scene*/, const char * /*testScene*/,
                     const char *value) {
    return KvRunDcMmiTest(kModeSc, kModeHsc, value);
}

int KvSetHscMmiTest(const KvWriteScene & /*scene*/, const char * /*testScene*/, const char *value) {
    return KvRunDcMmiTest(kModeHsc, kModeSc, value);
}
