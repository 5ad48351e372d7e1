/*
 * Moves two records whole between the platform's store and caller-owned buffers, and copies int32
 * fields in and out of those buffers. Both reads share one template, where the record type fixes
 * the length asked for. No function here takes the mutex, so a caller changing record 12 holds it
 * across ReadBatteryRecord, SetFieldInt and WriteBatteryRecord.
 */
#include "core/oem_records.h"

#include <oeminfo.h>
#include <string.h>

#include "charger_bounded.h"
#include "core/kv_log.h"

namespace kv {

namespace {

// constinit rules out run-time initialisation, so static constructors in other files can already
// lock it.
constinit std::mutex gBatteryRecordLock;

template <uint32_t Size>
int ReadRecord(int id, OemRecord<Size> *record) {
    memset(record->bytes, 0, Size);
    return rmt_oeminfo_read(id, static_cast<int>(Size), record->bytes);
}

}  // namespace

int ReadBatteryRecord(BatteryRecord *record) { return ReadRecord(kBatteryRecordId, record); }

int ReadBoardRuntimeRecord(BoardRuntimeRecord *record) {
    return ReadRecord(kBoardRuntimeRecordId, record);
}

int WriteBatteryRecord(const BatteryRecord &record) {
    return rmt_oeminfo_write(kBatteryRecordId, static_cast<int>(record.kSize), record.bytes);
}

bool KvLoadBatteryRecord(BatteryRecord *record, const char *name) {
    if (ReadBatteryRecord(record) == 0) return true;
    KV_LOGE("%s read oeminfo fail\n", name);
    return false;
}

bool ReadRecordLogged(BatteryRecord *record) {
    if (ReadBatteryRecord(record) != 0) {
        KV_LOGE("bms_cycle read oeminfo fail\n");
        return false;
    }
    KV_LOGE("bms_cycle read oeminfo success\n");
    return true;
}

std::mutex &BatteryRecordLock() { return gBatteryRecordLock; }

int32_t FieldInt(const unsigned char *bytes, OemField field) {
    int32_t value = 0;
    // The fields are four bytes inside the record: the copy cannot fail.
    (void)memcpy_s(&value, sizeof(value), bytes + field.offset, sizeof(value));
    return value;
}

// Changes only the buffer; the platform's copy stays as it was until WriteBatteryRecord.
void SetFieldInt(unsigned char *bytes, OemField field, int32_t value) {
    (void)memcpy_s(bytes + field.offset, field.size, &value, sizeof(value));
}

}  // namespace kv
