// What the library reads besides the nodes: the two system properties, and the
// state-of-health service with its transactions.
#pragma once

#include <stdint.h>

namespace kv {

// Set to exactly kSohRunning while the state-of-health service runs.
inline constexpr char kSohServiceProperty[] = "vendor.soh_service";
inline constexpr char kSohRunning[] = "start";
// The board's repair state, read by "board_changed".
inline constexpr char kBoardStatusProperty[] = "vendor.soh_board_status";

// The properties the library reads, in the order chargerctl captures them.
inline constexpr const char *kProperties[] = {kSohServiceProperty, kBoardStatusProperty};

// The state-of-health service, as registered with the service manager.
inline constexpr char kSohServiceName[] = "soh.service";
// Transactions (no interface token, no flags):
//   read   request: String8 scene. Reply: String8 text; an empty text is no answer.
//   write  request: String8 scene, String8 value.
inline constexpr uint32_t kSohReadTransaction = 1;
inline constexpr uint32_t kSohWriteTransaction = 2;

}  // namespace kv
