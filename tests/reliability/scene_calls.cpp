/*
 * Supplies the call tables and result rules from which the reliability suites build their calls.
 * The two name lists are filtered from kv::kScenes on each call, so a scene added there joins them
 * without an edit here, while the valid writes and the expected failures are literal tables kept
 * by hand. The stress test crosses the write names with the hostile values, leaving out "iin", and
 * judges each returned code with IsDocumentedCode.
 */
#include "tests/reliability/scene_calls.h"

#include "core/scene_table.h"

namespace reliability {

// Built during static initialisation, so an initialiser in another source file must not read it.
// The stress test skips the "iin" rows and brings its own values, because it compares that node's
// text with a fixed set.
const std::vector<WriteCall> kValidWrites = {
    {"chrg_enable", "1"},
    {"chrg_enable", "0"},
    {"hiz", "1"},
    {"hiz", "0"},
    {"iin", "1500"},
    {"iin", "iin_max"},
    {"iin_thermal", "bcurrent:1500"},
    {"iin_thermal", "wlcurrent_duo_sc:700"},
    {"iin_thermal", "ichg_ctrl_lvc:1"},
    {"hvdc_mmi_test", "1"},
    {"hsc_mmi_test", "0"},
    {"adaptor_online", "1"},
    {"adaptor_online", "0"},
    {"coul_cali", "1"},
    {"wlc_mmi_start", "1"},
    {"wireless_tx_test", "1"},
    {"acr_rt_detect", "1"},
    {"charge_mode_setting", "mainhsc"},
    {"charge_mode_setting", "auxbuck"},
    {"wireless_aux_tx_test", "0"},
    {"smart_charge_enable", "0"},
    {"smart_charge_support", "0"},
    {"soc_control", "1 40 60"},
    {"vterm_dec", "30"},
    {"ichg_ratio", "80"},
    {"ichg_limit", "1500"},
    {"close_scheme", "1"},
    {"dsm_dmd_report", "10100 dmd\n"},
    {"batt_status", "1"},
    {"rtb_success", "1"},
    {"basp_coul_vdec", "20 mV"},
    {"thermal_reason", "bcurrent:skin hot"},
    {"eeprom", "1"},
    {"ldo", "0"},
    {"buck_chrg_only", "1"},
    {"buck_chrg_only", "0"},
    {"phone_state", "1"},
    {"charge_turbo_enable", "0"},
    {"micro_short_circuit_clear", "1"},
    {"fg_type", "2"},
    {"q4_discharge", "auxbuck"},
    {"enable_shipmode", "1#30"},
    {"fg_aux2_repair", "1"},
    {"board_changed", "1"},
    {"aux_buck_chrg_only", "1"},
    {"aux_buck_chrg_only", "0"},
    {"fg_index", "3"},
    {"disable_high_volt_charge", "1"},
    {"disable_high_volt_charge", "0"},
    {"batt_emergency_mode", "1"},
    {"thermal_disable", "1"},
    {"screen_state", "off"},
    {"otg_disable", "1"},
    {"rt_standby_test", "1#600"},
    {"cv_decrease_para", "-5,100"},
    {"basp_data_collect_info_clear", "1"},
};

// The entry built with length 3 holds '1', a zero byte and '2'; a caller passing c_str() hands
// over just "1". 2147483648 and -2147483649 lie one step outside a 32-bit int.
const std::vector<std::string> kHostileValues = {
    "",
    " ",
    "-1",
    "+7",
    "1 ",
    "1\n",
    "2147483647",
    "2147483648",
    "-2147483649",
    "99999999999999999999",
    "0x10",
    "abc",
    "#",
    "##",
    "1#",
    "#30",
    "12345#1",
    "1234567890",
    "0000001##0000600",
    "1#2#3#4",
    ":",
    "bcurrent:",
    "bcurrent:-",
    "bcurrent:abc",
    "bcurrent:1:2",
    "nosuchtype:5",
    "ichg_ctrl_sc:2147483648",
    "1 2",
    "1 2 3 4",
    "%s%s%s%n",
    "%d %d %d",
    std::string("1\0002", 3),
    "\x01\x7f\xff",
    std::string(26, 'L'),
    std::string(31, '9'),
    std::string(127, 'v'),
    std::string(1023, 'x'),
    std::string(4096, '1'),
    "testTimes=1,maxLimit=2,minLimit=3",
};

// The stress test picks one of three read functions by position in this list, so reordering the
// scene table changes which function reads which scene.
std::vector<std::string> ReadableScenes() {
    std::vector<std::string> names;
    for (const kv::Scene &row : kv::kScenes) {
        if (row.read != KvReadRoute::kNone) names.emplace_back(row.name);
    }
    return names;
}

std::vector<std::string> WriteScenes() {
    std::vector<std::string> names;
    for (const kv::Scene &row : kv::kScenes) {
        if (row.write != KvWriteFamily::kNoHandler) names.emplace_back(row.name);
    }
    return names;
}

namespace {

// One expected exception to code 0, matched on scene and direction together.
struct CleanFailure {
    const char *scene;
    bool write;
    int code;
};

// The calls that fail on the simulated phone with the service stopped.
const CleanFailure kStoppedCleanFailures[] = {
    // Its test results name only the lvc and sc paths.
    {"hvc_result", false, 1},
    {"hsc_result", false, 1},
    {"mainsc_result", false, 1},
    {"mainhsc_result", false, 1},
    {"auxsc_result", false, 1},
    {"auxhsc_result", false, 1},
    {"bucksc_result", false, 1},
    // It has one battery.
    {"aux_batt_cycle", false, 1},
    // Only the running service takes these.
    {"smart_charge_enable", true, 1},
    {"smart_charge_support", true, 1},
    {"close_scheme", true, 1},
    {"batt_status", true, 1},
};

}  // namespace

// With the service running no row can match and the answer is 0. Stopped, a write of "batt_status"
// gives 1, while a read of it, or an unlisted name, falls through to 0.
int CleanCode(const std::string &scene, bool write, bool serviceRunning) {
    for (const CleanFailure &f : kStoppedCleanFailures) {
        if (!serviceRunning && scene == f.scene && write == f.write) return f.code;
    }
    return 0;
}

// The stress test spells out the same five codes in kAnyCode, so a change to this range belongs
// there too.
bool IsDocumentedCode(int code) { return code >= -1 && code <= 3; }

}  // namespace reliability
