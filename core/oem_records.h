// The OEM-information records the library reads and rewrites: record 12, the
// battery record (serial numbers, cycle-count bases, repair states), and
// record 164, the board-runtime record. Records are read whole into a local
// buffer and written back whole.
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

namespace kv {

struct OemField {
    uint32_t offset;
    uint32_t size;
};

// Record 12, 260 bytes, native byte order.
inline constexpr int kBatteryRecordId = 12;
inline constexpr uint32_t kBatteryRecordSize = 260;
inline constexpr OemField kMainBatterySn{48, 17};      // text, zero-padded
inline constexpr OemField kMainCycleBase{68, 4};       // int32
inline constexpr OemField kAuxBatterySn{76, 17};       // text, zero-padded
inline constexpr OemField kAuxCycleBase{96, 4};        // int32
inline constexpr OemField kFgAux2RepairState{252, 4};  // int32
inline constexpr OemField kBoardChangedState{256, 4};  // int32

inline constexpr uint32_t kSerialNumberSize = 17;
static_assert(kMainBatterySn.size == kSerialNumberSize && kAuxBatterySn.size == kSerialNumberSize);
static_assert(kMainBatterySn.offset + kMainBatterySn.size <= kMainCycleBase.offset);
static_assert(kMainCycleBase.offset + kMainCycleBase.size <= kAuxBatterySn.offset);
static_assert(kAuxBatterySn.offset + kAuxBatterySn.size <= kAuxCycleBase.offset);
static_assert(kFgAux2RepairState.offset + kFgAux2RepairState.size == kBoardChangedState.offset);
static_assert(kBoardChangedState.offset + kBoardChangedState.size == kBatteryRecordSize,
              "the board-changed state is the record's last field");

// Record 164, 8 bytes: its first int32 must be non-zero before a repair
// write changes record 12.
inline constexpr int kBoardRuntimeRecordId = 164;
inline constexpr uint32_t kBoardRuntimeRecordSize = 8;
inline constexpr OemField kBoardRuntime{0, 4};

template <uint32_t Size>
struct OemRecord {
    static constexpr uint32_t kSize = Size;
    unsigned char bytes[Size];
};
using BatteryRecord = OemRecord<kBatteryRecordSize>;
using BoardRuntimeRecord = OemRecord<kBoardRuntimeRecordSize>;
static_assert(sizeof(BatteryRecord) == 260 && sizeof(BoardRuntimeRecord) == 8);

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
