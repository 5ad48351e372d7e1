// The nodes of the thermal and charge-path writes, as device paths, and the
// steps that the node journal shows for them.
#pragma once

#include <string>
#include <vector>

namespace write_test {

// These constants are both node paths and the start of the expected journal steps, so the journal
// has to name nodes by these device paths. A constant added here must also be entered in
// kChargeNodes by hand; the list now holds all 19.
inline constexpr char kEnableCharger[] = "/sys/class/kv_power/interface/enable_charger";
inline constexpr char kWatchdog[] = "/sys/class/kv_power/charger/charge_data/shutdown_watchdog";
inline constexpr char kEnableHiz[] = "/sys/class/kv_power/charger/charge_data/enable_hiz";
inline constexpr char kQ4Start[] = "/sys/class/kv_power/charger/charge_data/q4_test_start_flag";
inline constexpr char kPlugUsb[] = "/sys/class/kv_power/charger/charge_data/plugusb";
inline constexpr char kUsbGadget[] = "/sys/class/android_usb/android0/release_wakelock";
inline constexpr char kDcMmiStatus[] = "/sys/devices/platform/zunra_ptst/dc_mmi/test_status";

inline constexpr char kIchgThermal[] = "/sys/class/kv_power/interface/ichg_thermal";
inline constexpr char kAdapVolt[] = "/sys/class/kv_power/interface/adap_volt";
inline constexpr char kWlThermalCtrl[] = "/sys/class/kv_power/interface/wl_thermal_ctrl";
inline constexpr char kIinLimit[] = "/sys/class/kv_power/interface/iin_limit";
inline constexpr char kIinThermalAll[] = "/sys/class/kv_power/interface/iin_thermal_all";
inline constexpr char kIinThermal[] = "/sys/class/kv_power/interface/iin_thermal";
// The same file name stands in two folders, direct_charger and direct_charger_sc, so a step is
// only clear with its full path. The same goes for the four thermal_reason nodes below.
inline constexpr char kLvcControl[] =
    "/sys/class/kv_power/charger/direct_charger/ichg_control_enable";
inline constexpr char kScControl[] =
    "/sys/class/kv_power/charger/direct_charger_sc/ichg_control_enable";
inline constexpr char kChargeReason[] = "/sys/class/kv_power/charger/charge_data/thermal_reason";
inline constexpr char kLvcReason[] = "/sys/class/kv_power/charger/direct_charger/thermal_reason";
inline constexpr char kScReason[] = "/sys/class/kv_power/charger/direct_charger_sc/thermal_reason";
inline constexpr char kWirelessScReason[] =
    "/sys/class/kv_power/charger/wireless_sc/thermal_reason";

// Every node above.
inline constexpr const char *kChargeNodes[] = {
    kEnableCharger, kWatchdog,      kEnableHiz,   kQ4Start,          kPlugUsb,
    kUsbGadget,     kDcMmiStatus,   kIchgThermal, kAdapVolt,         kWlThermalCtrl,
    kIinLimit,      kIinThermalAll, kIinThermal,  kLvcControl,       kScControl,
    kChargeReason,  kLvcReason,     kScReason,    kWirelessScReason,
};

// The journal's step for a record "hidl <word> <n>" written to enable_charger.
inline std::string Path(const std::string &word, int n, const char *suffix = "") {
    // Path("lvc", 0) gives the enable_charger path followed by " <- hidl lvc 0". The suffix
    // follows the number directly, so a separator has to be part of it.
    return std::string(kEnableCharger) + " <- hidl " + word + " " + std::to_string(n) + suffix;
}
// The bytes are appended as they are, without quotes or an added newline, so a newline that is
// part of the write must be in the argument.
inline std::string Wrote(const char *node, const std::string &bytes) {
    return std::string(node) + " <- " + bytes;
}
// Sleep(2) gives "sleep 2", a step without a node, so that waits can be checked in order among the
// writes.
inline std::string Sleep(unsigned seconds) { return "sleep " + std::to_string(seconds); }

// All twelve charge-mode records set to 0, in record order.
inline std::vector<std::string> Sweep() {
    std::vector<std::string> steps;
    // Nine named records and three with an empty name make the twelve. An empty name still gives a
    // step, "hidl  0" with two spaces, and must stay in the list, or the number and order of the
    // steps would no longer match.
    for (const char *name :
         {"lvc", "sc", "mainsc", "auxsc", "dcp_sc", "hsc", "mainhsc", "auxhsc", "hvc", "", "", ""})
        steps.push_back(Path(name, 0));
    return steps;
}

}  // namespace write_test
