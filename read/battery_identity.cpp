// The battery identity reads: cycle counts (the kernel's count plus the base
// kept per battery in the OEM battery record), the serial numbers and the
// main board changed state from that record, and the detection of
// two-battery products that decides which count nodes are read. Every call
// detects the product and reads the record afresh.
#include <string.h>

#include "catalog/nodes.h"
#include "charger_bounded.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "core/kv_number.h"
#include "core/oem_records.h"
#include "read/read_families.h"
#include "read/result_number.h"

namespace {

using enum KvSceneId;
using kv::kResultPrint;

constexpr const char *kIdentityPath = kv::NodePath(KvNode::kBattId);
constexpr const char *kBattCyclePath = kv::NodePath(KvNode::kBatteryCycleCount);
constexpr const char *kMainCyclePath = kv::NodePath(KvNode::kRtBatteryCycleCount);
constexpr const char *kAuxCyclePath = kv::NodePath(KvNode::kRtBatteryAuxCycleCount);

// Characters of an identity line that count.
constexpr size_t kIdentityLineCount = 16;
// Counts and states are formatted into the start of the result buffer.
constexpr size_t kCountTextSize = 32;
// Destination size of a serial number copied to the result buffer.
constexpr size_t kSerialDestSize = KV_NODE_TEXT_SIZE - 1;

// The first 16 characters at most of line into a zero-filled field.
int CopyIdentityLine(const char *line, char (&field)[kIdentityLineCount + 1]) {
    return memcpy_s(field, sizeof(field), line, strnlen(line, kIdentityLineCount));
}

// Two non-empty lines in the identity node mark a two-battery product.
bool FoldProduct() {
    KvLocalText local;
    if (KvReadLocal(kIdentityPath, &local) != kv::kOk) {
        KV_LOGI("bms_cycle open failed\n");
        return false;
    }
    char *rest = local.text;
    char first[kIdentityLineCount + 1] = {};
    int err = CopyIdentityLine(strsep(&rest, "\n"), first);
    if (err != CHARGER_EOK) {
        KV_LOGI("bms_cycle step memcpy_s failed, err = %d\n", err);
        return false;
    }
    if (rest == nullptr) return false;  // no newline: no second line
    char second[kIdentityLineCount + 1] = {};
    err = CopyIdentityLine(strsep(&rest, "\n"), second);
    if (err != CHARGER_EOK) {
        KV_LOGI("bms_cycle memcpy_s failed, err = %d\n", err);
        return false;
    }
    if (first[0] == '\0') return false;
    if (second[0] != '\0') {
        KV_LOGI("bms_cycle is fold\n");
        return true;
    }
    KV_LOGI("bms_cycle is not fold\n");
    return false;
}

// IsFoldProduct answers 1 or 0, and its callers test the lowest bit: bit 0
// alone says "two batteries", so a value with only higher bits set would
// count as one battery. The cases go through the predicate, as every caller
// of the product kind does, rather than FoldProduct.
bool IsFold() { return (IsFoldProduct() & 1) != 0; }

// The 32-bit signed sum, wrapping as the registers do.
int32_t CycleSum(int32_t base, int32_t count) {
    return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(count));
}

bool FormatCount(int32_t value, char *result) {
    return snprintf_s(result, kCountTextSize, kCountTextSize - 1, "%d", value) >= 0;
}

int RecordError(const char *name) {
    KV_LOGE("%s rmt_oeminfo_read error\n", name);
    return kv::kFailed;
}

// Single battery: the kernel's count, already in result, plus the main base.
int GetOemInfoCycleCount(const char *name, char *result) {
    kv::BatteryRecord record;
    if (kv::ReadBatteryRecord(&record) != 0) return RecordError(name);
    const int32_t base = kv::FieldInt(record, kv::kMainCycleBase);
    const int32_t count = kv::ResultNumber(result);
    KV_LOGI("%s bms_cycle basecyclecount:%d, newCycleCount:%d\n", name, base, count);
    const bool formatted = FormatCount(CycleSum(base, count), result);
    KV_LOGI("%s bms_cycle out:%.*s\n", name, kResultPrint, result);
    return formatted ? kv::kOk : RecordError(name);
}

// Two batteries: the larger of the two batteries' totals.
int GetMulBattOemInfoCycleCount(char *result) {
    constexpr char kName[] = "GetMulBattOemInfoCycleCount";
    KvLocalText mainText;
    KvLocalText auxText;
    const int mainRet = KvReadLocal(kMainCyclePath, &mainText);
    const int auxRet = KvReadLocal(kAuxCyclePath, &auxText);
    if (mainRet != kv::kOk || auxRet != kv::kOk) {
        KV_LOGE("%s rt battery cycle error mainRet=%d auxRet=%d\n", kName, mainRet, auxRet);
        return kv::kFailed;
    }
    const int32_t auxCycle = KvParseLeadingInt(auxText.text);
    const int32_t mainCycle = KvParseLeadingInt(mainText.text);
    kv::BatteryRecord record;
    const bool read = kv::ReadRecordLogged(&record);
    const int32_t mainBase = kv::FieldInt(record, kv::kMainCycleBase);
    const int32_t auxBase = kv::FieldInt(record, kv::kAuxCycleBase);
    KV_LOGI(
        "%s bms_cycle base info mainCycle=%d,mainCycleCountBase=%d, "
        "auxCycle=%d,auxCycleCountBase=%d\n",
        kName, mainCycle, mainBase, auxCycle, auxBase);
    if (!read) return kv::kFailed;
    const int32_t mainTotal = CycleSum(mainBase, mainCycle);
    const int32_t auxTotal = CycleSum(auxBase, auxCycle);
    if (!FormatCount(mainTotal > auxTotal ? mainTotal : auxTotal, result)) {
        return RecordError(kName);
    }
    KV_LOGI("%s bms_cycle out:%.*s\n", kName, kResultPrint, result);
    return kv::kOk;
}

int GetBattCycle(char *result) {
    int code = KvPwrRead(kBattCyclePath, result);
    if (code != kv::kOk) return code;
    return IsFold() ? GetMulBattOemInfoCycleCount(result)
                    : GetOemInfoCycleCount("GetOemInfoCycleCount", result);
}

// One battery of a two-battery product: its count node plus its base.
struct RtBattery {
    const char *name;
    const char *countPath;
    kv::OemField base;
    const char *countError;
    const char *baseInfo;
};

constexpr RtBattery kMainRtBattery = {
    "GetMainBattOemInfoCycleCount",
    kMainCyclePath,
    kv::kMainCycleBase,
    "%s rt battery cycle error mainRet=%d\n",
    "%s bms_cycle base info mainCycle=%d,mainCycleCountBase=%d\n",
};

constexpr RtBattery kAuxRtBattery = {
    "GetAuxBattOemInfoCycleCount",
    kAuxCyclePath,
    kv::kAuxCycleBase,
    "%s rt battery cycle error auxRet=%d\n",
    "%s bms_cycle base info auxCycle=%d,auxCycleCountBase=%d\n",
};

int GetRtBattCycleCount(const RtBattery &battery, char *result) {
    KvLocalText text;
    const int code = KvReadLocal(battery.countPath, &text);
    if (code != kv::kOk) {
        KV_LOGE(battery.countError, battery.name, code);
        return kv::kFailed;
    }
    const int32_t cycle = KvParseLeadingInt(text.text);
    kv::BatteryRecord record;
    const bool read = kv::ReadRecordLogged(&record);
    const int32_t base = kv::FieldInt(record, battery.base);
    KV_LOGI(battery.baseInfo, battery.name, cycle, base);
    if (!read || !FormatCount(CycleSum(base, cycle), result)) return RecordError(battery.name);
    KV_LOGI("%s bms_cycle out:%.*s\n", battery.name, kResultPrint, result);
    return kv::kOk;
}

int GetMainBattCycleCount(char *result) {
    if (KvPwrRead(kBattCyclePath, result) != kv::kOk) {
        KV_LOGE("%s BATT_CYCLE_PATH file read error\n", "GetMainBattCycleCount");
        return kv::kFailed;
    }
    return GetOemInfoCycleCount("GetMainBattCycleCount", result);
}

int GetMainBattCycle(char *result) {
    return IsFold() ? GetRtBattCycleCount(kMainRtBattery, result) : GetMainBattCycleCount(result);
}

int GetAuxBattCycle(char *result) {
    if (IsFold()) return GetRtBattCycleCount(kAuxRtBattery, result);
    KV_LOGE("%s have no Aux Battery.\n", "GetAuxBattCycleCount");
    return kv::kFailed;
}

int GetBoardChangedState(char *result) {
    constexpr char kName[] = "GetBoardChangedState";
    kv::BatteryRecord record;
    const bool read = kv::ReadRecordLogged(&record);
    const int32_t state = kv::FieldInt(record, kv::kBoardChangedState);
    KV_LOGI("%s bms_cycle base info BoardChanged=%d\n", kName, state);
    if (!read || !FormatCount(state, result)) return RecordError(kName);
    KV_LOGI("%s BoardChanged out:%.*s\n", kName, kResultPrint, result);
    return kv::kOk;
}

// A serial number: the record's whole 17-byte field, zero padding included.
struct SerialNumber {
    const char *name;
    kv::OemField field;
    const char *copyError;
};

constexpr SerialNumber kMainSerial = {"GetMainBattOemSn", kv::kMainBatterySn,
                                      "mainBatterySn memcpy_s failed, err = %d\n"};
constexpr SerialNumber kAuxSerial = {"GetAuxBattOemSn", kv::kAuxBatterySn,
                                     "auxBatterySn memcpy_s failed, err = %d\n"};

int GetBattOemSn(const SerialNumber &serial, char *result) {
    kv::BatteryRecord record;
    if (kv::ReadBatteryRecord(&record) != 0) return RecordError(serial.name);
    const int err =
        memcpy_s(result, kSerialDestSize, record.bytes + serial.field.offset, serial.field.size);
    if (err != CHARGER_EOK) {
        KV_LOGI(serial.copyError, err);
        return kv::kFailed;
    }
    return kv::kOk;
}

// The cases, by scene id.
constexpr kv::ReadCase kKvBatteryIdentityCases[] = {
    {kBattCycle, [](KvSceneId, char *result) { return GetBattCycle(result); }},
    {kMainBattCycle, [](KvSceneId, char *result) { return GetMainBattCycle(result); }},
    {kAuxBattCycle, [](KvSceneId, char *result) { return GetAuxBattCycle(result); }},
    {kBoardChanged, [](KvSceneId, char *result) { return GetBoardChangedState(result); }},
    {kMainBatterySnOemInfo,
     [](KvSceneId, char *result) { return GetBattOemSn(kMainSerial, result); }},
    {kAuxBatterySnOemInfo,
     [](KvSceneId, char *result) { return GetBattOemSn(kAuxSerial, result); }},
};
static_assert(kv::CasesCoverRoute(KvReadRoute::kBatteryIdentity, kKvBatteryIdentityCases),
              "each battery identity scene has exactly one case");

}  // namespace

extern "C" int IsFoldProduct(void) { return FoldProduct() ? 1 : 0; }

int kv::ReadBatteryIdentity(KvSceneId id, char *result) {
    const ReadCase *c = FindReadCase(kKvBatteryIdentityCases, id);
    return c != nullptr ? c->read(id, result) : kFailed;
}
