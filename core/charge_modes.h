// The charge-path names of the charge-mode table, by record. The names never
// change; the table's present and para fields live beside their one writer,
// the charge_mode_types read. Records 9 to 11 stand for the three buck
// selections and have no name.
#pragma once

#include <stdint.h>

namespace kv {

inline constexpr int kChargeModeCount = 12;
inline constexpr uint32_t kChargeModeNameSize = 30;
// Records 0 to 8 are the charge modes whose value words have the same number.
inline constexpr int kNamedChargeModeCount = 9;

inline constexpr char kChargeModeNames[kChargeModeCount][kChargeModeNameSize] = {
    "lvc", "sc", "mainsc", "auxsc", "dcp_sc", "hsc", "mainhsc", "auxhsc", "hvc", "", "", "",
};

}  // namespace kv
