// Write dispatch behind KvCommSetPowerState and the integer-valued writes.
#pragma once

#include <stdint.h>

#include <atomic>

#include "core/scene_table.h"

// A text-valued write: gets the route's node (null when it has none), the
// caller's scene text and value text unchanged; returns the write's code.
using KvTextWriter = int (*)(const char *node, const char *testScene, const char *value);

// One write scene: its family and, for a text-valued scene, its handler.
struct KvWriteRoute {
    int32_t id;
    KvWriteFamily family;  // kText or kInteger
    KvTextWriter writer;   // kText only; null while the scene has no handler
    const char *node;
};

extern "C" {

// Set by the "hiz" write, obeyed by "chrg_enable"; 0 when the library loads.
extern std::atomic<int> hizFlag;

// The route of sceneId, or null for a scene that is integer-valued without a
// handler (every read-only scene).
const KvWriteRoute *KvFindWriteRoute(int32_t sceneId);

// Carries out the write of sceneId (found by exact name) with the caller's
// scene text and value text; returns the write's code.
int KvWriteDispatch(int32_t sceneId, const char *testScene, const char *value);

// The integer-valued writes, after the value text has been converted.
int KvSetPwrState(int32_t sceneId, int32_t value);

// Text-valued handlers of the dispatch table.
int KvWriteNodeText(const char *node, const char *testScene, const char *value);
int KvSetOtgDisable(const char *node, const char *testScene, const char *value);
int KvSohPassThrough(const char *node, const char *testScene, const char *value);
int KvWriteTuning(const char *node, const char *testScene, const char *value);
int KvSetChargerLimit(const char *node, const char *testScene, const char *value);
int KvReportDmd(const char *node, const char *testScene, const char *value);
int KvSetFgIndex(const char *node, const char *testScene, const char *value);

}  // extern "C"
