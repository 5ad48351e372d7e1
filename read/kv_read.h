// Read handler behind KvCommGetPowerState.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Runs the read case of sceneId into result (1024 bytes, zero-filled by the
// caller). A failed case leaves "null" and its terminator at the start and
// returns 1; a case that succeeds returns 0. An id without a read case logs
// "%s para testScene %d err\n" and returns 0 with result untouched.
int KvGetPwrState(uint32_t sceneId, char *result);

#ifdef __cplusplus
}
#endif
