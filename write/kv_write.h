// Write dispatch behind KvCommSetPowerState, the write-scene table and the
// handlers' signatures.
#pragma once

#include <stdint.h>

#include <atomic>

#include "core/scene_table.h"

struct KvWriteScene;

// A text-valued write: gets its scene's row, the caller's scene text and the
// value text unchanged; returns the write's code.
using KvTextHandler = int (*)(const KvWriteScene &scene, const char *testScene, const char *value);
// An integer-valued write: gets its scene's row and the converted value.
using KvIntHandler = int (*)(const KvWriteScene &scene, int32_t value);

// One write scene: its handler and the data the handler works on. A scene of
// the text family has a text handler, one of the integer family an int
// handler (checked when the table is compiled).
struct KvWriteScene {
    KvSceneId id;
    KvTextHandler onText;
    KvIntHandler onInt;
    const char *node;   // the node written; null when the handler has none
    const char *first;  // record "first second v"; null: v alone
    const char *second;
    int mode;             // KV_NODE_WRITE_ONLY or KV_NODE_READ_WRITE, for records
    const char *failure;  // logged when the write fails, with the handler name and open/close
};

namespace kv {

// The write family of a row is its scene's, from the scene list.
constexpr KvWriteFamily FamilyOf(const KvWriteScene &scene) { return RouteOf(scene.id).write; }

}  // namespace kv

extern "C" {

// Set by the "hiz" write, obeyed by "chrg_enable"; 0 when the library loads.
extern std::atomic<int> hizFlag;

// The row of sceneId, or null for a scene of the no-handler family (every
// read-only scene) and for an id outside the table.
const KvWriteScene *KvFindWriteRoute(int32_t sceneId);

// Carries out the write of sceneId (found by exact name) with the caller's
// scene text and value text; returns the write's code.
int KvWriteDispatch(int32_t sceneId, const char *testScene, const char *value);

// The integer-valued writes, after the value text has been converted.
int KvSetPwrState(int32_t sceneId, int32_t value);

}  // extern "C"

// The handlers themselves are declared next to the table that names them
// (write_table.cpp).

// The value conversions of the ship-mode and standby-test writes
// (test_writes.cpp).
extern "C" {
// The number a ship-mode value "module#delay" writes: the delay, or -1 for a
// value of 10 characters or more or a field of 5 or more.
int32_t KvConverseShipmodeValue(const char *value);
// The number a standby-test value "enable#time" writes: time for enable 1 and
// a positive time, 0 for "0#0", else -1 (also for a value of 16 characters or
// more or a field of 8 or more).
int32_t KvConverseStandbyTestValue(const char *value);
}
