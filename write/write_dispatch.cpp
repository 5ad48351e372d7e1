// The write dispatch: the family of each write scene, the value-name table
// and the conversion of an integer-valued scene's value text.
#include <android/log.h>

#include "core/kv_node.h"
#include "write/kv_write.h"

namespace {

using enum KvWriteFamily;

// Every write scene, by scene id.
// Text scenes with a null writer (handler to come) act as integer scenes without a handler.
constexpr KvWriteRoute kKvWriteRoutes[] = {
    {0, kInteger, nullptr, nullptr},   // chrg_enable
    {1, kInteger, nullptr, nullptr},   // hiz
    {2, kInteger, nullptr, nullptr},   // iin
    {3, kText, nullptr, nullptr},      // iin_thermal
    {18, kText, nullptr, nullptr},     // hvdc_mmi_test
    {21, kText, nullptr, nullptr},     // hsc_mmi_test
    {22, kInteger, nullptr, nullptr},  // adaptor_online
    {23, kInteger, nullptr, nullptr},  // coul_cali
    {24, kText, KvWriteNodeText,       // wlc_mmi_start
     "/sys/devices/platform/zunra_ptst/wlc_mmi/start"},
    {28, kInteger, nullptr, nullptr},        // wireless_tx_test
    {30, kInteger, nullptr, nullptr},        // acr_rt_detect
    {33, kInteger, nullptr, nullptr},        // charge_mode_setting
    {43, kInteger, nullptr, nullptr},        // wireless_aux_tx_test
    {46, kText, KvSohPassThrough, nullptr},  // smart_charge_enable
    {47, kText, KvSohPassThrough, nullptr},  // smart_charge_support
    {61, kText, nullptr, nullptr},           // soc_control
    {62, kText, KvWriteTuning,               // vterm_dec
     "/sys/class/kv_power/interface/vterm_dec"},
    {63, kText, KvWriteTuning,  // ichg_ratio
     "/sys/class/kv_power/interface/ichg_ratio"},
    {64, kText, KvSetChargerLimit,  // ichg_limit
     "/sys/class/kv_power/interface/ichg_limit"},
    {65, kText, KvSohPassThrough, nullptr},  // close_scheme
    {68, kText, KvReportDmd, "/dev/dsm"},    // dsm_dmd_report
    {70, kText, KvSohPassThrough, nullptr},  // batt_status
    {71, kInteger, nullptr, nullptr},        // rtb_success
    {73, kText, KvWriteNodeText,             // basp_coul_vdec
     "/sys/devices/platform/zunra_batt_soh/basp/basp_coul_vdec"},
    {75, kText, nullptr, nullptr},     // thermal_reason
    {78, kInteger, nullptr, nullptr},  // eeprom
    {79, kInteger, nullptr, nullptr},  // ldo
    {80, kInteger, nullptr, nullptr},  // buck_chrg_only
    {81, kText, KvWriteNodeText,       // phone_state
     "/sys/class/kv_power/interface/phone_state"},
    {82, kText, KvWriteNodeText,  // charge_turbo_enable
     "/sys/class/kv_power/interface/charge_turbo_enable"},
    {87, kInteger, nullptr, nullptr},   // micro_short_circuit_clear
    {89, kInteger, nullptr, nullptr},   // fg_type
    {94, kText, nullptr, nullptr},      // q4_discharge
    {95, kText, nullptr, nullptr},      // enable_shipmode
    {96, kText, nullptr, nullptr},      // fg_aux2_repair
    {97, kText, nullptr, nullptr},      // board_changed
    {100, kInteger, nullptr, nullptr},  // aux_buck_chrg_only
    {104, kText, KvSetFgIndex,          // fg_index
     "/sys/class/kv_power/interface/fg_index"},
    {105, kInteger, nullptr, nullptr},  // disable_high_volt_charge
    {111, kInteger, nullptr, nullptr},  // batt_emergency_mode
    {112, kText, KvWriteNodeText,       // thermal_disable
     "/sys/class/kv_power/interface/thermal_disable"},
    {113, kText, KvWriteNodeText,  // screen_state
     "/sys/class/kv_typec/typec/screen_state"},
    {114, kText, KvSetOtgDisable,  // otg_disable
     "/sys/class/kv_typec/typec/otg_disable"},
    {115, kText, nullptr, nullptr},  // rt_standby_test
    {116, kText, KvWriteNodeText,    // cv_decrease_para
     "/sys/class/kv_power/interface/cv_decrease_para"},
    {118, kInteger, nullptr, nullptr},  // basp_data_collect_info_clear
};

constexpr bool IntegerRoutesHaveNoWriter() {
    for (const KvWriteRoute &r : kKvWriteRoutes) {
        if (r.family == kInteger && r.writer != nullptr) return false;
    }
    return true;
}
static_assert(sizeof(kKvWriteRoutes) / sizeof(kKvWriteRoutes[0]) == 46, "46 write scenes");
static_assert(IntegerRoutesHaveNoWriter(), "integer-valued scenes are handled by KvSetPwrState");

struct KvValueName {
    int32_t value;
    char name[32];
};

// Words accepted in place of digits, matched by prefix ignoring case: the
// charge-mode ids 0-8, the buck selections 9-11 and the input-current ends.
constexpr KvValueName kKvValueNames[] = {
    {0, "iin_max"}, {100, "iin_min"}, {8, "hvc"},       {0, "lvc"},      {1, "sc"},
    {2, "mainsc"},  {3, "auxsc"},     {4, "dcp_sc"},    {5, "hsc"},      {6, "mainhsc"},
    {7, "auxhsc"},  {9, "allbuck"},   {10, "mainbuck"}, {11, "auxbuck"},
};
static_assert(sizeof(kKvValueNames) / sizeof(kKvValueNames[0]) == 14, "14 value names");

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// strncasecmp(text, name, strlen(name)) == 0 in ASCII, without the length
// pass: most words already differ in the first byte.
bool BeginsWithNoCase(const char *text, const char *name) {
    for (; *name != '\0'; ++name, ++text) {
        if (FoldAscii(*text) != FoldAscii(*name)) return false;
    }
    return true;
}

// A value word, or a non-empty text of digits 0-9 within the int range.
// Anything else is refused, so that no number the caller did not give is
// ever written.
bool KvConvertWriteValue(const char *value, int32_t *out) {
    for (const KvValueName &entry : kKvValueNames) {
        if (BeginsWithNoCase(value, entry.name)) {
            *out = entry.value;
            return true;
        }
    }
    if (KvParseDigits(value, out)) return true;
    __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s: testScene error\n", "KvCommSetPowerState");
    return false;
}

}  // namespace

extern "C" {

const KvWriteRoute *KvFindWriteRoute(int32_t sceneId) {
    for (const KvWriteRoute &route : kKvWriteRoutes) {
        if (route.id == sceneId) return &route;
    }
    return nullptr;
}

int KvWriteDispatch(int32_t sceneId, const char *testScene, const char *value) {
    const KvWriteRoute *route = KvFindWriteRoute(sceneId);
    if (route != nullptr && route->writer != nullptr) {
        return route->writer(route->node, testScene, value);
    }
    int32_t converted = 0;
    if (!KvConvertWriteValue(value, &converted)) return 3;
    return KvSetPwrState(sceneId, converted);
}

}  // extern "C"
