// Log lines of the state-of-health client as comparable text.
#pragma once

#include <android/log.h>

#include <string>
#include <vector>

#include "support/log_capture.h"

namespace soh_test {

inline std::string Line(int priority, const char *tag, const std::string &message) {
    return std::to_string(priority) + "/" + (tag ? tag : "(null)") + ": " + message;
}
// Tagged lines of the client, and the untagged ones of the node write path.
inline std::string SohE(const std::string &m) {
    return Line(ANDROID_LOG_ERROR, "SOH_OPERATION", m);
}
inline std::string SohI(const std::string &m) { return Line(ANDROID_LOG_INFO, "SOH_OPERATION", m); }
inline std::string E(const std::string &m) { return Line(ANDROID_LOG_ERROR, nullptr, m); }

inline std::vector<std::string> Logged(const charger_test::LogCapture &logs, bool sohOnly = false) {
    std::vector<std::string> out;
    for (const charger_test::LogLine &l : logs.Lines()) {
        if (sohOnly && l.tag != "SOH_OPERATION") continue;
        out.push_back(Line(l.priority, l.tag ? l.tag->c_str() : nullptr, l.message));
    }
    return out;
}

}  // namespace soh_test
