// The facade's names: the node-name table, every node name the facade lets
// through, in seven consecutive groups, one group per facade subject (names
// match by the case-insensitive prefix rule over the table name's length),
// and the factory-test names.
#pragma once

#include <stdint.h>

#include "catalog/scenes.h"

#define ZU_NODE_NAME_COUNT 123
#define ZU_NODE_NAME_SIZE 32

// Which facade functions accept a name; kZuGroupAny lets every name pass.
enum ZuNodeGroup : uint8_t {
    kZuGroupSmartCharge,
    kZuGroupBattery,
    kZuGroupCharger,
    kZuGroupChargeMode,
    kZuGroupCurrentLimit,
    kZuGroupFactoryTest,
    kZuGroupChargeControl,
    kZuGroupAny,
};

struct ZuNodeName {
    ZuNodeGroup group;
    char name[ZU_NODE_NAME_SIZE];
};

// The factory-test names (ZuSetFactoryTest) with their test numbers.
#define KV_FACTORY_SCENE_COUNT 5
inline constexpr KvSceneRecord kKvFactoryTestSceneTable[KV_FACTORY_SCENE_COUNT] = {
    {0, "rt_leak_curr_check"},    {1, "mmi_usb_speed_check"},    {2, "rt_lcd_ldo_check"},
    {3, "rt_back_cam_ldo_check"}, {4, "rt_front_cam_ldo_check"},
};

inline constexpr ZuNodeName kZuNodeNameTable[ZU_NODE_NAME_COUNT] = {
    {kZuGroupSmartCharge, "smart_charge_feature"},
    {kZuGroupSmartCharge, "smart_charging"},
    {kZuGroupSmartCharge, "smart_charge_enable"},
    {kZuGroupSmartCharge, "smart_charge_support"},
    {kZuGroupSmartCharge, "close_scheme"},
    {kZuGroupSmartCharge, "kvouc_config"},

    {kZuGroupBattery, "capacity"},
    {kZuGroupBattery, "batt_temp"},
    {kZuGroupBattery, "batt_cur_fcc"},
    {kZuGroupBattery, "batt_rated_fcc"},
    {kZuGroupBattery, "batt_qmax"},
    {kZuGroupBattery, "batt_cycle"},
    {kZuGroupBattery, "batt_brand"},
    {kZuGroupBattery, "batt_rated_vol"},
    {kZuGroupBattery, "batt_removed"},
    {kZuGroupBattery, "Battery_SN"},
    {kZuGroupBattery, "batt_status"},
    {kZuGroupBattery, "batt_type"},
    {kZuGroupBattery, "MainBattery_SN_OemInfo"},
    {kZuGroupBattery, "AuxBattery_SN_OemInfo"},
    {kZuGroupBattery, "main_batt_cycle"},
    {kZuGroupBattery, "aux_batt_cycle"},

    {kZuGroupCharger, "usb_online"},
    {kZuGroupCharger, "mains_online"},
    {kZuGroupCharger, "adaptor_type"},
    {kZuGroupCharger, "non_standard_charger"},
    {kZuGroupCharger, "charge_status"},
    {kZuGroupCharger, "charger_online"},
    {kZuGroupCharger, "charger_type"},
    {kZuGroupCharger, "real_charger_type"},
    {kZuGroupCharger, "adaptor_online"},
    {kZuGroupCharger, "max_power"},
    {kZuGroupCharger, "wireless_common_coil_nfc"},

    {kZuGroupChargeMode, "iin_max"},
    {kZuGroupChargeMode, "iin_min"},
    {kZuGroupChargeMode, "hvc"},
    {kZuGroupChargeMode, "lvc"},
    {kZuGroupChargeMode, "sc"},
    {kZuGroupChargeMode, "mainsc"},
    {kZuGroupChargeMode, "auxsc"},
    {kZuGroupChargeMode, "dcp_sc"},
    {kZuGroupChargeMode, "hsc"},
    {kZuGroupChargeMode, "mainhsc"},
    {kZuGroupChargeMode, "auxhsc"},
    {kZuGroupChargeMode, "soc_control"},
    {kZuGroupChargeMode, "vterm_dec"},
    {kZuGroupChargeMode, "ichg_ratio"},
    {kZuGroupChargeMode, "ichg_limit"},
    {kZuGroupChargeMode, "charge_done_status"},
    {kZuGroupChargeMode, "dsm_dmd_report"},
    {kZuGroupChargeMode, "batt_emergency_mode"},

    {kZuGroupCurrentLimit, "iin_thermal"},
    {kZuGroupCurrentLimit, "thermal_reason"},

    {kZuGroupFactoryTest, "rt_leak_curr_check"},
    {kZuGroupFactoryTest, "mmi_usb_speed_check"},
    {kZuGroupFactoryTest, "rt_lcd_ldo_check"},
    {kZuGroupFactoryTest, "rt_back_cam_ldo_check"},
    {kZuGroupFactoryTest, "rt_front_cam_ldo_check"},

    {kZuGroupChargeControl, "chrg_enable"},
    {kZuGroupChargeControl, "hiz"},
    {kZuGroupChargeControl, "ndc_vstep"},
    {kZuGroupChargeControl, "basp_coul_vdec"},
    {kZuGroupChargeControl, "basp_fcc_records"},
    {kZuGroupChargeControl, "micro_short_circuit"},
    {kZuGroupChargeControl, "micro_short_circuit_clear"},
    {kZuGroupChargeControl, "OCV_SOC_linearity"},
    {kZuGroupChargeControl, "fg_type"},
    {kZuGroupChargeControl, "iin"},
    {kZuGroupChargeControl, "ibat"},
    {kZuGroupChargeControl, "ibus"},
    {kZuGroupChargeControl, "vbat"},
    {kZuGroupChargeControl, "vsys"},
    {kZuGroupChargeControl, "r_scp_full"},
    {kZuGroupChargeControl, "scp_succ"},
    {kZuGroupChargeControl, "sc_succ"},
    {kZuGroupChargeControl, "hsc_succ"},
    {kZuGroupChargeControl, "coul_cali"},
    {kZuGroupChargeControl, "wireless_succ"},
    {kZuGroupChargeControl, "interface_type"},
    {kZuGroupChargeControl, "wireless_tx_test"},
    {kZuGroupChargeControl, "acr_rt_support"},
    {kZuGroupChargeControl, "acr_rt_detect"},
    {kZuGroupChargeControl, "cc_orientation"},
    {kZuGroupChargeControl, "charge_mode_types"},
    {kZuGroupChargeControl, "charge_mode_setting"},
    {kZuGroupChargeControl, "hvc_result"},
    {kZuGroupChargeControl, "lvc_result"},
    {kZuGroupChargeControl, "sc_result"},
    {kZuGroupChargeControl, "hsc_result"},
    {kZuGroupChargeControl, "mainsc_result"},
    {kZuGroupChargeControl, "mainhsc_result"},
    {kZuGroupChargeControl, "auxsc_result"},
    {kZuGroupChargeControl, "auxhsc_result"},
    {kZuGroupChargeControl, "bucksc_result"},
    {kZuGroupChargeControl, "wireless_aux_tx_test"},
    {kZuGroupChargeControl, "running_test_status"},
    {kZuGroupChargeControl, "rtb_success"},
    {kZuGroupChargeControl, "fg_term"},
    {kZuGroupChargeControl, "adapter_mode"},
    {kZuGroupChargeControl, "eeprom"},
    {kZuGroupChargeControl, "ldo"},
    {kZuGroupChargeControl, "buck_chrg_only"},
    {kZuGroupChargeControl, "phone_state"},
    {kZuGroupChargeControl, "thermal_disable"},
    {kZuGroupChargeControl, "charge_turbo_enable"},
    {kZuGroupChargeControl, "buck_ready"},
    {kZuGroupChargeControl, "q4_test_para"},
    {kZuGroupChargeControl, "q4_discharge_test_para"},
    {kZuGroupChargeControl, "q4_discharge"},
    {kZuGroupChargeControl, "enable_shipmode"},
    {kZuGroupChargeControl, "fg_aux2_repair"},
    {kZuGroupChargeControl, "board_changed"},
    {kZuGroupChargeControl, "soh_board_status"},
    {kZuGroupChargeControl, "charge_big_data"},
    {kZuGroupChargeControl, "aux_buck_chrg_only"},
    {kZuGroupChargeControl, "aux_buck_ready"},
    {kZuGroupChargeControl, "aux_buck_test_para"},
    {kZuGroupChargeControl, "fg_index"},
    {kZuGroupChargeControl, "screen_state"},
    {kZuGroupChargeControl, "otg_disable"},
    {kZuGroupChargeControl, "cv_decrease_para"},
    {kZuGroupChargeControl, "basp_data_collect_info"},
    {kZuGroupChargeControl, "basp_data_collect_info_clear"},
};

namespace zu_table_check {

constexpr bool SameName(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr int GroupSize(ZuNodeGroup group) {
    int n = 0;
    for (const ZuNodeName &entry : kZuNodeNameTable) n += entry.group == group;
    return n;
}

// Groups are consecutive and stored in enum order.
constexpr bool GroupsConsecutive() {
    for (int i = 1; i < ZU_NODE_NAME_COUNT; ++i) {
        if (kZuNodeNameTable[i].group < kZuNodeNameTable[i - 1].group) return false;
    }
    return true;
}

constexpr bool NamesUnique() {
    for (int i = 0; i < ZU_NODE_NAME_COUNT; ++i) {
        for (int j = i + 1; j < ZU_NODE_NAME_COUNT; ++j) {
            if (SameName(kZuNodeNameTable[i].name, kZuNodeNameTable[j].name)) return false;
        }
    }
    return true;
}

// The factory-test group holds the factory-test scene names, in their order.
constexpr bool FactoryGroupMatchesScenes() {
    int k = 0;
    for (const ZuNodeName &entry : kZuNodeNameTable) {
        if (entry.group != kZuGroupFactoryTest) continue;
        if (k >= KV_FACTORY_SCENE_COUNT ||
            !SameName(entry.name, kKvFactoryTestSceneTable[k].name)) {
            return false;
        }
        ++k;
    }
    return k == KV_FACTORY_SCENE_COUNT;
}

static_assert(GroupSize(kZuGroupSmartCharge) == 6);
static_assert(GroupSize(kZuGroupBattery) == 16);
static_assert(GroupSize(kZuGroupCharger) == 11);
static_assert(GroupSize(kZuGroupChargeMode) == 18);
static_assert(GroupSize(kZuGroupCurrentLimit) == 2);
static_assert(GroupSize(kZuGroupFactoryTest) == 5);
static_assert(GroupSize(kZuGroupChargeControl) == 65);
static_assert(GroupsConsecutive());
static_assert(NamesUnique());
static_assert(FactoryGroupMatchesScenes());

}  // namespace zu_table_check
