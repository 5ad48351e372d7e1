// The node list: every file the library opens, once. One row per file:
//   X(identifier, prefix, rest of the path, direction, scenes...)
// The path is the prefix's text followed by the rest; the prefixes are below,
// each spelled once. The direction says what the library does with the file
// (KV_NODE_DIRECTIONS below).
// The scenes are those whose read or write opens the file, by their scene
// list identifier (a kAlias read opens the files of the scene it reads as,
// and is not repeated); an exported function that opens a file outside a
// scene is named in a comment above its row. A new file gets its row here, in the group of
// its prefix; its handler names it as KvNode::identifier (kv::NodePath).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "catalog/scenes.h"

// clang-format off
#define KV_NODE_PREFIX_kPowerSupply  "/sys/class/power_supply/"
#define KV_NODE_PREFIX_kKvPower      "/sys/class/kv_power/"
#define KV_NODE_PREFIX_kInterface    KV_NODE_PREFIX_kKvPower "interface/"
#define KV_NODE_PREFIX_kCharger      KV_NODE_PREFIX_kKvPower "charger/"
#define KV_NODE_PREFIX_kChargeData   KV_NODE_PREFIX_kCharger "charge_data/"
#define KV_NODE_PREFIX_kKvTypec      "/sys/class/kv_typec/"
#define KV_NODE_PREFIX_kKvPogopin    "/sys/class/kv_pogopin/"
#define KV_NODE_PREFIX_kPtst         "/sys/devices/platform/zunra_ptst/"
#define KV_NODE_PREFIX_kBattSoh      "/sys/devices/platform/zunra_batt_soh/"
#define KV_NODE_PREFIX_kBattInfo     "/sys/devices/platform/zunra_batt_info/"
#define KV_NODE_PREFIX_kLeakage      "/proc/battery_leakage/"
#define KV_NODE_PREFIX_kBaspData     "/proc/battery_basp_data/"
#define KV_NODE_PREFIX_kUsbGadget    "/sys/class/android_usb/android0/"
#define KV_NODE_PREFIX_kDev          "/dev/"
#define KV_NODE_PREFIX_kReliability  "/data/vendor/log/reliability/"

#define KV_NODE_LIST(X) \
    /* /sys/class/power_supply/ */ \
    X(kBatteryCurrentNow,      kPowerSupply, "battery/current_now",           kRead,   kIbat) \
    X(kBatteryVoltageNow,      kPowerSupply, "battery/voltage_now",           kRead,   kVbat) \
    X(kBatteryCapacity,        kPowerSupply, "battery/capacity",              kRead,   kCapacity) \
    X(kBatteryTemp,            kPowerSupply, "battery/temp",                  kRead,   kBattTemp) \
    X(kBatteryChargeFull,      kPowerSupply, "battery/charge_full",           kRead,   kBattCurFcc) \
    X(kBatteryChargeFullDesign, kPowerSupply, "battery/charge_full_design",   kRead,   kBattRatedFcc) \
    X(kBatteryQmax,            kPowerSupply, "battery/bat_qmax",              kRead,   kBattQmax) \
    X(kBatteryVoltageMax,      kPowerSupply, "battery/voltage_max",           kRead,   kBattRatedVol) \
    X(kBatteryStatus,          kPowerSupply, "battery/status",                kRead,   kChargeStatus) \
    X(kBatteryCycleCount,      kPowerSupply, "battery/cycle_count",           kRead,   kBattCycle, kMainBattCycle) \
    X(kRtBatteryCycleCount,    kPowerSupply, "rt_battery/cycle_count",        kRead,   kBattCycle, kMainBattCycle) \
    X(kRtBatteryAuxCycleCount, kPowerSupply, "rt_battery_aux/cycle_count",    kRead,   kBattCycle, kAuxBattCycle) \
    X(kUsbOnline,              kPowerSupply, "usb/online",                    kRead,   kUsbOnline, kChargerOnline) \
    X(kWirelessOnline,         kPowerSupply, "Wireless/online",               kRead,   kChargerOnline) \
    /* /sys/class/kv_power/interface/ */ \
    X(kBrand,                  kInterface,   "brand",                         kRead,   kBattBrand) \
    X(kEepromRt,               kInterface,   "eeprom_rt",                     kBoth,   kEeprom) \
    X(kBattType,               kInterface,   "batt_type",                     kRead,   kBattType) \
    X(kChargeTurboEnable,      kInterface,   "charge_turbo_enable",           kBoth,   kChargeTurboEnable) \
    X(kRtTestTime,             kInterface,   "rt_test_time",                  kRead,   kChargeModeTypes) \
    X(kRtTestResult,           kInterface,   "rt_test_result",                kRead,   kHvcResult, kLvcResult, kScResult, kHscResult, kMainscResult, kMainhscResult, kAuxscResult, kAuxhscResult, kBuckscResult) \
    X(kFgTerm,                 kInterface,   "fg_term",                       kRead,   kFgTerm) \
    /* the charge-path switch: KvDisableHighVoltChargeTest too */ \
    X(kEnableCharger,          kInterface,   "enable_charger",                kWrite,  kChrgEnable, kHiz, kHvdcMmiTest, kHscMmiTest, kAdaptorOnline, kChargeModeSetting, kQ4Discharge, kBuckChrgOnly, kAuxBuckChrgOnly, kDisableHighVoltCharge) \
    X(kIinThermal,             kInterface,   "iin_thermal",                   kWrite,  kIinThermal, kAuxBuckChrgOnly) \
    X(kIchgThermal,            kInterface,   "ichg_thermal",                  kWrite,  kIinThermal) \
    X(kAdapVolt,               kInterface,   "adap_volt",                     kWrite,  kIinThermal) \
    X(kWlThermalCtrl,          kInterface,   "wl_thermal_ctrl",               kWrite,  kIinThermal) \
    X(kIinLimit,               kInterface,   "iin_limit",                     kWrite,  kIinThermal) \
    X(kIinThermalAll,          kInterface,   "iin_thermal_all",               kWrite,  kIinThermal) \
    X(kVtermDec,               kInterface,   "vterm_dec",                     kWrite,  kVtermDec) \
    X(kIchgRatio,              kInterface,   "ichg_ratio",                    kWrite,  kIchgRatio) \
    X(kIchgLimit,              kInterface,   "ichg_limit",                    kWrite,  kIchgLimit) \
    X(kRtbSuccess,             kInterface,   "rtb_success",                   kWrite,  kRtbSuccess) \
    X(kLdoEnableCharger,       kInterface,   "ldo_enable_charger",            kWrite,  kLdo) \
    X(kLdoEnableHiz,           kInterface,   "ldo_enable_hiz",                kWrite,  kLdo) \
    X(kPhoneState,             kInterface,   "phone_state",                   kWrite,  kPhoneState) \
    X(kFgIndex,                kInterface,   "fg_index",                      kWrite,  kFgIndex) \
    X(kBattEmergencyMode,      kInterface,   "batt_emergency_mode",           kWrite,  kBattEmergencyMode) \
    X(kThermalDisable,         kInterface,   "thermal_disable",               kWrite,  kThermalDisable) \
    X(kCvDecreasePara,         kInterface,   "cv_decrease_para",              kWrite,  kCvDecreasePara) \
    /* /sys/class/kv_power/charger/charge_data/ */ \
    X(kUpdateVoltNow,          kChargeData,  "update_volt_now",               kWrite,  kIbat, kVbat) \
    X(kIinRtCurrent,           kChargeData,  "iin_rt_current",                kBoth,   kIin) \
    X(kIbus,                   kChargeData,  "ibus",                          kRead,   kIbus) \
    X(kVoltageSys,             kChargeData,  "voltage_sys",                   kRead,   kVsys) \
    X(kChargeDoneStatus,       kChargeData,  "charge_done_status",            kRead,   kChargeDoneStatus) \
    X(kRunningTestStatus,      kChargeData,  "running_test_status",           kRead,   kRunningTestStatus) \
    X(kBuckReady,              kChargeData,  "buck_ready",                    kRead,   kBuckReady) \
    X(kQ4TestPara,             kChargeData,  "q4_test_para",                  kRead,   kQ4TestPara) \
    X(kQ4DischgTestPara,       kChargeData,  "q4_dischg_test_para",           kRead,   kQ4DischargeTestPara) \
    X(kAuxBuckReady,           kChargeData,  "aux_buck_ready",                kRead,   kAuxBuckReady) \
    X(kAuxBuckTestPara,        kChargeData,  "aux_buck_test_para",            kRead,   kAuxBuckTestPara) \
    X(kBuckModeTypes,          kChargeData,  "buck_mode_types",               kRead,   kBuckModeType) \
    X(kChargerType,            kChargeData,  "chargerType",                   kRead,   kMainsOnline, kAdaptorType, kNonStandardCharger, kChargerType, kRealChargerType) \
    X(kFcpSupport,             kChargeData,  "fcp_support",                   kRead,   kAdaptorType) \
    /* KvGetBuckTestResult too */ \
    X(kBuckTestResult,         kChargeData,  "buck_test_result",              kRead,   kAllbuckResult, kMainbuckResult, kAuxbuckResult) \
    X(kShutdownWatchdog,       kChargeData,  "shutdown_watchdog",             kWrite,  kHiz) \
    X(kEnableHiz,              kChargeData,  "enable_hiz",                    kWrite,  kHiz, kQ4Discharge) \
    X(kQ4TestStartFlag,        kChargeData,  "q4_test_start_flag",            kWrite,  kBuckChrgOnly) \
    X(kPlugUsb,                kChargeData,  "plugusb",                       kWrite,  kAdaptorOnline) \
    X(kEnableShipmode,         kChargeData,  "enable_shipmode",               kWrite,  kEnableShipmode) \
    X(kRtStandbyTest,          kChargeData,  "rt_standby_test",               kWrite,  kRtStandbyTest) \
    X(kChargeDataThermalReason, kChargeData, "thermal_reason",                kWrite,  kThermalReason) \
    /* /sys/class/kv_power/charger/ */ \
    X(kFullPathResistance,     kCharger,     "direct_charger/full_path_resistance", kRead, kRScpFull) \
    X(kDcAdaptorDetect,        kCharger,     "direct_charger/adaptor_detect", kRead,   kChargerType) \
    X(kScAdaptorDetect,        kCharger,     "direct_charger_sc/adaptor_detect", kRead, kAdaptorType, kChargerType) \
    X(kDcThermalReason,        kCharger,     "direct_charger/thermal_reason", kWrite,  kThermalReason) \
    X(kScThermalReason,        kCharger,     "direct_charger_sc/thermal_reason", kWrite, kThermalReason) \
    X(kWlScThermalReason,      kCharger,     "wireless_sc/thermal_reason",    kWrite,  kThermalReason) \
    X(kDcIchgControlEnable,    kCharger,     "direct_charger/ichg_control_enable", kWrite, kIinThermal) \
    X(kScIchgControlEnable,    kCharger,     "direct_charger_sc/ichg_control_enable", kWrite, kIinThermal) \
    X(kWirelessSucc,           kCharger,     "wireless_charger/wireless_succ", kRead,  kWirelessSucc) \
    X(kCommonCoilNfc,          kCharger,     "wireless_charger/common_coil_nfc", kRead, kWirelessCommonCoilNfc) \
    X(kTxStatus,               kCharger,     "wireless_tx/tx_status",         kRead,   kWirelessTxTest) \
    X(kTxIinAvg,               kCharger,     "wireless_tx/tx_iin_avg",        kRead,   kWirelessTxTest) \
    X(kTxOpen,                 kCharger,     "wireless_tx/tx_open",           kWrite,  kWirelessTxTest) \
    X(kAuxTxStatus,            kCharger,     "wireless_aux_tx/tx_status",     kRead,   kWirelessAuxTxTest) \
    X(kAuxTxIinAvg,            kCharger,     "wireless_aux_tx/tx_iin_avg",    kRead,   kWirelessAuxTxTest) \
    X(kAuxTxOpen,              kCharger,     "wireless_aux_tx/tx_open",       kWrite,  kWirelessAuxTxTest) \
    X(kAcrRtSupport,           kCharger,     "acr/acr_rt_support",            kRead,   kAcrRtSupport) \
    X(kAcrRtDetect,            kCharger,     "acr/acr_rt_detect",             kBoth,   kAcrRtDetect) \
    /* /sys/class/kv_power/ */ \
    X(kSupportMode,            kKvPower,     "adapter/support_mode",          kRead,   kAdapterMode) \
    X(kAdspDumpLog,            kKvPower,     "adsp_log/dump_log",             kRead,   kHvcResult, kLvcResult, kScResult, kHscResult, kMainscResult, kMainhscResult, kAuxscResult, kAuxhscResult, kBuckscResult) \
    X(kAdspBigData,            kKvPower,     "adsp_log/bigdata",              kRead,   kChargeBigData) \
    X(kMaxPower,               kKvPower,     "power_ui/max_power",            kRead,   kMaxPower) \
    X(kCoulCaliAdc,            kKvPower,     "coul/coul_data/cali_adc",       kWrite,  kCoulCali) \
    X(kSocStrategy,            kKvPower,     "soc_control/strategy",          kWrite,  kSocControl) \
    X(kSocControl,             kKvPower,     "soc_control/control",           kWrite,  kSocControl) \
    /* /sys/class/kv_typec/, /sys/class/kv_pogopin/ */ \
    X(kCcOrientation,          kKvTypec,     "typec/cc_orientation",          kRead,   kCcOrientation) \
    X(kScreenState,            kKvTypec,     "typec/screen_state",            kWrite,  kScreenState) \
    X(kOtgDisable,             kKvTypec,     "typec/otg_disable",             kWrite,  kOtgDisable) \
    X(kInterfaceType,          kKvPogopin,   "pogopin/pogopin_data/interface_type", kRead, kInterfaceType) \
    /* /sys/devices/platform/ */ \
    X(kScpResult,              kPtst,        "dc_mmi/lvc_result",             kRead,   kScpSucc) \
    X(kScResult,               kPtst,        "dc_mmi/sc_result",              kRead,   kScSucc) \
    X(kHscResult,              kPtst,        "dc_mmi/hsc_result",             kRead,   kHscSucc) \
    X(kDcMmiTimeout,           kPtst,        "dc_mmi/timeout",                kRead,   kHvdcMmiTimeout, kHscMmiTimeout) \
    X(kDcMmiTestStatus,        kPtst,        "dc_mmi/test_status",            kWrite,  kHvdcMmiTest, kHscMmiTest) \
    X(kWlcMmiResult,           kPtst,        "wlc_mmi/result",                kRead,   kWirelessSucc) \
    X(kWlcMmiTimeout,          kPtst,        "wlc_mmi/timeout",               kRead,   kWlcMmiTimeout) \
    X(kWlcMmiStart,            kPtst,        "wlc_mmi/start",                 kWrite,  kWlcMmiStart) \
    X(kBattRemoved,            kBattSoh,     "bsoh_battery_removed",          kRead,   kBattRemoved) \
    X(kBaspNdcVstep,           kBattSoh,     "basp/basp_ndc_vstep",           kRead,   kNdcVstep) \
    X(kBaspFccRecords,         kBattSoh,     "basp/basp_fcc_records",         kRead,   kBaspFccRecords) \
    X(kBaspCoulVdec,           kBattSoh,     "basp/basp_coul_vdec",           kWrite,  kBaspCoulVdec) \
    /* the identity node: GetBatteryInfo too */ \
    X(kBattId,                 kBattInfo,    "batt_id",                       kRead,   kBatterySn, kBattCycle, kMainBattCycle, kAuxBattCycle) \
    /* /proc/ */ \
    X(kMicroShortCircuit,      kLeakage,     "micro_short_circuit",           kRead,   kMicroShortCircuit) \
    X(kLinearity,              kLeakage,     "linearity",                     kRead,   kOcvSocLinearity) \
    X(kMicroShortCircuitClear, kLeakage,     "micro_short_circuit_clear",     kWrite,  kMicroShortCircuitClear) \
    X(kFgType,                 kLeakage,     "fg_type",                       kWrite,  kFgType) \
    X(kBaspDataCollectInfo,    kBaspData,    "basp_data_collect_info",        kRead,   kBaspDataCollectInfo) \
    X(kBaspDataCollectInfoClear, kBaspData,  "basp_data_collect_info_clear",  kWrite,  kBaspDataCollectInfoClear) \
    /* outside the kernel's attribute folders */ \
    X(kReleaseWakelock,        kUsbGadget,   "release_wakelock",              kBoth,   kAdaptorOnline) \
    X(kDsm,                    kDev,         "dsm",                           kWrite,  kDsmDmdReport) \
    X(kShipmodeShutdown,       kReliability, "shipmode_shutdown",             kCreate, kEnableShipmode)
// clang-format on

// The full path of a row: its prefix's text and the rest, one literal.
#define KV_NODE_PATH(prefix, rest) KV_NODE_PREFIX_##prefix rest

// Every node by name: KvNode::kBatteryCapacity is the capacity file.
enum class KvNode : uint16_t {
#define KV_NODE_IDENT(ident, prefix, rest, direction, ...) ident,
    KV_NODE_LIST(KV_NODE_IDENT)
#undef KV_NODE_IDENT
};

// What the library does with a file, and the word chargerctl shows.
// clang-format off
#define KV_NODE_DIRECTIONS(X) \
    X(kRead,   "read")       /* only reads it */ \
    X(kWrite,  "write")      /* only writes it */ \
    X(kBoth,   "read-write") /* reads and writes it */ \
    X(kCreate, "create")     /* creates it when it is missing */
// clang-format on

#define KV_DIRECTION_VALUE(value, word) value,
enum class KvNodeDirection : uint8_t { KV_NODE_DIRECTIONS(KV_DIRECTION_VALUE) };
#undef KV_DIRECTION_VALUE

namespace kv {

inline constexpr EnumWord<KvNodeDirection> kNodeDirectionWords[] = {
#define KV_DIRECTION_WORD(value, word) {KvNodeDirection::value, word},
    KV_NODE_DIRECTIONS(KV_DIRECTION_WORD)
#undef KV_DIRECTION_WORD
};
static_assert(WordsIndexedByValue(kNodeDirectionWords));

constexpr const char *WordOf(KvNodeDirection direction) {
    return WordOf(kNodeDirectionWords, direction);
}

// Scenes of a row; the charge-path switch has the most.
inline constexpr size_t kNodeMaxScenes = 10;

struct NodeRow {
    KvNode node;
    const char *name;  // the identifier without its k
    const char *path;
    KvNodeDirection direction;
    uint8_t sceneCount;
    KvSceneId scenes[kNodeMaxScenes];
};

template <typename... Scenes>
constexpr NodeRow MakeNodeRow(KvNode node, const char *name, const char *path,
                              KvNodeDirection direction, Scenes... scenes) {
    static_assert(sizeof...(scenes) >= 1 && sizeof...(scenes) <= kNodeMaxScenes,
                  "a node is opened by one to ten scenes");
    return {node, name, path, direction, static_cast<uint8_t>(sizeof...(scenes)), {scenes...}};
}

namespace node_rows {
using enum KvSceneId;
inline constexpr NodeRow kRows[] = {
#define KV_NODE_ROW(ident, prefix, rest, direction, ...)                                           \
    MakeNodeRow(KvNode::ident, &#ident[1], KV_NODE_PATH(prefix, rest), KvNodeDirection::direction, \
                __VA_ARGS__),
    KV_NODE_LIST(KV_NODE_ROW)
#undef KV_NODE_ROW
};
}  // namespace node_rows

// Indexed by KvNode.
inline constexpr const NodeRow (&kNodeRows)[sizeof(node_rows::kRows) / sizeof(NodeRow)] =
    node_rows::kRows;
inline constexpr size_t kNodeCount = sizeof(kNodeRows) / sizeof(kNodeRows[0]);

constexpr const char *NodePath(KvNode node) { return kNodeRows[static_cast<size_t>(node)].path; }

constexpr bool NodeRowsIndexedByNode() {
    for (size_t i = 0; i < kNodeCount; ++i) {
        if (static_cast<size_t>(kNodeRows[i].node) != i) return false;
    }
    return true;
}

constexpr bool Readable(KvNodeDirection direction) {
    return direction == KvNodeDirection::kRead || direction == KvNodeDirection::kBoth;
}

}  // namespace kv

static_assert(kv::NodeRowsIndexedByNode(), "node rows sit at their own KvNode");
