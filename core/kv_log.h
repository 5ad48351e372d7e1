// Log lines of the power-state code: untagged, as every message of the core,
// the reads, the writes and the facade is. The state-of-health client logs
// under its own tag (soh/soh.h).
//
// The messages are interface, frozen as they stand: their texts, their
// priorities, and the function names spelled inside them (the first %s of a
// message, "KvPwrRead", "KvGetPwrState", "SleepUnintteruptible", ...). Device
// logs are read by tools and people who match these lines, so a message is
// not reworded, re-prioritised or renamed with the code around it. That is
// why some successes log at ERROR (KV_LOGE): the priority is part of the line
// its readers filter on, so a progress line that has always been an ERROR
// line stays one. A function
// that is renamed keeps the old name in its messages; a misspelt name stays
// misspelt. New code reuses an existing message where one fits, and a new
// message is new interface from the day it ships.
#pragma once

#include <android/log.h>

#define KV_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, nullptr, __VA_ARGS__)
#define KV_LOGI(...) __android_log_print(ANDROID_LOG_INFO, nullptr, __VA_ARGS__)
