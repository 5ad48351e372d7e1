// The write-scene table: one row per write scene, carrying its handler and
// the data the handler works on. A scene's write is changed here and in the
// file of its handler.
#include "core/kv_node.h"
#include "write/kv_write.h"

namespace {

using enum KvSceneId;

constexpr KvWriteScene Text(KvSceneId id, KvTextHandler handler, const char *node = nullptr) {
    return {id, handler, nullptr, node, nullptr, nullptr, 0, nullptr};
}

// The value alone, written with KvPwrWrite (read-write).
constexpr KvWriteScene Value(KvSceneId id, const char *node, const char *failure) {
    return {id, nullptr, KvWriteNodeValue, node, nullptr, nullptr, KV_NODE_READ_WRITE, failure};
}

// The record "first second v", written with KvPwrWriteBuffer in mode.
constexpr KvWriteScene Record(KvSceneId id, const char *node, const char *first, const char *second,
                              int mode, const char *failure) {
    return {id, nullptr, KvWriteNodeValue, node, first, second, mode, failure};
}

constexpr KvWriteScene Integer(KvSceneId id, KvIntHandler handler, const char *node = nullptr) {
    return {id, nullptr, handler, node, nullptr, nullptr, 0, nullptr};
}

constexpr KvWriteScene kKvWriteScenes[] = {
    Integer(kChrgEnable, KvSetChargeEnable),
    Integer(kHiz, KvSetHiz),
    Value(kIin, "/sys/class/kv_power/charger/charge_data/iin_rt_current", nullptr),
    Text(kIinThermal, KvSetIinThermal),
    Text(kHvdcMmiTest, KvSetHvdcMmiTest),
    Text(kHscMmiTest, KvSetHscMmiTest),
    Integer(kAdaptorOnline, KvSetAdaptorOnline),
    Value(kCoulCali, "/sys/class/kv_power/coul/coul_data/cali_adc", "%s coul cali fail\n"),
    Text(kWlcMmiStart, KvWriteNodeText, "/sys/devices/platform/zunra_ptst/wlc_mmi/start"),
    Value(kWirelessTxTest, "/sys/class/kv_power/charger/wireless_tx/tx_open", "%s %s tx fail\n"),
    Integer(kAcrRtDetect, KvSetAcrRtDetect, "/sys/class/kv_power/charger/acr/acr_rt_detect"),
    Integer(kChargeModeSetting, KvSetRtChargeMode),
    Value(kWirelessAuxTxTest, "/sys/class/kv_power/charger/wireless_aux_tx/tx_open",
          "%s %s aux tx fail\n"),
    Text(kSmartChargeEnable, KvSohPassThrough),
    Text(kSmartChargeSupport, KvSohPassThrough),
    Text(kSocControl, KvPwrSocControl),
    Text(kVtermDec, KvWriteTuning, "/sys/class/kv_power/interface/vterm_dec"),
    Text(kIchgRatio, KvWriteTuning, "/sys/class/kv_power/interface/ichg_ratio"),
    Text(kIchgLimit, KvSetChargerLimit, "/sys/class/kv_power/interface/ichg_limit"),
    Text(kCloseScheme, KvSohPassThrough),
    Text(kDsmDmdReport, KvReportDmd, "/dev/dsm"),
    Text(kBattStatus, KvSohPassThrough),
    Record(kRtbSuccess, "/sys/class/kv_power/interface/rtb_success", "hidl", "pd",
           KV_NODE_WRITE_ONLY, "set rtb success flag fail\n"),
    Text(kBaspCoulVdec, KvWriteNodeText,
         "/sys/devices/platform/zunra_batt_soh/basp/basp_coul_vdec"),
    Text(kThermalReason, KvSetThermalReason),
    Record(kEeprom, "/sys/class/kv_power/interface/eeprom_rt", "hidl", "all", KV_NODE_READ_WRITE,
           "%s %s eeprom rt path fail\n"),
    Integer(kLdo, KvSetLdo),
    Integer(kBuckChrgOnly, KvSetBuckChrgOnly),
    Text(kPhoneState, KvWriteNodeText, "/sys/class/kv_power/interface/phone_state"),
    Text(kChargeTurboEnable, KvWriteNodeText, "/sys/class/kv_power/interface/charge_turbo_enable"),
    Value(kMicroShortCircuitClear, "/proc/battery_leakage/micro_short_circuit_clear",
          "%s micro short circuit clear failed\n"),
    Value(kFgType, "/proc/battery_leakage/fg_type", "%s micro short circuit fg type failed\n"),
    Text(kQ4Discharge, KvSetQ4Discharge),
    Text(kEnableShipmode, KvSetShipmode, "/sys/class/kv_power/charger/charge_data/enable_shipmode"),
    Text(kFgAux2Repair, KvPwrSetFgAux2Repair),
    Text(kBoardChanged, KvPwrSetBoardChangedState),
    Integer(kAuxBuckChrgOnly, KvSetAuxBuckChrgOnly),
    Text(kFgIndex, KvSetFgIndex, "/sys/class/kv_power/interface/fg_index"),
    Integer(kDisableHighVoltCharge, KvSetDisableHighVoltCharge),
    Record(kBattEmergencyMode, "/sys/class/kv_power/interface/batt_emergency_mode", "default",
           "all", KV_NODE_WRITE_ONLY, "%s %s batt emergency node path fail\n"),
    Text(kThermalDisable, KvWriteNodeText, "/sys/class/kv_power/interface/thermal_disable"),
    Text(kScreenState, KvWriteNodeText, "/sys/class/kv_typec/typec/screen_state"),
    Text(kOtgDisable, KvSetOtgDisable, "/sys/class/kv_typec/typec/otg_disable"),
    Text(kRtStandbyTest, KvSetStandbyTest,
         "/sys/class/kv_power/charger/charge_data/rt_standby_test"),
    Text(kCvDecreasePara, KvWriteNodeText, "/sys/class/kv_power/interface/cv_decrease_para"),
    Value(kBaspDataCollectInfoClear, "/proc/battery_basp_data/basp_data_collect_info_clear",
          "%s basp data collect clear failed\n"),
};

// Exactly one row for each scene of the text and integer families, and each
// row's handler of its scene's family: a text row has no int handler and an
// integer row no text handler (every builder above takes its handler). Only
// the empty handler is compared: with the null-pointer sanitizer a function's
// address is no constant, so a row of the wrong family fails to compile here
// either way.
constexpr bool RowsMatchTheSceneList() {
    for (const kv::SceneRow &scene : kv::kSceneRows) {
        int rows = 0;
        for (const KvWriteScene &row : kKvWriteScenes) rows += row.id == scene.id;
        if (rows != (scene.write == KvWriteFamily::kNoHandler ? 0 : 1)) return false;
    }
    for (const KvWriteScene &row : kKvWriteScenes) {
        const KvWriteFamily family = kv::FamilyOf(row);
        if (family == KvWriteFamily::kText && row.onInt != nullptr) return false;
        if (family == KvWriteFamily::kInteger && row.onText != nullptr) return false;
    }
    return true;
}
static_assert(RowsMatchTheSceneList(), "one row per write scene, with a handler of its family");
static_assert(sizeof(kKvWriteScenes) / sizeof(kKvWriteScenes[0]) == 46, "46 write scenes");

}  // namespace

extern "C" const KvWriteScene *KvFindWriteRoute(int32_t sceneId) {
    for (const KvWriteScene &row : kKvWriteScenes) {
        if (KvIdNumber(row.id) == sceneId) return &row;
    }
    return nullptr;
}
