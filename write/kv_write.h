// Write dispatch behind KvCommSetPowerState.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Set by the "hiz" write, obeyed by "chrg_enable"; 0 when the library loads.
extern int hizFlag;

// Carries out the write of sceneId (found by exact name) with the caller's
// scene text and value text; returns the write's code.
int KvWriteDispatch(int32_t sceneId, const char *testScene, const char *value);

// The integer-valued writes, after the value text has been converted.
int KvSetPwrState(int32_t sceneId, int32_t value);

#ifdef __cplusplus
}
#endif
