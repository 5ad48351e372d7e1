// Thermal limit writes: "iin_thermal" sets the limit of one limit type,
// "thermal_reason" records why. The value text is "<type>:<field>"; the
// thermal table maps the type to the files written and the charge-path word
// of the written record.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "catalog/nodes.h"
#include "charger_bounded.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "core/kv_number.h"
#include "write/kv_write.h"

namespace {

constexpr uint32_t kThermalTextSize = 1024;  // the local copy of the value text

struct KvThermalRecord {
    int32_t typeId;
    char type[32];
    char mode[32];
    char limitPath[128];
    char reasonPath[128];
};
static_assert(sizeof(KvThermalRecord) == 324, "a thermal record is 324 bytes, without gaps");

// A text field of a record, zero-filled past its terminator. A text that
// does not fit is no constant, so the table below would not compile.
template <size_t N>
constexpr void KvCopyField(char (&field)[N], const char *text) {
    size_t i = 0;
    for (; text[i] != '\0'; ++i) field[i] = text[i];
    field[i] = '\0';
}

// A limit type whose reason goes to a file of its own.
constexpr KvThermalRecord Limit(int32_t typeId, const char *type, const char *mode, KvNode limit,
                                KvNode reason) {
    KvThermalRecord record{};
    record.typeId = typeId;
    KvCopyField(record.type, type);
    KvCopyField(record.mode, mode);
    KvCopyField(record.limitPath, kv::NodePath(limit));
    KvCopyField(record.reasonPath, kv::NodePath(reason));
    return record;
}

// A direct-charge control: no charge-path word, no reason file.
constexpr KvThermalRecord Control(int32_t typeId, const char *type, KvNode limit) {
    KvThermalRecord record{};
    record.typeId = typeId;
    KvCopyField(record.type, type);
    KvCopyField(record.limitPath, kv::NodePath(limit));
    return record;
}

// In search order. The direct-charge controls carry the typeIds 14 and 13 in
// this order; both are handled alike.
constexpr KvThermalRecord kKvThermalTable[] = {
    Limit(0, "bcurrent", "dcp", KvNode::kIchgThermal, KvNode::kChargeDataThermalReason),
    Limit(1, "uvoltage", "dcp", KvNode::kAdapVolt, KvNode::kChargeDataThermalReason),
    Limit(2, "wlcurrent_ctrl", "wl", KvNode::kWlThermalCtrl, KvNode::kChargeDataThermalReason),
    Limit(3, "direct_charger", "lvc", KvNode::kIinLimit, KvNode::kDcThermalReason),
    Limit(4, "ucurrent", "dcp", KvNode::kIinThermalAll, KvNode::kChargeDataThermalReason),
    Limit(5, "wcurrent_5v", "dcp", KvNode::kIinThermal, KvNode::kChargeDataThermalReason),
    Limit(6, "wcurrent_9v", "dcp", KvNode::kIinThermal, KvNode::kChargeDataThermalReason),
    Limit(7, "wlcurrent_5v", "dcp", KvNode::kIinThermal, KvNode::kChargeDataThermalReason),
    Limit(8, "wlcurrent_9v", "dcp", KvNode::kIinThermal, KvNode::kChargeDataThermalReason),
    Limit(9, "direct_charger_sc", "sc", KvNode::kIinThermal, KvNode::kScThermalReason),
    Limit(10, "direct_charger_duo_sc", "sc", KvNode::kIinThermal, KvNode::kScThermalReason),
    Limit(11, "wlcurrent_sc", "wl_sc", KvNode::kIinThermal, KvNode::kWlScThermalReason),
    Limit(12, "wlcurrent_duo_sc", "wl_sc", KvNode::kIinThermal, KvNode::kWlScThermalReason),
    Control(14, "ichg_ctrl_lvc", KvNode::kDcIchgControlEnable),
    Control(13, "ichg_ctrl_sc", KvNode::kScIchgControlEnable),
};
static_assert(sizeof(kKvThermalTable) == 15 * 324, "15 thermal records");

// The record of a limit type: exact, case-sensitive, first in table order.
const KvThermalRecord *KvFindThermalType(const char *type) {
    for (const KvThermalRecord &record : kKvThermalTable) {
        if (strcmp(record.type, type) == 0) return &record;
    }
    return nullptr;
}

// The value text split into the record of its limit type and its field (the
// text after the first colon, up to the next one). The field points into copy.
struct KvThermalValue {
    const KvThermalRecord *record;
    const char *field;
};

// Parses value into v, working on copy; returns 0 or the scene's code.
int KvParseThermalValue(const char *value, char (&copy)[kThermalTextSize], KvThermalValue *v) {
    if (strncpy_s(copy, sizeof(copy), value, strlen(value)) != 0) return kv::kBadValue;
    char *rest = copy;
    const char *type = strsep(&rest, ":");
    if (rest == nullptr) {
        KV_LOGE("iin thermal value error");
        return kv::kBadValue;
    }
    const char *field = strsep(&rest, ":");
    const KvThermalRecord *record = KvFindThermalType(type);
    if (record == nullptr) return kv::kBadValue;
    KV_LOGI("iin_thermal type: %s, value: %s, typeId: %d", type, field, record->typeId);
    *v = {record, field};
    return kv::kOk;
}

// The index of a shared-file limit type within its group: the four dcp
// currents 0 to 3, the two direct-charge and the two wireless direct-charge
// paths 0 and 1 each.
int32_t KvThermalIndex(int32_t typeId) {
    if (typeId <= 8) return typeId - 5;
    if (typeId <= 10) return typeId - 9;
    return typeId - 11;
}

int KvWriteThermalLimit(const KvThermalRecord &record, int32_t limit) {
    if (record.typeId <= 4)
        return KvPwrWriteBuffer(record.limitPath, "hidl", record.mode, limit, KV_NODE_WRITE_ONLY);
    if (record.typeId <= 12) {
        char text[KV_NODE_RECORD_SIZE] = {};
        if (snprintf_s(text, sizeof(text), sizeof(text) - 1, "hidl %s %d#%d", record.mode,
                       KvThermalIndex(record.typeId), limit) < 0) {
            return kv::kFailed;
        }
        return KvPwrWriteStr(record.limitPath, text, KV_NODE_WRITE_ONLY);
    }
    return KvPwrWrite(record.limitPath, limit);
}

}  // namespace

int KvSetIinThermal(const KvWriteScene & /*scene*/, const char * /*testScene*/, const char *value) {
    char copy[kThermalTextSize] = {};
    KvThermalValue v = {};
    int code = KvParseThermalValue(value, copy, &v);
    if (code != kv::kOk) return code;
    int32_t limit = 0;
    // A field that is no number must not become a limit of 0.
    if (!KvParseDecimalInt(v.field, &limit)) {
        KV_LOGE("iin thermal value error");
        return kv::kBadValue;
    }
    return KvWriteThermalLimit(*v.record, limit) == kv::kOk ? kv::kOk : kv::kFailed;
}

int KvSetThermalReason(const KvWriteScene & /*scene*/, const char * /*testScene*/,
                       const char *value) {
    char copy[kThermalTextSize] = {};
    KvThermalValue v = {};
    int code = KvParseThermalValue(value, copy, &v);
    if (code != kv::kOk) return code;
    return KvPwrWriteStr(v.record->reasonPath, v.field, KV_NODE_WRITE_ONLY);
}
