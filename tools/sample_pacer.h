// The pace of chargerctl watch: samples at fixed instants of the monotonic
// clock, and a stop on SIGINT or SIGTERM that never cuts a sample short.
#pragma once

#include <signal.h>
#include <time.h>

#include <string>

namespace chargerctl {

class SamplePacer {
  public:
    // The first sample is due now, each next one intervalMs after the one
    // before. Blocks SIGINT and SIGTERM in the calling thread for the rest of
    // the program: from here on they end a wait instead of the program.
    explicit SamplePacer(long long intervalMs);

    // Waits until the next sample is due. False when SIGINT or SIGTERM has
    // come, during the wait or since the last one. A sample that took longer
    // than the interval makes the next one due at once, and the pace goes on
    // from there.
    bool WaitForNext();

    // Milliseconds since the first sample was due.
    long long ElapsedMs() const;

  private:
    sigset_t stop_;
    long long intervalNs_;
    long long startNs_;
    long long nextNs_;
};

// The local time now in RFC 3339 form with milliseconds:
// "2025-01-31T14:05:09.250+01:00".
std::string LocalTimestamp();

}  // namespace chargerctl
