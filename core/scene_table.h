// The scene table: every scene name with its scene id, in the stored order
// that read lookups walk (first match wins), plus the read route and write
// family of each id. Shared by the library and chargerctl, so that there is
// one source for scene names and ids.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KV_SCENE_COUNT 119
#define KV_FACTORY_SCENE_COUNT 5
#define KV_SCENE_NAME_SIZE 32

typedef struct KvSceneRecord {
    int32_t id;
    char name[KV_SCENE_NAME_SIZE];
} KvSceneRecord;

#ifdef __cplusplus
}  // extern "C"

// How the read entry point answers a scene id.
enum class KvReadRoute : uint8_t {
    kNone,             // no read case: 0, buffer untouched
    kDirect,           // one node, one property, or a node after a fallback
    kChargerStatus,    // charger, adapter and wireless-transmitter status
    kBatteryIdentity,  // cycle counts, serial numbers, board state
    kTestResult,       // running-test results and the charge-mode table
    kStateOfHealth,    // answered by the state-of-health service or its defaults
    kAlias,            // read as another scene (readAs)
};

// How the write dispatch treats a scene id's value text.
enum class KvWriteFamily : uint8_t {
    kNoHandler,  // integer-valued, without a handler
    kInteger,    // value converted to an int, then written
    kText,       // value text handed over unchanged
};

struct KvSceneRoute {
    int32_t id;
    KvReadRoute read;
    int32_t readAs;  // the id actually read, for kAlias; else the id itself
    KvWriteFamily write;
};

// Factory-test scenes; stored directly before the scene table.
inline constexpr KvSceneRecord kKvFactoryTestSceneTable[KV_FACTORY_SCENE_COUNT] = {
    {0, "rt_leak_curr_check"},    {1, "mmi_usb_speed_check"},    {2, "rt_lcd_ldo_check"},
    {3, "rt_back_cam_ldo_check"}, {4, "rt_front_cam_ldo_check"},
};

// In stored order; position and id differ at positions 24-26 and 69-70.
inline constexpr KvSceneRecord kKvSceneTable[KV_SCENE_COUNT] = {
    {0, "chrg_enable"},
    {1, "hiz"},
    {2, "iin"},
    {3, "iin_thermal"},
    {4, "ibat"},
    {5, "ibus"},
    {6, "vbat"},
    {7, "vsys"},
    {8, "capacity"},
    {9, "batt_temp"},
    {10, "usb_online"},
    {11, "mains_online"},
    {12, "adaptor_type"},
    {13, "non_standard_charger"},
    {14, "r_scp_full"},
    {15, "scp_succ"},
    {16, "sc_succ"},
    {17, "hvdc_mmi_timeout"},
    {18, "hvdc_mmi_test"},
    {19, "hsc_succ"},
    {20, "hsc_mmi_timeout"},
    {21, "hsc_mmi_test"},
    {22, "adaptor_online"},
    {23, "coul_cali"},
    {26, "wireless_succ"},
    {24, "wlc_mmi_start"},
    {25, "wlc_mmi_timeout"},
    {27, "interface_type"},
    {28, "wireless_tx_test"},
    {29, "acr_rt_support"},
    {30, "acr_rt_detect"},
    {31, "cc_orientation"},
    {32, "charge_mode_types"},
    {33, "charge_mode_setting"},
    {34, "hvc_result"},
    {35, "lvc_result"},
    {36, "sc_result"},
    {37, "hsc_result"},
    {38, "mainsc_result"},
    {39, "mainhsc_result"},
    {40, "auxsc_result"},
    {41, "auxhsc_result"},
    {42, "bucksc_result"},
    {43, "wireless_aux_tx_test"},
    {44, "smart_charge_feature"},
    {45, "smart_charging"},
    {46, "smart_charge_enable"},
    {47, "smart_charge_support"},
    {48, "batt_cur_fcc"},
    {49, "batt_rated_fcc"},
    {50, "batt_qmax"},
    {51, "batt_cycle"},
    {52, "main_batt_cycle"},
    {53, "aux_batt_cycle"},
    {54, "batt_brand"},
    {55, "batt_rated_vol"},
    {56, "batt_removed"},
    {57, "charge_status"},
    {58, "charger_online"},
    {59, "charger_type"},
    {60, "real_charger_type"},
    {61, "soc_control"},
    {62, "vterm_dec"},
    {63, "ichg_ratio"},
    {64, "ichg_limit"},
    {65, "close_scheme"},
    {66, "kvouc_config"},
    {67, "charge_done_status"},
    {68, "dsm_dmd_report"},
    {70, "batt_status"},
    {69, "running_test_status"},
    {71, "rtb_success"},
    {72, "ndc_vstep"},
    {73, "basp_coul_vdec"},
    {74, "basp_fcc_records"},
    {75, "thermal_reason"},
    {76, "fg_term"},
    {77, "adapter_mode"},
    {78, "eeprom"},
    {79, "ldo"},
    {80, "buck_chrg_only"},
    {81, "phone_state"},
    {82, "charge_turbo_enable"},
    {83, "max_power"},
    {84, "buck_ready"},
    {85, "q4_test_para"},
    {86, "micro_short_circuit"},
    {87, "micro_short_circuit_clear"},
    {88, "OCV_SOC_linearity"},
    {89, "fg_type"},
    {90, "Battery_SN"},
    {91, "MainBattery_SN_OemInfo"},
    {92, "AuxBattery_SN_OemInfo"},
    {93, "q4_discharge_test_para"},
    {94, "q4_discharge"},
    {95, "enable_shipmode"},
    {96, "fg_aux2_repair"},
    {97, "board_changed"},
    {98, "soh_board_status"},
    {99, "charge_big_data"},
    {100, "aux_buck_chrg_only"},
    {101, "aux_buck_ready"},
    {102, "aux_buck_test_para"},
    {103, "batt_type"},
    {104, "fg_index"},
    {105, "disable_high_volt_charge"},
    {106, "buck_mode_type"},
    {107, "allbuck_result"},
    {108, "mainbuck_result"},
    {109, "auxbuck_result"},
    {110, "wireless_common_coil_nfc"},
    {111, "batt_emergency_mode"},
    {112, "thermal_disable"},
    {113, "screen_state"},
    {114, "otg_disable"},
    {115, "rt_standby_test"},
    {116, "cv_decrease_para"},
    {117, "basp_data_collect_info"},
    {118, "basp_data_collect_info_clear"},
};

// Indexed by scene id.
inline constexpr KvSceneRoute kKvSceneRoutes[KV_SCENE_COUNT] = {
    {0, KvReadRoute::kNone, 0, KvWriteFamily::kInteger},                 // chrg_enable
    {1, KvReadRoute::kNone, 1, KvWriteFamily::kInteger},                 // hiz
    {2, KvReadRoute::kDirect, 2, KvWriteFamily::kInteger},               // iin
    {3, KvReadRoute::kAlias, 2, KvWriteFamily::kText},                   // iin_thermal
    {4, KvReadRoute::kDirect, 4, KvWriteFamily::kNoHandler},             // ibat
    {5, KvReadRoute::kDirect, 5, KvWriteFamily::kNoHandler},             // ibus
    {6, KvReadRoute::kDirect, 6, KvWriteFamily::kNoHandler},             // vbat
    {7, KvReadRoute::kDirect, 7, KvWriteFamily::kNoHandler},             // vsys
    {8, KvReadRoute::kDirect, 8, KvWriteFamily::kNoHandler},             // capacity
    {9, KvReadRoute::kDirect, 9, KvWriteFamily::kNoHandler},             // batt_temp
    {10, KvReadRoute::kDirect, 10, KvWriteFamily::kNoHandler},           // usb_online
    {11, KvReadRoute::kChargerStatus, 11, KvWriteFamily::kNoHandler},    // mains_online
    {12, KvReadRoute::kChargerStatus, 12, KvWriteFamily::kNoHandler},    // adaptor_type
    {13, KvReadRoute::kChargerStatus, 13, KvWriteFamily::kNoHandler},    // non_standard_charger
    {14, KvReadRoute::kDirect, 14, KvWriteFamily::kNoHandler},           // r_scp_full
    {15, KvReadRoute::kDirect, 15, KvWriteFamily::kNoHandler},           // scp_succ
    {16, KvReadRoute::kDirect, 16, KvWriteFamily::kNoHandler},           // sc_succ
    {17, KvReadRoute::kDirect, 17, KvWriteFamily::kNoHandler},           // hvdc_mmi_timeout
    {18, KvReadRoute::kNone, 18, KvWriteFamily::kText},                  // hvdc_mmi_test
    {19, KvReadRoute::kDirect, 19, KvWriteFamily::kNoHandler},           // hsc_succ
    {20, KvReadRoute::kDirect, 20, KvWriteFamily::kNoHandler},           // hsc_mmi_timeout
    {21, KvReadRoute::kNone, 21, KvWriteFamily::kText},                  // hsc_mmi_test
    {22, KvReadRoute::kNone, 22, KvWriteFamily::kInteger},               // adaptor_online
    {23, KvReadRoute::kNone, 23, KvWriteFamily::kInteger},               // coul_cali
    {24, KvReadRoute::kNone, 24, KvWriteFamily::kText},                  // wlc_mmi_start
    {25, KvReadRoute::kDirect, 25, KvWriteFamily::kNoHandler},           // wlc_mmi_timeout
    {26, KvReadRoute::kDirect, 26, KvWriteFamily::kNoHandler},           // wireless_succ
    {27, KvReadRoute::kDirect, 27, KvWriteFamily::kNoHandler},           // interface_type
    {28, KvReadRoute::kChargerStatus, 28, KvWriteFamily::kInteger},      // wireless_tx_test
    {29, KvReadRoute::kDirect, 29, KvWriteFamily::kNoHandler},           // acr_rt_support
    {30, KvReadRoute::kNone, 30, KvWriteFamily::kInteger},               // acr_rt_detect
    {31, KvReadRoute::kDirect, 31, KvWriteFamily::kNoHandler},           // cc_orientation
    {32, KvReadRoute::kTestResult, 32, KvWriteFamily::kNoHandler},       // charge_mode_types
    {33, KvReadRoute::kNone, 33, KvWriteFamily::kInteger},               // charge_mode_setting
    {34, KvReadRoute::kTestResult, 34, KvWriteFamily::kNoHandler},       // hvc_result
    {35, KvReadRoute::kTestResult, 35, KvWriteFamily::kNoHandler},       // lvc_result
    {36, KvReadRoute::kTestResult, 36, KvWriteFamily::kNoHandler},       // sc_result
    {37, KvReadRoute::kTestResult, 37, KvWriteFamily::kNoHandler},       // hsc_result
    {38, KvReadRoute::kTestResult, 38, KvWriteFamily::kNoHandler},       // mainsc_result
    {39, KvReadRoute::kTestResult, 39, KvWriteFamily::kNoHandler},       // mainhsc_result
    {40, KvReadRoute::kTestResult, 40, KvWriteFamily::kNoHandler},       // auxsc_result
    {41, KvReadRoute::kTestResult, 41, KvWriteFamily::kNoHandler},       // auxhsc_result
    {42, KvReadRoute::kTestResult, 42, KvWriteFamily::kNoHandler},       // bucksc_result
    {43, KvReadRoute::kChargerStatus, 43, KvWriteFamily::kInteger},      // wireless_aux_tx_test
    {44, KvReadRoute::kStateOfHealth, 44, KvWriteFamily::kNoHandler},    // smart_charge_feature
    {45, KvReadRoute::kStateOfHealth, 45, KvWriteFamily::kNoHandler},    // smart_charging
    {46, KvReadRoute::kStateOfHealth, 46, KvWriteFamily::kText},         // smart_charge_enable
    {47, KvReadRoute::kNone, 47, KvWriteFamily::kText},                  // smart_charge_support
    {48, KvReadRoute::kDirect, 48, KvWriteFamily::kNoHandler},           // batt_cur_fcc
    {49, KvReadRoute::kDirect, 49, KvWriteFamily::kNoHandler},           // batt_rated_fcc
    {50, KvReadRoute::kDirect, 50, KvWriteFamily::kNoHandler},           // batt_qmax
    {51, KvReadRoute::kBatteryIdentity, 51, KvWriteFamily::kNoHandler},  // batt_cycle
    {52, KvReadRoute::kBatteryIdentity, 52, KvWriteFamily::kNoHandler},  // main_batt_cycle
    {53, KvReadRoute::kBatteryIdentity, 53, KvWriteFamily::kNoHandler},  // aux_batt_cycle
    {54, KvReadRoute::kDirect, 54, KvWriteFamily::kNoHandler},           // batt_brand
    {55, KvReadRoute::kDirect, 55, KvWriteFamily::kNoHandler},           // batt_rated_vol
    {56, KvReadRoute::kDirect, 56, KvWriteFamily::kNoHandler},           // batt_removed
    {57, KvReadRoute::kDirect, 57, KvWriteFamily::kNoHandler},           // charge_status
    {58, KvReadRoute::kChargerStatus, 58, KvWriteFamily::kNoHandler},    // charger_online
    {59, KvReadRoute::kChargerStatus, 59, KvWriteFamily::kNoHandler},    // charger_type
    {60, KvReadRoute::kChargerStatus, 60, KvWriteFamily::kNoHandler},    // real_charger_type
    {61, KvReadRoute::kNone, 61, KvWriteFamily::kText},                  // soc_control
    {62, KvReadRoute::kNone, 62, KvWriteFamily::kText},                  // vterm_dec
    {63, KvReadRoute::kNone, 63, KvWriteFamily::kText},                  // ichg_ratio
    {64, KvReadRoute::kNone, 64, KvWriteFamily::kText},                  // ichg_limit
    {65, KvReadRoute::kNone, 65, KvWriteFamily::kText},                  // close_scheme
    {66, KvReadRoute::kStateOfHealth, 66, KvWriteFamily::kNoHandler},    // kvouc_config
    {67, KvReadRoute::kDirect, 67, KvWriteFamily::kNoHandler},           // charge_done_status
    {68, KvReadRoute::kNone, 68, KvWriteFamily::kText},                  // dsm_dmd_report
    {69, KvReadRoute::kDirect, 69, KvWriteFamily::kNoHandler},           // running_test_status
    {70, KvReadRoute::kNone, 70, KvWriteFamily::kText},                  // batt_status
    {71, KvReadRoute::kNone, 71, KvWriteFamily::kInteger},               // rtb_success
    {72, KvReadRoute::kDirect, 72, KvWriteFamily::kNoHandler},           // ndc_vstep
    {73, KvReadRoute::kNone, 73, KvWriteFamily::kText},                  // basp_coul_vdec
    {74, KvReadRoute::kDirect, 74, KvWriteFamily::kNoHandler},           // basp_fcc_records
    {75, KvReadRoute::kNone, 75, KvWriteFamily::kText},                  // thermal_reason
    {76, KvReadRoute::kTestResult, 76, KvWriteFamily::kNoHandler},       // fg_term
    {77, KvReadRoute::kChargerStatus, 77, KvWriteFamily::kNoHandler},    // adapter_mode
    {78, KvReadRoute::kDirect, 78, KvWriteFamily::kInteger},             // eeprom
    {79, KvReadRoute::kNone, 79, KvWriteFamily::kInteger},               // ldo
    {80, KvReadRoute::kNone, 80, KvWriteFamily::kInteger},               // buck_chrg_only
    {81, KvReadRoute::kNone, 81, KvWriteFamily::kText},                  // phone_state
    {82, KvReadRoute::kChargerStatus, 82, KvWriteFamily::kText},         // charge_turbo_enable
    {83, KvReadRoute::kDirect, 83, KvWriteFamily::kNoHandler},           // max_power
    {84, KvReadRoute::kDirect, 84, KvWriteFamily::kNoHandler},           // buck_ready
    {85, KvReadRoute::kDirect, 85, KvWriteFamily::kNoHandler},           // q4_test_para
    {86, KvReadRoute::kDirect, 86, KvWriteFamily::kNoHandler},           // micro_short_circuit
    {87, KvReadRoute::kAlias, 86, KvWriteFamily::kInteger},     // micro_short_circuit_clear
    {88, KvReadRoute::kDirect, 88, KvWriteFamily::kNoHandler},  // OCV_SOC_linearity
    {89, KvReadRoute::kNone, 89, KvWriteFamily::kInteger},      // fg_type
    {90, KvReadRoute::kDirect, 90, KvWriteFamily::kNoHandler},  // Battery_SN
    {91, KvReadRoute::kBatteryIdentity, 91, KvWriteFamily::kNoHandler},  // MainBattery_SN_OemInfo
    {92, KvReadRoute::kBatteryIdentity, 92, KvWriteFamily::kNoHandler},  // AuxBattery_SN_OemInfo
    {93, KvReadRoute::kDirect, 93, KvWriteFamily::kNoHandler},           // q4_discharge_test_para
    {94, KvReadRoute::kNone, 94, KvWriteFamily::kText},                  // q4_discharge
    {95, KvReadRoute::kNone, 95, KvWriteFamily::kText},                  // enable_shipmode
    {96, KvReadRoute::kNone, 96, KvWriteFamily::kText},                  // fg_aux2_repair
    {97, KvReadRoute::kBatteryIdentity, 97, KvWriteFamily::kText},       // board_changed
    {98, KvReadRoute::kDirect, 98, KvWriteFamily::kNoHandler},           // soh_board_status
    {99, KvReadRoute::kDirect, 99, KvWriteFamily::kNoHandler},           // charge_big_data
    {100, KvReadRoute::kNone, 100, KvWriteFamily::kInteger},             // aux_buck_chrg_only
    {101, KvReadRoute::kDirect, 101, KvWriteFamily::kNoHandler},         // aux_buck_ready
    {102, KvReadRoute::kDirect, 102, KvWriteFamily::kNoHandler},         // aux_buck_test_para
    {103, KvReadRoute::kDirect, 103, KvWriteFamily::kNoHandler},         // batt_type
    {104, KvReadRoute::kNone, 104, KvWriteFamily::kText},                // fg_index
    {105, KvReadRoute::kNone, 105, KvWriteFamily::kInteger},             // disable_high_volt_charge
    {106, KvReadRoute::kDirect, 106, KvWriteFamily::kNoHandler},         // buck_mode_type
    {107, KvReadRoute::kTestResult, 107, KvWriteFamily::kNoHandler},     // allbuck_result
    {108, KvReadRoute::kTestResult, 108, KvWriteFamily::kNoHandler},     // mainbuck_result
    {109, KvReadRoute::kTestResult, 109, KvWriteFamily::kNoHandler},     // auxbuck_result
    {110, KvReadRoute::kDirect, 110, KvWriteFamily::kNoHandler},         // wireless_common_coil_nfc
    {111, KvReadRoute::kNone, 111, KvWriteFamily::kInteger},             // batt_emergency_mode
    {112, KvReadRoute::kNone, 112, KvWriteFamily::kText},                // thermal_disable
    {113, KvReadRoute::kNone, 113, KvWriteFamily::kText},                // screen_state
    {114, KvReadRoute::kNone, 114, KvWriteFamily::kText},                // otg_disable
    {115, KvReadRoute::kNone, 115, KvWriteFamily::kText},                // rt_standby_test
    {116, KvReadRoute::kNone, 116, KvWriteFamily::kText},                // cv_decrease_para
    {117, KvReadRoute::kDirect, 117, KvWriteFamily::kNoHandler},         // basp_data_collect_info
    {118, KvReadRoute::kAlias, 117, KvWriteFamily::kInteger},  // basp_data_collect_info_clear
};

static_assert(sizeof(KvSceneRecord) == 36, "scene records are {int32 id; char name[32]}");

namespace kv_scene_checks {
constexpr bool IdsAreAPermutation() {
    bool seen[KV_SCENE_COUNT] = {};
    for (const KvSceneRecord &r : kKvSceneTable) {
        if (r.id < 0 || r.id >= KV_SCENE_COUNT || seen[r.id]) return false;
        seen[r.id] = true;
    }
    return true;
}
constexpr bool RoutesIndexedById() {
    for (int32_t i = 0; i < KV_SCENE_COUNT; ++i) {
        if (kKvSceneRoutes[i].id != i) return false;
    }
    return true;
}
}  // namespace kv_scene_checks
static_assert(kv_scene_checks::IdsAreAPermutation(), "every scene id 0..118 occurs exactly once");
static_assert(kv_scene_checks::RoutesIndexedById(), "route records sit at their own id");

#endif  // __cplusplus
