#include "support/sleep_stub.h"

#include <mutex>

namespace charger_test {
namespace {
std::mutex gLock;
std::vector<unsigned> gCalls;
}  // namespace

std::vector<unsigned> SleepCalls() {
    std::lock_guard<std::mutex> lock(gLock);
    return gCalls;
}

void ResetSleepCalls() {
    std::lock_guard<std::mutex> lock(gLock);
    gCalls.clear();
}

}  // namespace charger_test

// Exported from the test program (ENABLE_EXPORTS), so the library's call to
// sleep() lands here instead of in the C library.
extern "C" __attribute__((visibility("default"))) unsigned int sleep(unsigned int seconds) {
    std::lock_guard<std::mutex> lock(charger_test::gLock);
    charger_test::gCalls.push_back(seconds);
    return 0;
}
