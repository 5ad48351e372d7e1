// The nodes of the write scenes, as device paths.
#pragma once

namespace write_test {

// Each path is an inline constexpr array, so several test files can include this header and share
// one definition. A path added here has to be added to kWriteNodes by hand as well; that list
// holds pointers to these arrays.
inline constexpr char kWlcStart[] = "/sys/devices/platform/zunra_ptst/wlc_mmi/start";
inline constexpr char kCoulVdec[] = "/sys/devices/platform/zunra_batt_soh/basp/basp_coul_vdec";
inline constexpr char kPhoneState[] = "/sys/class/kv_power/interface/phone_state";
inline constexpr char kTurbo[] = "/sys/class/kv_power/interface/charge_turbo_enable";
inline constexpr char kThermalDisable[] = "/sys/class/kv_power/interface/thermal_disable";
// This node and the next lie under kv_typec, not under kv_power like most of the list.
inline constexpr char kScreen[] = "/sys/class/kv_typec/typec/screen_state";
inline constexpr char kOtg[] = "/sys/class/kv_typec/typec/otg_disable";
inline constexpr char kCvDecrease[] = "/sys/class/kv_power/interface/cv_decrease_para";
inline constexpr char kVterm[] = "/sys/class/kv_power/interface/vterm_dec";
inline constexpr char kIchgRatio[] = "/sys/class/kv_power/interface/ichg_ratio";
inline constexpr char kIchgLimit[] = "/sys/class/kv_power/interface/ichg_limit";
// Not all nodes are in sysfs: this one is a device node, and others below are in /proc. A test
// root therefore needs more than a /sys tree.
inline constexpr char kDsm[] = "/dev/dsm";
inline constexpr char kFgIndex[] = "/sys/class/kv_power/interface/fg_index";
inline constexpr char kIin[] = "/sys/class/kv_power/charger/charge_data/iin_rt_current";
inline constexpr char kCoulCali[] = "/sys/class/kv_power/coul/coul_data/cali_adc";
// The two tx_open nodes differ only in their directory, wireless_tx or wireless_aux_tx, so a check
// has to compare the full path and not the last name.
inline constexpr char kTx[] = "/sys/class/kv_power/charger/wireless_tx/tx_open";
inline constexpr char kAuxTx[] = "/sys/class/kv_power/charger/wireless_aux_tx/tx_open";
inline constexpr char kRtb[] = "/sys/class/kv_power/interface/rtb_success";
inline constexpr char kEeprom[] = "/sys/class/kv_power/interface/eeprom_rt";
// The first of three /proc nodes; they lie in two directories, battery_leakage and
// battery_basp_data.
inline constexpr char kMscClear[] = "/proc/battery_leakage/micro_short_circuit_clear";
inline constexpr char kFgType[] = "/proc/battery_leakage/fg_type";
inline constexpr char kEmergency[] = "/sys/class/kv_power/interface/batt_emergency_mode";
inline constexpr char kBaspClear[] = "/proc/battery_basp_data/basp_data_collect_info_clear";
inline constexpr char kLdoCharger[] = "/sys/class/kv_power/interface/ldo_enable_charger";
inline constexpr char kLdoHiz[] = "/sys/class/kv_power/interface/ldo_enable_hiz";

// Every node above, for tests that need them all in place.
inline constexpr const char *kWriteNodes[] = {
    kWlcStart,  kCoulVdec,  kPhoneState, kTurbo,      kThermalDisable,
    kScreen,    kOtg,       kCvDecrease, kVterm,      kIchgRatio,
    kIchgLimit, kDsm,       kFgIndex,    kIin,        kCoulCali,
    kTx,        kAuxTx,     kRtb,        kEeprom,     kMscClear,
    kFgType,    kEmergency, kBaspClear,  kLdoCharger, kLdoHiz,
};

}  // namespace write_test
