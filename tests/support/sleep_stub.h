// Every test program replaces sleep(): calls are recorded and return at once.
#pragma once

#include <vector>

namespace charger_test {

// Seconds passed to sleep() since the last reset, in call order.
std::vector<unsigned> SleepCalls();
// Clears the recorded calls and any remainders still planned.
void ResetSleepCalls();
// The next calls return these counts in order, as a sleep cut short by a
// signal does; later calls return 0.
void SetSleepRemainders(std::vector<unsigned> remainders);

}  // namespace charger_test
