// KvGetPwrState: the read case of each scene id and the completion rule.
#include "read/kv_read.h"

#include <android/log.h>
#include <cutils/properties.h>

#include "charger_bounded.h"
#include "core/kv_node.h"

#define KV_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, nullptr, __VA_ARGS__)

namespace {

// Text of the result buffer in messages: it may hold no terminator.
constexpr int kResultPrint = KV_NODE_TEXT_SIZE;

enum class KvNodeReadKind : uint8_t {
    kText,            // the node's raw text
    kRefreshed,       // ask the driver to refresh, then the raw text
    kLongText,        // a long /proc text
    kTraced,          // raw text, then a trace line with the text
    kTracedRet,       // raw text, then a trace line with the text and the code
    kTracedBlankRet,  // as kTracedRet, with a blank before "ret"
};

struct KvNodeRead {
    uint32_t id;
    KvNodeReadKind kind;
    const char *path;
};

constexpr char kRefreshPath[] = "/sys/class/kv_power/charger/charge_data/update_volt_now";
constexpr char kWlcMmiResultPath[] = "/sys/devices/platform/zunra_ptst/wlc_mmi/result";
constexpr char kWirelessSuccPath[] = "/sys/class/kv_power/charger/wireless_charger/wireless_succ";
constexpr char kBattRemovedPath[] = "/sys/devices/platform/zunra_batt_soh/bsoh_battery_removed";
constexpr char kBoardStatusProperty[] = "vendor.soh_board_status";

// Scenes answered by one node, by scene id.
constexpr KvNodeRead kKvNodeReads[] = {
    {2, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/iin_rt_current"},
    {4, KvNodeReadKind::kRefreshed, "/sys/class/power_supply/battery/current_now"},
    {5, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/ibus"},
    {6, KvNodeReadKind::kRefreshed, "/sys/class/power_supply/battery/voltage_now"},
    {7, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/voltage_sys"},
    {8, KvNodeReadKind::kText, "/sys/class/power_supply/battery/capacity"},
    {9, KvNodeReadKind::kText, "/sys/class/power_supply/battery/temp"},
    {10, KvNodeReadKind::kText, "/sys/class/power_supply/usb/online"},
    {14, KvNodeReadKind::kText, "/sys/class/kv_power/charger/direct_charger/full_path_resistance"},
    {15, KvNodeReadKind::kText, "/sys/devices/platform/zunra_ptst/dc_mmi/lvc_result"},
    {16, KvNodeReadKind::kText, "/sys/devices/platform/zunra_ptst/dc_mmi/sc_result"},
    {17, KvNodeReadKind::kText, "/sys/devices/platform/zunra_ptst/dc_mmi/timeout"},
    {19, KvNodeReadKind::kText, "/sys/devices/platform/zunra_ptst/dc_mmi/hsc_result"},
    {20, KvNodeReadKind::kText, "/sys/devices/platform/zunra_ptst/dc_mmi/timeout"},
    {25, KvNodeReadKind::kText, "/sys/devices/platform/zunra_ptst/wlc_mmi/timeout"},
    {27, KvNodeReadKind::kText, "/sys/class/kv_pogopin/pogopin/pogopin_data/interface_type"},
    {29, KvNodeReadKind::kText, "/sys/class/kv_power/charger/acr/acr_rt_support"},
    {31, KvNodeReadKind::kText, "/sys/class/kv_typec/typec/cc_orientation"},
    {48, KvNodeReadKind::kText, "/sys/class/power_supply/battery/charge_full"},
    {49, KvNodeReadKind::kText, "/sys/class/power_supply/battery/charge_full_design"},
    {50, KvNodeReadKind::kText, "/sys/class/power_supply/battery/bat_qmax"},
    {54, KvNodeReadKind::kText, "/sys/class/kv_power/interface/brand"},
    {55, KvNodeReadKind::kText, "/sys/class/power_supply/battery/voltage_max"},
    {57, KvNodeReadKind::kText, "/sys/class/power_supply/battery/status"},
    {67, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/charge_done_status"},
    {69, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/running_test_status"},
    {72, KvNodeReadKind::kText, "/sys/devices/platform/zunra_batt_soh/basp/basp_ndc_vstep"},
    {74, KvNodeReadKind::kText, "/sys/devices/platform/zunra_batt_soh/basp/basp_fcc_records"},
    {78, KvNodeReadKind::kText, "/sys/class/kv_power/interface/eeprom_rt"},
    {83, KvNodeReadKind::kText, "/sys/class/kv_power/power_ui/max_power"},
    {84, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/buck_ready"},
    {85, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/q4_test_para"},
    {86, KvNodeReadKind::kLongText, "/proc/battery_leakage/micro_short_circuit"},
    {88, KvNodeReadKind::kText, "/proc/battery_leakage/linearity"},
    {90, KvNodeReadKind::kText, "/sys/devices/platform/zunra_batt_info/batt_id"},
    {93, KvNodeReadKind::kTraced, "/sys/class/kv_power/charger/charge_data/q4_dischg_test_para"},
    {99, KvNodeReadKind::kTraced, "/sys/class/kv_power/adsp_log/bigdata"},
    {101, KvNodeReadKind::kText, "/sys/class/kv_power/charger/charge_data/aux_buck_ready"},
    {102, KvNodeReadKind::kTraced, "/sys/class/kv_power/charger/charge_data/aux_buck_test_para"},
    {103, KvNodeReadKind::kTracedRet, "/sys/class/kv_power/interface/batt_type"},
    {106, KvNodeReadKind::kTracedBlankRet,
     "/sys/class/kv_power/charger/charge_data/buck_mode_types"},
    {110, KvNodeReadKind::kTraced, "/sys/class/kv_power/charger/wireless_charger/common_coil_nfc"},
    {117, KvNodeReadKind::kLongText, "/proc/battery_basp_data/basp_data_collect_info"},
};

const KvNodeRead *FindNodeRead(uint32_t sceneId) {
    for (const KvNodeRead &read : kKvNodeReads) {
        if (read.id == sceneId) return &read;
    }
    return nullptr;
}

int RunNodeRead(const KvNodeRead &read, char *result) {
    const int id = static_cast<int>(read.id);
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
    return 1;
}

// wireless_succ: the wireless test device first; the charger's node only
// when that device is absent (open failed), not when its read failed.
int KvGetWirelessSucc(char *result) {
    int code = KvPwrRead(kWlcMmiResultPath, result);
    return code == 1 ? KvPwrRead(kWirelessSuccPath, result) : code;
}

// batt_removed: the node's decimal text as a number.
int KvGetBattRemoved(char *result) {
    char text[KV_NODE_TEXT_SIZE + 1] = {};
    int code = KvPwrRead(kBattRemovedPath, text);
    if (code != 0) {
        KV_LOGE("read %s fail in %s\n", kBattRemovedPath, "KvGetBattRemoved");
        return code;
    }
    if (snprintf_s(result, KV_NODE_TEXT_SIZE, KV_NODE_TEXT_SIZE - 1, "%d",
                   KvParseLeadingInt(text)) < 0) {
        KV_LOGE("%s snprintf error\n", "KvGetBattRemoved");
        return 1;
    }
    return 0;
}

int KvGetSohBoardStatus(char *result) {
    int len = property_get(kBoardStatusProperty, result, nullptr);
    if (len < 1) {
        __android_log_print(ANDROID_LOG_INFO, nullptr,
                            "%s get vendor.soh_board_status error %.*s\n", "KvGetSohBoardStatus",
                            kResultPrint, result);
        return -1;
    }
    __android_log_print(ANDROID_LOG_INFO, nullptr, "%s get vendor.soh_board_status ok %.*s\n",
                        "KvGetSohBoardStatus", kResultPrint, result);
    return 0;
}

// Completion rule: a failed case leaves "null" and its terminator at the start.
int KvCompleteRead(int code, char *result) {
    if (code == 0) return 0;
    static constexpr char kNull[] = "null";
    if (memcpy_s(result, sizeof(kNull), kNull, sizeof(kNull)) != CHARGER_EOK) {
        KV_LOGE("memcopy to out buffer fail\n");
    }
    return 1;
}

}  // namespace

extern "C" int KvGetPwrState(uint32_t sceneId, char *result) {
    int code = 0;
    switch (sceneId) {
        case 26:
            code = KvGetWirelessSucc(result);
            break;
        case 56:
            code = KvGetBattRemoved(result);
            break;
        case 98:
            code = KvGetSohBoardStatus(result);
            break;
        default: {
            const KvNodeRead *read = FindNodeRead(sceneId);
            if (read == nullptr) {
                KV_LOGE("%s para testScene %d err\n", "KvGetPwrState", static_cast<int>(sceneId));
                return 0;
            }
            code = RunNodeRead(*read, result);
            break;
        }
    }
    return KvCompleteRead(code, result);
}
