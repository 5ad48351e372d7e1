// The untagged log lines of a test, as {priority, message}, for comparing a
// whole sequence at once.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/log_capture.h"

namespace facade_test {

struct Line {
    int priority;
    std::string message;
    bool operator==(const Line &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Line &l) {
    return os << l.priority << ":" << testing::PrintToString(l.message);
}

// Every line, with a tagged one shown by its tag so that it never compares equal.
inline std::vector<Line> Logged(const charger_test::LogCapture &logs) {
    std::vector<Line> out;
    for (const charger_test::LogLine &l : logs.Lines()) {
        out.push_back({l.priority, l.tag ? "[tag " + *l.tag + "] " + l.message : l.message});
    }
    return out;
}

}  // namespace facade_test
