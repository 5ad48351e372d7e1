// The direct reads: scenes answered by one node, by one system property, or
// by one node after a fallback.
#include <cutils/properties.h>

#include "charger_bounded.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "read/read_families.h"

namespace {

using enum KvSceneId;
using kv::kResultPrint;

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
    const char *path;
};

constexpr char kRefreshPath[] = "/sys/class/kv_power/charger/charge_data/update_volt_now";
constexpr char kWlcMmiResultPath[] = "/sys/devices/platform/zunra_ptst/wlc_mmi/result";
constexpr char kWirelessSuccPath[] = "/sys/class/kv_power/charger/wireless_charger/wireless_succ";
constexpr char kBattRemovedPath[] = "/sys/devices/platform/zunra_batt_soh/bsoh_battery_removed";
constexpr char kBoardStatusProperty[] = "vendor.soh_board_status";
// Case code of an unset or empty board-state property.
constexpr int kPropertyUnset = -1;

// Scenes answered by one node, by scene id.
constexpr KvNodeRead kKvNodeReads[] = {
    {kIin, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/iin_rt_current"},
    {kIbat, KvNodeReadKind::kRefreshed, "/sys/class/power_supply/battery/current_now"},
    {kIbus, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/ibus"},
    {kVbat, KvNodeReadKind::kRefreshed, "/sys/class/power_supply/battery/voltage_now"},
    {kVsys, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/voltage_sys"},
    {kCapacity, KvNodeReadKind::kText, "/sys/class/power_supply/battery/capacity"},
    {kBattTemp, KvNodeReadKind::kText, "/sys/class/power_supply/battery/temp"},
    {kUsbOnline, KvNodeReadKind::kText, "/sys/class/power_supply/usb/online"},
    {kRScpFull, KvNodeReadKind::kText,
     "/sys/class/kv_power/charger/direct_charger/full_path_resistance"},
    {kScpSucc, KvNodeReadKind::kText, "/sys/devices/platform/zunra_ptst/dc_mmi/lvc_result"},
    {kScSucc, KvNodeReadKind::kText, "/sys/devices/platform/zunra_ptst/dc_mmi/sc_result"},
    {kHvdcMmiTimeout, KvNodeReadKind::kText, "/sys/devices/platform/zunra_ptst/dc_mmi/timeout"},
    {kHscSucc, KvNodeReadKind::kText, "/sys/devices/platform/zunra_ptst/dc_mmi/hsc_result"},
    {kHscMmiTimeout, KvNodeReadKind::kText, "/sys/devices/platform/zunra_ptst/dc_mmi/timeout"},
    {kWlcMmiTimeout, KvNodeReadKind::kText, "/sys/devices/platform/zunra_ptst/wlc_mmi/timeout"},
    {kInterfaceType, KvNodeReadKind::kText,
     "/sys/class/kv_pogopin/pogopin/pogopin_data/interface_type"},
    {kAcrRtSupport, KvNodeReadKind::kText, "/sys/class/kv_power/charger/acr/acr_rt_support"},
    {kCcOrientation, KvNodeReadKind::kText, "/sys/class/kv_typec/typec/cc_orientation"},
    {kBattCurFcc, KvNodeReadKind::kText, "/sys/class/power_supply/battery/charge_full"},
    {kBattRatedFcc, KvNodeReadKind::kText, "/sys/class/power_supply/battery/charge_full_design"},
    {kBattQmax, KvNodeReadKind::kText, "/sys/class/power_supply/battery/bat_qmax"},
    {kBattBrand, KvNodeReadKind::kText, "/sys/class/kv_power/interface/brand"},
    {kBattRatedVol, KvNodeReadKind::kText, "/sys/class/power_supply/battery/voltage_max"},
    {kChargeStatus, KvNodeReadKind::kText, "/sys/class/power_supply/battery/status"},
    {kChargeDoneStatus, KvNodeReadKind::kText,
     "/sys/class/kv_power/charger/charge_data/charge_done_status"},
    {kRunningTestStatus, KvNodeReadKind::kText,
     "/sys/class/kv_power/charger/charge_data/running_test_status"},
    {kNdcVstep, KvNodeReadKind::kText, "/sys/devices/platform/zunra_batt_soh/basp/basp_ndc_vstep"},
    {kBaspFccRecords, KvNodeReadKind::kText,
     "/sys/devices/platform/zunra_batt_soh/basp/basp_fcc_records"},
    {kEeprom, KvNodeReadKind::kText, "/sys/class/kv_power/interface/eeprom_rt"},
    {kMaxPower, KvNodeReadKind::kText, "/sys/class/kv_power/power_ui/max_power"},
    {kBuckReady, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/buck_ready"},
    {kQ4TestPara, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/q4_test_para"},
    {kMicroShortCircuit, KvNodeReadKind::kLongText, "/proc/battery_leakage/micro_short_circuit"},
    {kOcvSocLinearity, KvNodeReadKind::kText, "/proc/battery_leakage/linearity"},
    {kBatterySn, KvNodeReadKind::kText, "/sys/devices/platform/zunra_batt_info/batt_id"},
    {kQ4DischargeTestPara, KvNodeReadKind::kTraced,
     "/sys/class/kv_power/charger/charge_data/q4_dischg_test_para"},
    {kChargeBigData, KvNodeReadKind::kTraced, "/sys/class/kv_power/adsp_log/bigdata"},
    {kAuxBuckReady, KvNodeReadKind::kText,
     "/sys/class/kv_power/charger/charge_data/aux_buck_ready"},
    {kAuxBuckTestPara, KvNodeReadKind::kTraced,
     "/sys/class/kv_power/charger/charge_data/aux_buck_test_para"},
    {kBattType, KvNodeReadKind::kTracedRet, "/sys/class/kv_power/interface/batt_type"},
    {kBuckModeType, KvNodeReadKind::kTracedBlankRet,
     "/sys/class/kv_power/charger/charge_data/buck_mode_types"},
    {kWirelessCommonCoilNfc, KvNodeReadKind::kTraced,
     "/sys/class/kv_power/charger/wireless_charger/common_coil_nfc"},
    {kBaspDataCollectInfo, KvNodeReadKind::kLongText,
     "/proc/battery_basp_data/basp_data_collect_info"},
};

// Scenes of the direct route answered by a function of their own.
constexpr KvSceneId kKvOwnReads[] = {kWirelessSucc, kBattRemoved, kSohBoardStatus};

constexpr bool EveryDirectSceneHasACase() {
    for (const kv::SceneRow &row : kv::kSceneRows) {
        if (row.read != KvReadRoute::kDirect) continue;
        int cases = 0;
        for (const KvNodeRead &read : kKvNodeReads) cases += read.id == row.id;
        for (KvSceneId own : kKvOwnReads) cases += own == row.id;
        if (cases != 1) return false;
    }
    for (const KvNodeRead &read : kKvNodeReads) {
        if (kv::RouteOf(read.id).read != KvReadRoute::kDirect) return false;
    }
    return true;
}
static_assert(EveryDirectSceneHasACase(), "each direct scene has exactly one case");

const KvNodeRead *FindNodeRead(KvSceneId sceneId) {
    for (const KvNodeRead &read : kKvNodeReads) {
        if (read.id == sceneId) return &read;
    }
    return nullptr;
}

int RunNodeRead(const KvNodeRead &read, char *result) {
    const int id = KvIdNumber(read.id);
    switch (read.kind) {
        case KvNodeReadKind::kText:
            return KvPwrRead(read.path, result);
        case KvNodeReadKind::kRefreshed:
            // The refresh request may fail; the value read is still the answer.
            (void)KvPwrWrite(kRefreshPath, 1);
            return KvPwrRead(read.path, result);
        case KvNodeReadKind::kLongText:
            return KvPwrReadLongStr(read.path, result);
        case KvNodeReadKind::kTraced: {
            int code = KvPwrRead(read.path, result);
            KV_LOGE("%s para testScene %d %.*s\n", "KvGetPwrState", id, kResultPrint, result);
            return code;
        }
        case KvNodeReadKind::kTracedRet: {
            int code = KvPwrRead(read.path, result);
            KV_LOGE("%s para testScene %d %.*s,ret = %d\n", "KvGetPwrState", id, kResultPrint,
                    result, code);
            return code;
        }
        case KvNodeReadKind::kTracedBlankRet: {
            int code = KvPwrRead(read.path, result);
            KV_LOGE("%s para testScene %d %.*s, ret = %d\n", "KvGetPwrState", id, kResultPrint,
                    result, code);
            return code;
        }
    }
    return kv::kFailed;
}

// wireless_succ: the wireless test device first; the charger's node only
// when that device is absent (open failed), not when its read failed.
int KvGetWirelessSucc(char *result) {
    int code = KvPwrRead(kWlcMmiResultPath, result);
    return code == kv::kOpenFailed ? KvPwrRead(kWirelessSuccPath, result) : code;
}

// batt_removed: the node's decimal text as a number.
int KvGetBattRemoved(char *result) {
    KvLocalText local;
    int code = KvReadLocal(kBattRemovedPath, &local);
    if (code != kv::kOk) {
        KV_LOGE("read %s fail in %s\n", kBattRemovedPath, "KvGetBattRemoved");
        return code;
    }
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
        return kPropertyUnset;
    }
    KV_LOGI("%s get vendor.soh_board_status ok %.*s\n", "KvGetSohBoardStatus", kResultPrint,
            result);
    return kv::kOk;
}

}  // namespace

int kv::ReadDirect(KvSceneId id, char *result) {
    switch (id) {
        case kWirelessSucc:
            return KvGetWirelessSucc(result);
        case kBattRemoved:
            return KvGetBattRemoved(result);
        case kSohBoardStatus:
            return KvGetSohBoardStatus(result);
        default:
            break;
    }
    const KvNodeRead *read = FindNodeRead(id);
    return read != nullptr ? RunNodeRead(*read, result) : kFailed;
}
