// What the entry-point fuzzers share: a private copy of the simulated phone
// as the device root, a state-of-health service whose answer the input
// chooses, sleeps that return at once, and the oracles.
//
// Two copies of sim/phone live in a temporary folder of the process: one as
// staged (the service not running) and one whose properties start it. Every
// call runs with one of them as CHARGER_DEVICE_ROOT. While a call runs, each
// file-system change of the process (open for writing or creating, rename,
// unlink, mkdir) is checked: one outside the copy in use ends the run. After
// the call, every file it changed is put back, so that each input starts
// from the phone as staged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fuzz_root {

// Reads the input byte by byte; past the end it yields zeros and empty texts.
class Input {
  public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // The text up to the next zero byte (or the end), at most limit bytes kept.
    std::string Text(size_t limit = 8192);
    // Everything not read yet.
    std::string Rest();

  private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

// Makes the two copies and registers the service. The fuzz program's
// LLVMFuzzerInitialize, defined here, calls it once.
void SetUp();

// One call of the library: with the service running or not, and with what
// the service answers to a read (nullopt: an empty reply; the transaction
// fails when failTransaction is set).
class Call {
  public:
    Call(bool serviceRunning, std::optional<std::string> serviceReply, bool failTransaction);
    ~Call();  // puts back what the call changed
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;
};

// The oracles; each ends the run (a trap) when it does not hold.
void Require(bool holds);

// A zero-filled heap block of exactly CHARGER_RESULT_BUFFER_SIZE bytes, as a
// caller sizes the read result: a write past it is an overrun.
class ResultBuffer {
  public:
    ResultBuffer();
    ~ResultBuffer();
    ResultBuffer(const ResultBuffer &) = delete;
    ResultBuffer &operator=(const ResultBuffer &) = delete;
    char *get() { return buf_; }
    bool Untouched() const;
    // The result of a read entry point: code is one of 0, 1, 2 and 3; 1
    // leaves "null" and its terminator, 2 and 3 leave the buffer as it was;
    // the last byte is zero in every case.
    void RequireReadResult(int code) const;

  private:
    char *buf_;
};

// The codes the power-state functions document: -1, 0, 1, 2, 3.
bool IsDocumentedCode(int code);

}  // namespace fuzz_root
