// Reading and rewriting the OEM-information records of catalog/records.h.
// Records are read whole into a local buffer and written back whole.
//
// A change of record 12 reads the record, changes one field and writes the
// whole record back. Every such change made by this library holds
// BatteryRecordLock() from the read to the write, so two callers of one
// process both keep their fields. Writers in other processes (another
// component that loaded the library, a tool) are not ordered against them:
// the platform has no lock on the partition, and a change made there at the
// same moment can still undo one made here.
#pragma once

#include <stdint.h>

#include <mutex>

#include "catalog/records.h"

namespace kv {

// Zero-fills record, then reads it whole with rmt_oeminfo_read. Returns the
// platform's result: 0 when record now holds the stored record.
int ReadBatteryRecord(BatteryRecord *record);
int ReadBoardRuntimeRecord(BoardRuntimeRecord *record);
// Writes record back whole with rmt_oeminfo_write; the platform's result.
int WriteBatteryRecord(const BatteryRecord &record);

// Read into record, false after "%s read oeminfo fail\n" with name.
bool KvLoadBatteryRecord(BatteryRecord *record, const char *name);
// The same for the cycle-count and serial-number reads, which go on either
// way: logs "bms_cycle read oeminfo success\n" or "... fail\n".
bool ReadRecordLogged(BatteryRecord *record);

// Held from the read of record 12 to its write back by every change of it.
std::mutex &BatteryRecordLock();

// The int32 field at its offset, copied out (never read through a cast of a
// misaligned pointer).
int32_t FieldInt(const unsigned char *bytes, OemField field);
void SetFieldInt(unsigned char *bytes, OemField field, int32_t value);

template <uint32_t Size>
int32_t FieldInt(const OemRecord<Size> &record, OemField field) {
    return FieldInt(record.bytes, field);
}
template <uint32_t Size>
void SetFieldInt(OemRecord<Size> *record, OemField field, int32_t value) {
    SetFieldInt(record->bytes, field, value);
}

}  // namespace kv
