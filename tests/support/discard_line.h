// A logger that drops every line: for a test that counts allocations or
// makes thousands of calls, where a capture would allocate or grow.
// __android_log_set_logger(charger_test::DiscardLine) replaces the capture's
// logger until the capture ends.
#pragma once

#include <android/log.h>

namespace charger_test {

inline void DiscardLine(const __android_log_message *) {}

}  // namespace charger_test
