// The pace of chargerctl watch, record and replay: samples at fixed instants
// of the monotonic clock.
#pragma once

#include <signal.h>
#include <time.h>

#include <string>

namespace chargerctl {

class SamplePacer {
  public:
    // The first sample is due now, each next one intervalMs after the one
    // before.
    explicit SamplePacer(long long intervalMs);

    // Waits until the next sample is due; another signal's handler does not
    // shorten the wait. A sample that took longer than the interval makes the
    // next one due at once, and the pace goes on from there.
    void WaitForNext();

    // Milliseconds since the first sample was due.
    long long ElapsedMs() const;

  private:
    long long intervalNs_;
    long long startNs_;
    long long nextNs_;
};

// Nanoseconds of the monotonic clock.
long long MonotonicNs();

// SIGINT and SIGTERM, the signals that stop a command.
sigset_t StopSignalSet();

// Waits until the monotonic time dueNs, or until a stop signal (held blocked
// by the caller) is pending, which it takes: the signal's number, or 0 at
// the time due.
int WaitUntilOrStopped(long long dueNs);

// The local time now in RFC 3339 form with milliseconds:
// "2025-01-31T14:05:09.250+01:00".
std::string LocalTimestamp();

}  // namespace chargerctl
