// The calls the reliability suites make: every readable scene, every write
// scene with values the simulated phone accepts, and values that no handler
// should take as they stand.
#pragma once

#include <string>
#include <vector>

namespace reliability {

struct WriteCall {
    const char *scene;
    const char *value;
};

// Each write scene at least once, with a value that its handler carries out
// on the simulated phone; scenes whose handler takes different roads for
// different values appear once per road.
extern const std::vector<WriteCall> kValidWrites;

// Values that a write must refuse, or that stretch its parsing: empty, signs
// and blanks, numbers beyond the int range, malformed pairs and limits,
// format directives, control bytes and texts longer than every buffer.
extern const std::vector<std::string> kHostileValues;

// The names of every scene with a read case (any read route but none), in
// the scene list's order.
std::vector<std::string> ReadableScenes();

// The names of every write scene (a write family other than no handler).
std::vector<std::string> WriteScenes();

// The code of a call on a fresh copy of the simulated phone: 0, but for the
// scenes that fail there (write tells a write from a read), some of them only
// while the state-of-health service is stopped.
int CleanCode(const std::string &scene, bool write, bool serviceRunning);

// Codes the power-state functions document: 0, 1, 2, 3 and -1 (the OEM
// record failures of the repair writes).
bool IsDocumentedCode(int code);

}  // namespace reliability
