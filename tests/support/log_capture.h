// Captures every line the library logs, with priority and tag.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace charger_test {

struct LogLine {
    int priority;
    std::optional<std::string> tag;  // nullopt when the caller passed a null tag
    std::string message;             // exactly as formatted, trailing newline included
};

// Installs a logger that records lines while an instance lives; nested
// instances are not supported. Thread-safe.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<LogLine> Lines() const;
    void Clear();
    // Number of lines whose message equals text exactly (any priority and tag).
    size_t Count(const std::string &message) const;
    // True when a line with exactly this priority, tag and message was logged.
    bool Has(int priority, const std::optional<std::string> &tag, const std::string &message) const;
    // All messages in order, one per line, for failure output.
    std::string Dump() const;
};

}  // namespace charger_test
