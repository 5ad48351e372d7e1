// The direct reads: scenes answered by one node, by one system property, or
// by one node after a fallback.
#include <cutils/properties.h>

#include "catalog/nodes.h"
#include "catalog/sources.h"
#include "charger_bounded.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "core/kv_number.h"
#include "read/read_families.h"

namespace {

using enum KvSceneId;
using kv::kResultPrint;

// Answers scenes of the direct route from two tables keyed by scene id. A scene with a function of
// its own goes to that function; otherwise its row names a node and one of these kinds, and
// RunNodeRead turns the kind into the actual reads, writes and trace lines. The answer is left in
// the caller's result buffer, and the code travels back unchanged to KvGetPwrState, whose
// completion rule replaces the buffer's start with "null" on failure. No state is kept between
// calls.
enum class KvNodeReadKind : uint8_t {
    kText,            // the node's raw text
    kRefreshed,       // ask the driver to refresh, then the raw text
    kLongText,        // a long /proc text
    kTraced,          // raw text, then a trace line with the text
    kTracedRet,       // raw text, then a trace line with the text and the code
    kTracedBlankRet,  // as kTracedRet, with a blank before "ret"
};

struct KvNodeRead {
    KvSceneId id;
    KvNodeReadKind kind;
    KvNode node;
};

constexpr const char *kRefreshPath = kv::NodePath(KvNode::kUpdateVoltNow);
constexpr const char *kWlcMmiResultPath = kv::NodePath(KvNode::kWlcMmiResult);
constexpr const char *kWirelessSuccPath = kv::NodePath(KvNode::kWirelessSucc);
constexpr const char *kBattRemovedPath = kv::NodePath(KvNode::kBattRemoved);
using kv::kBoardStatusProperty;

// Scenes answered by one node, by scene id.
constexpr KvNodeRead kKvNodeReads[] = {
    {kIin, KvNodeReadKind::kText, KvNode::kIinRtCurrent},
    {kIbat, KvNodeReadKind::kRefreshed, KvNode::kBatteryCurrentNow},
    {kIbus, KvNodeReadKind::kText, KvNode::kIbus},
    {kVbat, KvNodeReadKind::kRefreshed, KvNode::kBatteryVoltageNow},
    {kVsys, KvNodeReadKind::kText, KvNode::kVoltageSys},
    {kCapacity, KvNodeReadKind::kText, KvNode::kBatteryCapacity},
    {kBattTemp, KvNodeReadKind::kText, KvNode::kBatteryTemp},
    {kUsbOnline, KvNodeReadKind::kText, KvNode::kUsbOnline},
    {kRScpFull, KvNodeReadKind::kText, KvNode::kFullPathResistance},
    {kScpSucc, KvNodeReadKind::kText, KvNode::kScpResult},
    {kScSucc, KvNodeReadKind::kText, KvNode::kScResult},
    {kHvdcMmiTimeout, KvNodeReadKind::kText, KvNode::kDcMmiTimeout},
    {kHscSucc, KvNodeReadKind::kText, KvNode::kHscResult},
    {kHscMmiTimeout, KvNodeReadKind::kText, KvNode::kDcMmiTimeout},
    {kWlcMmiTimeout, KvNodeReadKind::kText, KvNode::kWlcMmiTimeout},
    {kInterfaceType, KvNodeReadKind::kText, KvNode::kInterfaceType},
    {kAcrRtSupport, KvNodeReadKind::kText, KvNode::kAcrRtSupport},
    {kCcOrientation, KvNodeReadKind::kText, KvNode::kCcOrientation},
    {kBattCurFcc, KvNodeReadKind::kText, KvNode::kBatteryChargeFull},
    {kBattRatedFcc, KvNodeReadKind::kText, KvNode::kBatteryChargeFullDesign},
    {kBattQmax, KvNodeReadKind::kText, KvNode::kBatteryQmax},
    {kBattBrand, KvNodeReadKind::kText, KvNode::kBrand},
    {kBattRatedVol, KvNodeReadKind::kText, KvNode::kBatteryVoltageMax},
    {kChargeStatus, KvNodeReadKind::kText, KvNode::kBatteryStatus},
    {kChargeDoneStatus, KvNodeReadKind::kText, KvNode::kChargeDoneStatus},
    {kRunningTestStatus, KvNodeReadKind::kText, KvNode::kRunningTestStatus},
    {kNdcVstep, KvNodeReadKind::kText, KvNode::kBaspNdcVstep},
    {kBaspFccRecords, KvNodeReadKind::kText, KvNode::kBaspFccRecords},
    {kEeprom, KvNodeReadKind::kText, KvNode::kEepromRt},
    {kMaxPower, KvNodeReadKind::kText, KvNode::kMaxPower},
    {kBuckReady, KvNodeReadKind::kText, KvNode::kBuckReady},
    {kQ4TestPara, KvNodeReadKind::kText, KvNode::kQ4TestPara},
    {kMicroShortCircuit, KvNodeReadKind::kLongText, KvNode::kMicroShortCircuit},
    {kOcvSocLinearity, KvNodeReadKind::kText, KvNode::kLinearity},
    {kBatterySn, KvNodeReadKind::kText, KvNode::kBattId},
    {kQ4DischargeTestPara, KvNodeReadKind::kTraced, KvNode::kQ4DischgTestPara},
    {kChargeBigData, KvNodeReadKind::kTraced, KvNode::kAdspBigData},
    {kAuxBuckReady, KvNodeReadKind::kText, KvNode::kAuxBuckReady},
    {kAuxBuckTestPara, KvNodeReadKind::kTraced, KvNode::kAuxBuckTestPara},
    {kBattType, KvNodeReadKind::kTracedRet, KvNode::kBattType},
    {kBuckModeType, KvNodeReadKind::kTracedBlankRet, KvNode::kBuckModeTypes},
    {kWirelessCommonCoilNfc, KvNodeReadKind::kTraced, KvNode::kCommonCoilNfc},
    {kBaspDataCollectInfo, KvNodeReadKind::kLongText, KvNode::kBaspDataCollectInfo},
};

// Looks up by scene and not by node, since two scenes may share a node, as kHvdcMmiTimeout and
// kHscMmiTimeout do. The pointer refers to a table with static storage, so it stays valid after
// the call.
const KvNodeRead *FindNodeRead(KvSceneId sceneId) {
    for (const KvNodeRead &read : kKvNodeReads) {
        if (read.id == sceneId) return &read;
    }
    return nullptr;
}

// Carries out one row and returns the read's own code. For kVbat it writes 1 to the refresh node,
// then reads the battery voltage node into result.
int RunNodeRead(const KvNodeRead &read, char *result) {
    const int id = KvIdNumber(read.id);
    const char *path = kv::NodePath(read.node);
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new kind that lacks a case here.
    switch (read.kind) {
        case KvNodeReadKind::kText:
            return KvPwrRead(path, result);
        case KvNodeReadKind::kRefreshed:
            // The refresh request may fail; the value read is still the answer.
            (void)KvPwrWrite(kRefreshPath, 1);
            return KvPwrRead(path, result);
        case KvNodeReadKind::kLongText:
            return KvPwrReadLongStr(path, result);
        // The traced kinds log before the code is looked at, so a failed read is traced too, with
        // whatever the buffer then holds. The precision kResultPrint keeps the log from running
        // past a buffer without a terminator.
        case KvNodeReadKind::kTraced: {
            int code = KvPwrRead(path, result);
            KV_LOGE("%s para testScene %d %.*s\n", "KvGetPwrState", id, kResultPrint, result);
            return code;
        }
        case KvNodeReadKind::kTracedRet: {
            int code = KvPwrRead(path, result);
            KV_LOGE("%s para testScene %d %.*s,ret = %d\n", "KvGetPwrState", id, kResultPrint,
                    result, code);
            return code;
        }
        case KvNodeReadKind::kTracedBlankRet: {
            int code = KvPwrRead(path, result);
            KV_LOGE("%s para testScene %d %.*s, ret = %d\n", "KvGetPwrState", id, kResultPrint,
                    result, code);
            return code;
        }
    }
    // Reached only if kind holds a value outside the enumerators, as each case above returns.
    return kv::kFailed;
}

// wireless_succ: the wireless test device first; the charger's node only
// when that device is absent (open failed), not when its read failed.
int KvGetWirelessSucc(char *result) {
    // Both reads use the same buffer. The second code replaces the first, so an open failure of
    // the test device is not reported when the charger's node can be read.
    int code = KvPwrRead(kWlcMmiResultPath, result);
    return code == kv::kOpenFailed ? KvPwrRead(kWirelessSuccPath, result) : code;
}

// batt_removed: the node's decimal text as a number.
int KvGetBattRemoved(char *result) {
    // The raw text goes into a local buffer, so result receives just the formatted number and is
    // not written here when the read fails.
    KvLocalText local;
    int code = KvReadLocal(kBattRemovedPath, &local);
    if (code != kv::kOk) {
        KV_LOGE("read %s fail in %s\n", kBattRemovedPath, "KvGetBattRemoved");
        return code;
    }
    // Parsing and printing again drops what follows the number: node text "1" with a line break
    // becomes "1" alone.
    if (snprintf_s(result, KV_NODE_TEXT_SIZE, KV_NODE_TEXT_SIZE - 1, "%d",
                   KvParseLeadingInt(local.text)) < 0) {
        KV_LOGE("%s snprintf error\n", "KvGetBattRemoved");
        return kv::kFailed;
    }
    return kv::kOk;
}

int KvGetSohBoardStatus(char *result) {
    int len = property_get(kBoardStatusProperty, result, nullptr);
    if (len < 1) {
        KV_LOGI("%s get vendor.soh_board_status error %.*s\n", "KvGetSohBoardStatus", kResultPrint,
                result);
        return kv::kPropertyUnset;
    }
    KV_LOGI("%s get vendor.soh_board_status ok %.*s\n", "KvGetSohBoardStatus", kResultPrint,
            result);
    return kv::kOk;
}

// Scenes of the direct route answered by a function of their own.
constexpr kv::ReadCase kKvOwnReads[] = {
    {kWirelessSucc, [](KvSceneId, char *result) { return KvGetWirelessSucc(result); }},
    {kBattRemoved, [](KvSceneId, char *result) { return KvGetBattRemoved(result); }},
    {kSohBoardStatus, [](KvSceneId, char *result) { return KvGetSohBoardStatus(result); }},
};
// Counts over both tables together: a direct scene listed in both gives 2, one listed in neither
// gives 0, and either stops the build. A new direct scene therefore needs a row in exactly one of
// them.
static_assert(kv::CasesCoverRoute(KvReadRoute::kDirect, kKvNodeReads, kKvOwnReads),
              "each direct scene has exactly one case");

}  // namespace

int kv::ReadDirect(KvSceneId id, char *result) {
    // The order of the two lookups does not affect the answer, because the check above rules out a
    // scene that is in both tables.
    if (const ReadCase *own = FindReadCase(kKvOwnReads, id)) return own->read(id, result);
    const KvNodeRead *read = FindNodeRead(id);
    // A null row means the id is not on the direct route; the caller then gets a failure code
    // instead of a dereferenced null.
    return read != nullptr ? RunNodeRead(*read, result) : kFailed;
}
