// The read families behind KvGetPwrState, one per read route: each runs the
// case of a scene of its route and returns the case code (0 success, any
// other value a failure that the completion rule turns into "null" and 1).
// A family is called only with ids whose route is its own.
#pragma once

#include <stddef.h>

#include "core/kv_node.h"
#include "core/scene_table.h"

namespace kv {

// A case of a family: the scene and the function that answers it. Each
// family keeps its cases in a table by scene id, next to its entry below.
struct ReadCase {
    KvSceneId id;
    int (*read)(KvSceneId id, char *result);
};

// The case of id in cases, or null.
template <size_t N>
constexpr const ReadCase *FindReadCase(const ReadCase (&cases)[N], KvSceneId id) {
    for (const ReadCase &c : cases) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

template <typename Row, size_t N>
constexpr int CasesOf(const Row (&cases)[N], KvSceneId id) {
    int n = 0;
    for (const Row &c : cases) n += c.id == id;
    return n;
}

// The completeness check of a family: over all of the family's tables (rows
// with an id field), every scene of route has exactly one case and no other
// scene has any. Each family file asserts it at compile time.
template <typename... Tables>
constexpr bool CasesCoverRoute(KvReadRoute route, const Tables &...tables) {
    for (const Scene &row : kScenes) {
        const int cases = (CasesOf(tables, row.id) + ... + 0);
        if (cases != (row.read == route ? 1 : 0)) return false;
    }
    return true;
}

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
