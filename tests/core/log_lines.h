// Whole log sequences as comparable text, one "priority/tag: message" each.
#pragma once

#include <android/log.h>

#include <string>
#include <vector>

#include "support/log_capture.h"

namespace core_test {

inline std::string Line(int priority, const char *tag, const std::string &message) {
    return std::to_string(priority) + "/" + (tag ? tag : "(null)") + ": " + message;
}
// Untagged lines of the power-state code.
inline std::string E(const std::string &message) {
    return Line(ANDROID_LOG_ERROR, nullptr, message);
}
inline std::string I(const std::string &message) {
    return Line(ANDROID_LOG_INFO, nullptr, message);
}

inline std::vector<std::string> Logged(const charger_test::LogCapture &logs) {
    std::vector<std::string> out;
    for (const charger_test::LogLine &l : logs.Lines()) {
        out.push_back(Line(l.priority, l.tag ? l.tag->c_str() : nullptr, l.message));
    }
    return out;
}

}  // namespace core_test
