// The scene list: every scene in stored order, the order in which the read
// rule looks for the first match. One row per scene:
//   X(identifier, scene id, name, read route, write family)
// The named ids (KvSceneId) and the id-indexed route table of
// catalog/scenes.h and the name table of core/scene_table.h are all generated
// from this list; a scene is added or changed here and nowhere else.
//
// Stored order and id differ at positions 24-26 and 69-70. The read route
// kAlias marks a scene whose name begins with an earlier scene's name, so the
// read rule answers it as that scene; catalog/scenes.h derives which one.
//
// Placing a new row. The stored order is interface: the read rule takes the
// first row, in this order, whose name begins the caller's text (any case),
// so a row's position decides which names it shadows and which shadow it.
// A new scene takes the next free id (KV_SCENE_COUNT before it is added)
// and goes at the end, where it can shadow no existing name; the rows above
// keep their places, and ids are never reused or renumbered. If an earlier name is a
// prefix of the new one ("iin" before "iin_thermal"), the read rule answers
// the new name as the earlier scene: mark it kAlias, or it fails to compile
// (AliasesMatchTheReadRule). A row placed earlier than the end would shadow
// every later name it begins; the same check catches that.
//
// After the row: a read route other than kNone needs a case in its family's
// table (read/direct_reads.cpp, read/charger_status.cpp,
// read/battery_identity.cpp or read/test_results.cpp; each checks at compile
// time that every scene of its route has exactly one case); a write family
// other than kNoHandler needs a row in write/write_table.cpp (checked the
// same way); a file the scene opens needs its row in catalog/nodes.h.
//
// The code a new handler returns (core/kv_codes.h, by name): kOk on success;
// a primitive's code passed on as it came (kOpenFailed, kReadFailed,
// kWriteFailed); kBadValue for a value text the scene does not take, before
// anything is written; kFailed for any other step that failed; kOemFailed
// only for a failed OEM-information access of a repair write. A read case's
// non-zero code becomes "null" and 1 under the completion rule, so a read
// case needs no code of its own for failure beyond what its step returned.
#pragma once

// clang-format off
#define KV_SCENE_LIST(X) \
    X(kChrgEnable,                 0, "chrg_enable",                  kNone,            kInteger) \
    X(kHiz,                        1, "hiz",                          kNone,            kInteger) \
    X(kIin,                        2, "iin",                          kDirect,          kInteger) \
    X(kIinThermal,                 3, "iin_thermal",                  kAlias,           kText) \
    X(kIbat,                       4, "ibat",                         kDirect,          kNoHandler) \
    X(kIbus,                       5, "ibus",                         kDirect,          kNoHandler) \
    X(kVbat,                       6, "vbat",                         kDirect,          kNoHandler) \
    X(kVsys,                       7, "vsys",                         kDirect,          kNoHandler) \
    X(kCapacity,                   8, "capacity",                     kDirect,          kNoHandler) \
    X(kBattTemp,                   9, "batt_temp",                    kDirect,          kNoHandler) \
    X(kUsbOnline,                 10, "usb_online",                   kDirect,          kNoHandler) \
    X(kMainsOnline,               11, "mains_online",                 kChargerStatus,   kNoHandler) \
    X(kAdaptorType,               12, "adaptor_type",                 kChargerStatus,   kNoHandler) \
    X(kNonStandardCharger,        13, "non_standard_charger",         kChargerStatus,   kNoHandler) \
    X(kRScpFull,                  14, "r_scp_full",                   kDirect,          kNoHandler) \
    X(kScpSucc,                   15, "scp_succ",                     kDirect,          kNoHandler) \
    X(kScSucc,                    16, "sc_succ",                      kDirect,          kNoHandler) \
    X(kHvdcMmiTimeout,            17, "hvdc_mmi_timeout",             kDirect,          kNoHandler) \
    X(kHvdcMmiTest,               18, "hvdc_mmi_test",                kNone,            kText) \
    X(kHscSucc,                   19, "hsc_succ",                     kDirect,          kNoHandler) \
    X(kHscMmiTimeout,             20, "hsc_mmi_timeout",              kDirect,          kNoHandler) \
    X(kHscMmiTest,                21, "hsc_mmi_test",                 kNone,            kText) \
    X(kAdaptorOnline,             22, "adaptor_online",               kNone,            kInteger) \
    X(kCoulCali,                  23, "coul_cali",                    kNone,            kInteger) \
    X(kWirelessSucc,              26, "wireless_succ",                kDirect,          kNoHandler) \
    X(kWlcMmiStart,               24, "wlc_mmi_start",                kNone,            kText) \
    X(kWlcMmiTimeout,             25, "wlc_mmi_timeout",              kDirect,          kNoHandler) \
    X(kInterfaceType,             27, "interface_type",               kDirect,          kNoHandler) \
    X(kWirelessTxTest,            28, "wireless_tx_test",             kChargerStatus,   kInteger) \
    X(kAcrRtSupport,              29, "acr_rt_support",               kDirect,          kNoHandler) \
    X(kAcrRtDetect,               30, "acr_rt_detect",                kNone,            kInteger) \
    X(kCcOrientation,             31, "cc_orientation",               kDirect,          kNoHandler) \
    X(kChargeModeTypes,           32, "charge_mode_types",            kTestResult,      kNoHandler) \
    X(kChargeModeSetting,         33, "charge_mode_setting",          kNone,            kInteger) \
    X(kHvcResult,                 34, "hvc_result",                   kTestResult,      kNoHandler) \
    X(kLvcResult,                 35, "lvc_result",                   kTestResult,      kNoHandler) \
    X(kScResult,                  36, "sc_result",                    kTestResult,      kNoHandler) \
    X(kHscResult,                 37, "hsc_result",                   kTestResult,      kNoHandler) \
    X(kMainscResult,              38, "mainsc_result",                kTestResult,      kNoHandler) \
    X(kMainhscResult,             39, "mainhsc_result",               kTestResult,      kNoHandler) \
    X(kAuxscResult,               40, "auxsc_result",                 kTestResult,      kNoHandler) \
    X(kAuxhscResult,              41, "auxhsc_result",                kTestResult,      kNoHandler) \
    X(kBuckscResult,              42, "bucksc_result",                kTestResult,      kNoHandler) \
    X(kWirelessAuxTxTest,         43, "wireless_aux_tx_test",         kChargerStatus,   kInteger) \
    X(kSmartChargeFeature,        44, "smart_charge_feature",         kStateOfHealth,   kNoHandler) \
    X(kSmartCharging,             45, "smart_charging",               kStateOfHealth,   kNoHandler) \
    X(kSmartChargeEnable,         46, "smart_charge_enable",          kStateOfHealth,   kText) \
    X(kSmartChargeSupport,        47, "smart_charge_support",         kNone,            kText) \
    X(kBattCurFcc,                48, "batt_cur_fcc",                 kDirect,          kNoHandler) \
    X(kBattRatedFcc,              49, "batt_rated_fcc",               kDirect,          kNoHandler) \
    X(kBattQmax,                  50, "batt_qmax",                    kDirect,          kNoHandler) \
    X(kBattCycle,                 51, "batt_cycle",                   kBatteryIdentity, kNoHandler) \
    X(kMainBattCycle,             52, "main_batt_cycle",              kBatteryIdentity, kNoHandler) \
    X(kAuxBattCycle,              53, "aux_batt_cycle",               kBatteryIdentity, kNoHandler) \
    X(kBattBrand,                 54, "batt_brand",                   kDirect,          kNoHandler) \
    X(kBattRatedVol,              55, "batt_rated_vol",               kDirect,          kNoHandler) \
    X(kBattRemoved,               56, "batt_removed",                 kDirect,          kNoHandler) \
    X(kChargeStatus,              57, "charge_status",                kDirect,          kNoHandler) \
    X(kChargerOnline,             58, "charger_online",               kChargerStatus,   kNoHandler) \
    X(kChargerType,               59, "charger_type",                 kChargerStatus,   kNoHandler) \
    X(kRealChargerType,           60, "real_charger_type",            kChargerStatus,   kNoHandler) \
    X(kSocControl,                61, "soc_control",                  kNone,            kText) \
    X(kVtermDec,                  62, "vterm_dec",                    kNone,            kText) \
    X(kIchgRatio,                 63, "ichg_ratio",                   kNone,            kText) \
    X(kIchgLimit,                 64, "ichg_limit",                   kNone,            kText) \
    X(kCloseScheme,               65, "close_scheme",                 kNone,            kText) \
    X(kKvoucConfig,               66, "kvouc_config",                 kStateOfHealth,   kNoHandler) \
    X(kChargeDoneStatus,          67, "charge_done_status",           kDirect,          kNoHandler) \
    X(kDsmDmdReport,              68, "dsm_dmd_report",               kNone,            kText) \
    X(kBattStatus,                70, "batt_status",                  kNone,            kText) \
    X(kRunningTestStatus,         69, "running_test_status",          kDirect,          kNoHandler) \
    X(kRtbSuccess,                71, "rtb_success",                  kNone,            kInteger) \
    X(kNdcVstep,                  72, "ndc_vstep",                    kDirect,          kNoHandler) \
    X(kBaspCoulVdec,              73, "basp_coul_vdec",               kNone,            kText) \
    X(kBaspFccRecords,            74, "basp_fcc_records",             kDirect,          kNoHandler) \
    X(kThermalReason,             75, "thermal_reason",               kNone,            kText) \
    X(kFgTerm,                    76, "fg_term",                      kTestResult,      kNoHandler) \
    X(kAdapterMode,               77, "adapter_mode",                 kChargerStatus,   kNoHandler) \
    X(kEeprom,                    78, "eeprom",                       kDirect,          kInteger) \
    X(kLdo,                       79, "ldo",                          kNone,            kInteger) \
    X(kBuckChrgOnly,              80, "buck_chrg_only",               kNone,            kInteger) \
    X(kPhoneState,                81, "phone_state",                  kNone,            kText) \
    X(kChargeTurboEnable,         82, "charge_turbo_enable",          kChargerStatus,   kText) \
    X(kMaxPower,                  83, "max_power",                    kDirect,          kNoHandler) \
    X(kBuckReady,                 84, "buck_ready",                   kDirect,          kNoHandler) \
    X(kQ4TestPara,                85, "q4_test_para",                 kDirect,          kNoHandler) \
    X(kMicroShortCircuit,         86, "micro_short_circuit",          kDirect,          kNoHandler) \
    X(kMicroShortCircuitClear,    87, "micro_short_circuit_clear",    kAlias,           kInteger) \
    X(kOcvSocLinearity,           88, "OCV_SOC_linearity",            kDirect,          kNoHandler) \
    X(kFgType,                    89, "fg_type",                      kNone,            kInteger) \
    X(kBatterySn,                 90, "Battery_SN",                   kDirect,          kNoHandler) \
    X(kMainBatterySnOemInfo,      91, "MainBattery_SN_OemInfo",       kBatteryIdentity, kNoHandler) \
    X(kAuxBatterySnOemInfo,       92, "AuxBattery_SN_OemInfo",        kBatteryIdentity, kNoHandler) \
    X(kQ4DischargeTestPara,       93, "q4_discharge_test_para",       kDirect,          kNoHandler) \
    X(kQ4Discharge,               94, "q4_discharge",                 kNone,            kText) \
    X(kEnableShipmode,            95, "enable_shipmode",              kNone,            kText) \
    X(kFgAux2Repair,              96, "fg_aux2_repair",               kNone,            kText) \
    X(kBoardChanged,              97, "board_changed",                kBatteryIdentity, kText) \
    X(kSohBoardStatus,            98, "soh_board_status",             kDirect,          kNoHandler) \
    X(kChargeBigData,             99, "charge_big_data",              kDirect,          kNoHandler) \
    X(kAuxBuckChrgOnly,          100, "aux_buck_chrg_only",           kNone,            kInteger) \
    X(kAuxBuckReady,             101, "aux_buck_ready",               kDirect,          kNoHandler) \
    X(kAuxBuckTestPara,          102, "aux_buck_test_para",           kDirect,          kNoHandler) \
    X(kBattType,                 103, "batt_type",                    kDirect,          kNoHandler) \
    X(kFgIndex,                  104, "fg_index",                     kNone,            kText) \
    X(kDisableHighVoltCharge,    105, "disable_high_volt_charge",     kNone,            kInteger) \
    X(kBuckModeType,             106, "buck_mode_type",               kDirect,          kNoHandler) \
    X(kAllbuckResult,            107, "allbuck_result",               kTestResult,      kNoHandler) \
    X(kMainbuckResult,           108, "mainbuck_result",              kTestResult,      kNoHandler) \
    X(kAuxbuckResult,            109, "auxbuck_result",               kTestResult,      kNoHandler) \
    X(kWirelessCommonCoilNfc,    110, "wireless_common_coil_nfc",     kDirect,          kNoHandler) \
    X(kBattEmergencyMode,        111, "batt_emergency_mode",          kNone,            kInteger) \
    X(kThermalDisable,           112, "thermal_disable",              kNone,            kText) \
    X(kScreenState,              113, "screen_state",                 kNone,            kText) \
    X(kOtgDisable,               114, "otg_disable",                  kNone,            kText) \
    X(kRtStandbyTest,            115, "rt_standby_test",              kNone,            kText) \
    X(kCvDecreasePara,           116, "cv_decrease_para",             kNone,            kText) \
    X(kBaspDataCollectInfo,      117, "basp_data_collect_info",       kDirect,          kNoHandler) \
    X(kBaspDataCollectInfoClear, 118, "basp_data_collect_info_clear", kAlias,           kInteger)
// clang-format on
