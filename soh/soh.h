// State-of-health client, internal steps.
#pragma once

#include <android/log.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Log tag of every state-of-health message except KvPwrWriteCompatible's.
#define SOH_LOG_TAG "SOH_OPERATION"
#define SOH_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, SOH_LOG_TAG, __VA_ARGS__)
#define SOH_LOGI(...) __android_log_print(ANDROID_LOG_INFO, SOH_LOG_TAG, __VA_ARGS__)

// Answers a state-of-health read from the built-in defaults: the first row
// whose key begins testScene (case-sensitive). Copies the default to the start
// of result, at most len - 1 bytes and no terminator; an empty default writes
// nothing. 0 when a row matches, 3 when none does, or for a null argument or a
// len below 2.
int SohGetDefault(const char *testScene, char *result, uint32_t len);

// Hands value to the service (SohWrite) while it runs; otherwise writes the
// record "hidl <value>" (at most 31 characters, no terminator) to nodePath,
// opened read-write. 0 written, 1 for any failure: a value over 26
// characters, a failed service or node write, a null nodePath or value.
int KvPwrWriteCompatible(const char *testScene, const char *nodePath, const char *value);

#ifdef __cplusplus
}
#endif
