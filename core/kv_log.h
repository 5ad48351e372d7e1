// Log lines of the power-state code: untagged, as every message of the core,
// the reads, the writes and the facade is. The state-of-health client logs
// under its own tag (soh/soh.h).
#pragma once

#include <android/log.h>

#define KV_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, nullptr, __VA_ARGS__)
#define KV_LOGI(...) __android_log_print(ANDROID_LOG_INFO, nullptr, __VA_ARGS__)
