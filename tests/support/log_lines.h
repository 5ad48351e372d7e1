// Whole log sequences in a comparable form: text::, one "priority/tag: message"
// string per line, for suites that build their expected lines with E, I, SohE
// and SohI; records::, the capture's own lines, for suites that build them as
// {priority, message} (untagged, so a tagged line never compares equal).
#pragma once

#include <android/log.h>

#include <optional>
#include <string>
#include <vector>

#include "support/log_capture.h"

namespace charger_test {

// The state-of-health client tags its lines; the rest of the library does not.
inline constexpr char kSohTag[] = "SOH_OPERATION";

// Each form in a namespace of its own: a call with a LogCapture then finds the
// form its suite names, not the other one as well.
namespace text {

inline std::string Line(int priority, const char *tag, const std::string &message) {
    return ToText({priority, tag ? std::optional<std::string>(tag) : std::nullopt, message});
}
inline std::string E(const std::string &message) {
    return Line(ANDROID_LOG_ERROR, nullptr, message);
}
inline std::string I(const std::string &message) {
    return Line(ANDROID_LOG_INFO, nullptr, message);
}
inline std::string SohE(const std::string &message) {
    return Line(ANDROID_LOG_ERROR, kSohTag, message);
}
inline std::string SohI(const std::string &message) {
    return Line(ANDROID_LOG_INFO, kSohTag, message);
}

// Every line as text; with a tag, only the lines that carry it.
inline std::vector<std::string> Logged(const LogCapture &logs, const char *onlyTag = nullptr) {
    std::vector<std::string> out;
    for (const LogLine &l : logs.Lines()) {
        if (onlyTag == nullptr || l.tag == onlyTag) out.push_back(ToText(l));
    }
    return out;
}

}  // namespace text

namespace records {

using Line = LogLine;

inline std::vector<LogLine> Logged(const LogCapture &logs) { return logs.Lines(); }

}  // namespace records

}  // namespace charger_test
