#include "support/sleep_stub.h"

#include <mutex>
#include <utility>

namespace charger_test {
namespace {
std::mutex gLock;
std::vector<unsigned> gCalls;
std::vector<unsigned> gRemainders;
size_t gNextRemainder = 0;
}  // namespace

std::vector<unsigned> SleepCalls() {
    std::lock_guard<std::mutex> lock(gLock);
    return gCalls;
}

void ResetSleepCalls() {
    std::lock_guard<std::mutex> lock(gLock);
    gCalls.clear();
    gRemainders.clear();
    gNextRemainder = 0;
}

void SetSleepRemainders(std::vector<unsigned> remainders) {
    std::lock_guard<std::mutex> lock(gLock);
    gRemainders = std::move(remainders);
    gNextRemainder = 0;
}

}  // namespace charger_test

// Exported from the test program (ENABLE_EXPORTS), so the library's call to
// sleep() lands here instead of in the C library.
extern "C" __attribute__((visibility("default"))) unsigned int sleep(unsigned int seconds) {
    std::lock_guard<std::mutex> lock(charger_test::gLock);
    charger_test::gCalls.push_back(seconds);
    if (charger_test::gNextRemainder < charger_test::gRemainders.size())
        return charger_test::gRemainders[charger_test::gNextRemainder++];
    return 0;
}
