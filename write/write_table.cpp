// The write-scene table: one row per write scene, carrying its handler and
// the data the handler works on, its node named by the node list. A scene's
// write is changed here and in the file of its handler.
#include "catalog/nodes.h"
#include "core/kv_node.h"
#include "write/kv_write.h"

// The handlers, by the file that defines them. The table is their one
// caller, so they are declared here and nowhere else.

// Integer handlers (node_writes.cpp).
int KvWriteNodeValue(const KvWriteScene &scene, int32_t value);
int KvSetLdo(const KvWriteScene &scene, int32_t value);

// Text handlers (text_writes.cpp).
int KvWriteNodeText(const KvWriteScene &scene, const char *testScene, const char *value);
int KvSetOtgDisable(const KvWriteScene &scene, const char *testScene, const char *value);
int KvSohPassThrough(const KvWriteScene &scene, const char *testScene, const char *value);
int KvWriteTuning(const KvWriteScene &scene, const char *testScene, const char *value);
int KvSetChargerLimit(const KvWriteScene &scene, const char *testScene, const char *value);
int KvReportDmd(const KvWriteScene &scene, const char *testScene, const char *value);
int KvSetFgIndex(const KvWriteScene &scene, const char *testScene, const char *value);

// Running-test writes with parameters, ship mode and the repair records
// (test_writes.cpp).
int KvPwrSocControl(const KvWriteScene &scene, const char *testScene, const char *value);
int KvSetShipmode(const KvWriteScene &scene, const char *testScene, const char *value);
int KvSetStandbyTest(const KvWriteScene &scene, const char *testScene, const char *value);
int KvSetAcrRtDetect(const KvWriteScene &scene, int32_t value);
int KvPwrSetFgAux2Repair(const KvWriteScene &scene, const char *testScene, const char *value);
int KvPwrSetBoardChangedState(const KvWriteScene &scene, const char *testScene, const char *value);

// Thermal limit writes (thermal_writes.cpp).
int KvSetIinThermal(const KvWriteScene &scene, const char *testScene, const char *value);
int KvSetThermalReason(const KvWriteScene &scene, const char *testScene, const char *value);

// Charge-path switching (charge_path.cpp).
int KvSetChargeEnable(const KvWriteScene &scene, int32_t value);
int KvSetHiz(const KvWriteScene &scene, int32_t value);
int KvSetAdaptorOnline(const KvWriteScene &scene, int32_t value);
int KvSetRtChargeMode(const KvWriteScene &scene, int32_t value);
int KvSetBuckChrgOnly(const KvWriteScene &scene, int32_t value);
int KvSetAuxBuckChrgOnly(const KvWriteScene &scene, int32_t value);
int KvSetDisableHighVoltCharge(const KvWriteScene &scene, int32_t value);
int KvSetQ4Discharge(const KvWriteScene &scene, const char *testScene, const char *value);
int KvSetHvdcMmiTest(const KvWriteScene &scene, const char *testScene, const char *value);
int KvSetHscMmiTest(const KvWriteScene &scene, const char *testScene, const char *value);

namespace {

using enum KvSceneId;

constexpr KvWriteScene Text(KvSceneId id, KvTextHandler handler) {
    return {id, handler, nullptr, nullptr, nullptr, nullptr, 0, nullptr};
}

constexpr KvWriteScene Text(KvSceneId id, KvTextHandler handler, KvNode node) {
    return {id, handler, nullptr, kv::NodePath(node), nullptr, nullptr, 0, nullptr};
}

// The record "first second v", written with KvPwrWriteBuffer in mode.
constexpr KvWriteScene Record(KvSceneId id, KvNode node, const char *first, const char *second,
                              int mode, const char *failure) {
    return {id, nullptr, KvWriteNodeValue, kv::NodePath(node), first, second, mode, failure};
}

// The value alone, written with KvPwrWrite (read-write).
constexpr KvWriteScene Value(KvSceneId id, KvNode node, const char *failure) {
    return Record(id, node, nullptr, nullptr, KV_NODE_READ_WRITE, failure);
}

constexpr KvWriteScene Integer(KvSceneId id, KvIntHandler handler) {
    return {id, nullptr, handler, nullptr, nullptr, nullptr, 0, nullptr};
}

constexpr KvWriteScene Integer(KvSceneId id, KvIntHandler handler, KvNode node) {
    return {id, nullptr, handler, kv::NodePath(node), nullptr, nullptr, 0, nullptr};
}

constexpr KvWriteScene kKvWriteScenes[] = {
    Integer(kChrgEnable, KvSetChargeEnable),
    Integer(kHiz, KvSetHiz),
    Value(kIin, KvNode::kIinRtCurrent, nullptr),
    Text(kIinThermal, KvSetIinThermal),
    Text(kHvdcMmiTest, KvSetHvdcMmiTest),
    Text(kHscMmiTest, KvSetHscMmiTest),
    Integer(kAdaptorOnline, KvSetAdaptorOnline),
    Value(kCoulCali, KvNode::kCoulCaliAdc, "%s coul cali fail\n"),
    Text(kWlcMmiStart, KvWriteNodeText, KvNode::kWlcMmiStart),
    Value(kWirelessTxTest, KvNode::kTxOpen, "%s %s tx fail\n"),
    Integer(kAcrRtDetect, KvSetAcrRtDetect, KvNode::kAcrRtDetect),
    Integer(kChargeModeSetting, KvSetRtChargeMode),
    Value(kWirelessAuxTxTest, KvNode::kAuxTxOpen, "%s %s aux tx fail\n"),
    Text(kSmartChargeEnable, KvSohPassThrough),
    Text(kSmartChargeSupport, KvSohPassThrough),
    Text(kSocControl, KvPwrSocControl),
    Text(kVtermDec, KvWriteTuning, KvNode::kVtermDec),
    Text(kIchgRatio, KvWriteTuning, KvNode::kIchgRatio),
    Text(kIchgLimit, KvSetChargerLimit, KvNode::kIchgLimit),
    Text(kCloseScheme, KvSohPassThrough),
    Text(kDsmDmdReport, KvReportDmd, KvNode::kDsm),
    Text(kBattStatus, KvSohPassThrough),
    Record(kRtbSuccess, KvNode::kRtbSuccess, "hidl", "pd", KV_NODE_WRITE_ONLY,
           "set rtb success flag fail\n"),
    Text(kBaspCoulVdec, KvWriteNodeText, KvNode::kBaspCoulVdec),
    Text(kThermalReason, KvSetThermalReason),
    Record(kEeprom, KvNode::kEepromRt, "hidl", "all", KV_NODE_READ_WRITE,
           "%s %s eeprom rt path fail\n"),
    Integer(kLdo, KvSetLdo),
    Integer(kBuckChrgOnly, KvSetBuckChrgOnly),
    Text(kPhoneState, KvWriteNodeText, KvNode::kPhoneState),
    Text(kChargeTurboEnable, KvWriteNodeText, KvNode::kChargeTurboEnable),
    Value(kMicroShortCircuitClear, KvNode::kMicroShortCircuitClear,
          "%s micro short circuit clear failed\n"),
    Value(kFgType, KvNode::kFgType, "%s micro short circuit fg type failed\n"),
    Text(kQ4Discharge, KvSetQ4Discharge),
    Text(kEnableShipmode, KvSetShipmode, KvNode::kEnableShipmode),
    Text(kFgAux2Repair, KvPwrSetFgAux2Repair),
    Text(kBoardChanged, KvPwrSetBoardChangedState),
    Integer(kAuxBuckChrgOnly, KvSetAuxBuckChrgOnly),
    Text(kFgIndex, KvSetFgIndex, KvNode::kFgIndex),
    Integer(kDisableHighVoltCharge, KvSetDisableHighVoltCharge),
    Record(kBattEmergencyMode, KvNode::kBattEmergencyMode, "default", "all", KV_NODE_WRITE_ONLY,
           "%s %s batt emergency node path fail\n"),
    Text(kThermalDisable, KvWriteNodeText, KvNode::kThermalDisable),
    Text(kScreenState, KvWriteNodeText, KvNode::kScreenState),
    Text(kOtgDisable, KvSetOtgDisable, KvNode::kOtgDisable),
    Text(kRtStandbyTest, KvSetStandbyTest, KvNode::kRtStandbyTest),
    Text(kCvDecreasePara, KvWriteNodeText, KvNode::kCvDecreasePara),
    Value(kBaspDataCollectInfoClear, KvNode::kBaspDataCollectInfoClear,
          "%s basp data collect clear failed\n"),
};

// Exactly one row for each scene of the text and integer families, and each
// row's handler of its scene's family: a text row has no int handler and an
// integer row no text handler (every builder above takes its handler). Only
// the empty handler is compared: with the null-pointer sanitizer a function's
// address is no constant, so a row of the wrong family fails to compile here
// either way.
constexpr bool RowsMatchTheSceneList() {
    for (const kv::Scene &scene : kv::kScenes) {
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

}  // namespace

extern "C" const KvWriteScene *KvFindWriteRoute(int32_t sceneId) {
    for (const KvWriteScene &row : kKvWriteScenes) {
        if (KvIdNumber(row.id) == sceneId) return &row;
    }
    return nullptr;
}
