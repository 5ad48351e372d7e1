// Captures every line the library logs, with priority and tag.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace charger_test {

struct LogLine {
    LogLine() = default;
    // An untagged line.
    LogLine(int p, std::string m) : priority(p), message(std::move(m)) {}
    LogLine(int p, std::optional<std::string> t, std::string m)
        : priority(p), tag(std::move(t)), message(std::move(m)) {}

    int priority = 0;
    std::optional<std::string> tag;  // nullopt when the caller passed a null tag
    std::string message;             // exactly as formatted, trailing newline included

    bool operator==(const LogLine &) const = default;
};

// "priority/tag: message", "(null)" standing for no tag: the form lines are
// dumped and compared in.
std::string ToText(const LogLine &line);
// How GoogleTest prints a line in a failed comparison.
void PrintTo(const LogLine &line, std::ostream *os);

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
