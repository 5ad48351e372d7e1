// Every test program replaces sleep(): calls are recorded and return at once.
#pragma once

#include <vector>

namespace charger_test {

// Seconds passed to sleep() since the last reset, in call order.
std::vector<unsigned> SleepCalls();
void ResetSleepCalls();

}  // namespace charger_test
