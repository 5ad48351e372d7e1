// Records, in order, what a test program does to the nodes below the device
// root: every write with its bytes and outcome, every open that fails and
// every open for reading, each with the number of sleep() calls made before
// it. A node's n-th open can be planned to fail: the node is then missing
// for that open, or it opens as /dev/full, whose writes fail.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace write_test {

enum class Outcome { kWritten, kRefused, kMissing, kOpenedForReading };

struct NodeEvent {
    std::string node;  // the device path
    int accessMode;    // flags & O_ACCMODE of the open
    Outcome outcome;
    std::string bytes;    // what the write call was given
    size_t sleepsBefore;  // sleep() calls recorded before the event
};

enum class Fault { kMissing, kRefusing };

// The ordinal-th open (from 1, counted since the last reset) of node fails.
void PlanFault(const std::string &node, int ordinal, Fault fault);
// Clears the events, the planned faults and the open counts.
void ResetNodeJournal();
std::vector<NodeEvent> NodeEvents();

// The events and the recorded sleeps in the order they happened, as text:
// "<node> <- <bytes>", "<node> <- <bytes> refused", "<node> missing",
// "<node> read" and "sleep <seconds>".
std::vector<std::string> Steps();

}  // namespace write_test
