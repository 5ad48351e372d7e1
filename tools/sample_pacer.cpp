/*
 * Measures and waits on the monotonic clock, so setting the wall clock moves no due time, and
 * formats the local time from the real-time clock. SamplePacer sleeps until absolute instants,
 * while WaitUntilOrStopped waits out the time left and can end early on a stop signal. Both turn
 * nanoseconds into a timespec through Duration.
 */
#include "sample_pacer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace chargerctl {
namespace {

constexpr long long kNsPerMs = 1000000;
constexpr long long kNsPerSecond = 1000000000;

// ns must not be negative, or tv_nsec would be out of its range.
timespec Duration(long long ns) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(ns / kNsPerSecond);
    t.tv_nsec = static_cast<long>(ns % kNsPerSecond);
    return t;
}

}  // namespace

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

sigset_t StopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

int WaitUntilOrStopped(long long dueNs) {
    const sigset_t stop = StopSignalSet();
    // Another signal's handler ends sigtimedwait with EINTR, so the time left is worked out again.
    for (;;) {
        const long long left = dueNs - MonotonicNs();
        const timespec wait = Duration(left > 0 ? left : 0);
        const int signal = sigtimedwait(&stop, nullptr, &wait);
        if (signal > 0) return signal;
        if (errno == EAGAIN && MonotonicNs() >= dueNs) return 0;
    }
}

SamplePacer::SamplePacer(long long intervalMs)
    : intervalNs_(intervalMs * kNsPerMs), startNs_(MonotonicNs()), nextNs_(startNs_) {}

void SamplePacer::WaitForNext() {
    nextNs_ += intervalNs_;
    const timespec due = Duration(nextNs_);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {}
    // More than one interval late, the schedule restarts from now: due at 5000 ms but reached at
    // 6500 with a 1000 ms interval, the next is due at 7500.
    if (MonotonicNs() - nextNs_ > intervalNs_) nextNs_ = MonotonicNs();
}

long long SamplePacer::ElapsedMs() const { return (MonotonicNs() - startNs_) / kNsPerMs; }

std::string LocalTimestamp() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char date[32];
    strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &local);
    // An offset of -12600 seconds is -210 minutes, printed as -03:30.
    const long offsetMinutes = local.tm_gmtoff / 60;
    const long offset = std::labs(offsetMinutes);
    char text[80];
    std::snprintf(text, sizeof(text), "%s.%03ld%c%02ld:%02ld", date,
                  static_cast<long>(now.tv_nsec / kNsPerMs), offsetMinutes < 0 ? '-' : '+',
                  offset / 60 % 100, offset % 60);
    return text;
}

}  // namespace chargerctl
