// The read families behind KvGetPwrState, one per read route: each runs the
// case of a scene of its route and returns the case code (0 success, any
// other value a failure that the completion rule turns into "null" and 1).
// A family is called only with ids whose route is its own.
#pragma once

#include "core/kv_node.h"
#include "core/scene_table.h"

namespace kv {

// One node, one property, or one node after a fallback (direct_reads.cpp).
int ReadDirect(KvSceneId id, char *result);

// Charger, adaptor, adapter, turbo and wireless-transmitter status
// (charger_status.cpp).
int ReadChargerStatus(KvSceneId id, char *result);

// Cycle counts, serial numbers and the board changed state, from the count
// nodes and the OEM battery record (battery_identity.cpp).
int ReadBatteryIdentity(KvSceneId id, char *result);

// Running-test results and the charge-mode table (test_results.cpp).
int ReadTestResult(KvSceneId id, char *result);

// Text of the result buffer in messages: it may hold no terminator.
inline constexpr int kResultPrint = KV_NODE_TEXT_SIZE;

}  // namespace kv

// 1 when the battery-identity node holds two non-empty lines (a two-battery
// product), else 0; only the first 16 characters of a line count. Read afresh
// at every call (battery_identity.cpp).
extern "C" int IsFoldProduct(void);
