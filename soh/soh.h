// State-of-health client, internal steps.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Answers a state-of-health read from the built-in defaults: the first row
// whose key begins testScene (case-sensitive). Copies the default to the start
// of result, at most len - 1 bytes and no terminator; an empty default writes
// nothing. 0 when a row matches, 3 when none does, or for a null argument or a
// len below 2.
int SohGetDefault(const char *testScene, char *result, uint32_t len);

#ifdef __cplusplus
}
#endif
