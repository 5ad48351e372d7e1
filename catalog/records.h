// The OEM-information records the library reads and rewrites: record 12, the
// battery record (serial numbers, cycle-count bases, repair states), and
// record 164, the board-runtime record: ids, sizes and field offsets. Records
// are read whole into a local buffer and written back whole
// (core/oem_records.h).
#pragma once

#include <stdint.h>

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

}  // namespace kv
