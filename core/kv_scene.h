// Scene-name lookups of the two power-state entry points.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Read rule: the first record, in stored order, whose name is a prefix of
// testScene compared without regard to case. The scene id, or -1.
int32_t KvFindReadScene(const char *testScene);
// Write rule: the record whose name equals testScene exactly. The id, or -1.
int32_t KvFindWriteScene(const char *testScene);

#ifdef __cplusplus
}
#endif
