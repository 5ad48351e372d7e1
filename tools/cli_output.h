// How chargerctl writes: a whole text at a time with the stop signals held,
// its own texts in the locale's character set, errors on stderr; and the stop
// signals that end a reading command at once.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace chargerctl {

void Print(std::string_view text);

// Writes text out at once, the stop signals held meanwhile; false when the
// output cannot take it.
bool Emit(std::string_view text);

// Held, no Emit of another thread comes between the writes of its holder;
// Emit takes it too.
class OutputLock {
  public:
    OutputLock();

  private:
    std::unique_lock<std::recursive_mutex> lock_;
};

// From now on SIGINT and SIGTERM end the process at once, outside an Emit: the
// handler is reset and the signal raised again, so the process dies by it (a
// shell reports 130 or 143) and a shell loop around the tool stops.
void EndOnStopSignals();

// The same, but a thread of its own takes the signal and runs last, under an
// OutputLock, before the process ends; the signals stay held in every thread
// started after this call. Called once, before any other thread is started.
void EndOnStopSignalsAfter(std::function<void()> last);

// Ends the process by SIGINT or SIGTERM as its default action would: for a
// command that took the signal itself and has done its cleanup. The output
// is flushed first.
[[noreturn]] void DieBySignal(int signal);

// Replaces the file at path with bytes whole: they go to a new file beside it
// that takes its place once complete, so a reader never sees a part. On
// failure the file is as it was, and error says why.
bool ReplaceFile(const std::string &path, std::string_view bytes, std::string &error);

// For a stop signal's thread that ends the process: removes the temporary
// file of a ReplaceFile under way, so that the file it replaces stays as it
// was, and keeps every later ReplaceFile from going on.
void DropReplacementForExit();

// Whether the locale's character set is UTF-8; the library's locale is kept.
bool LocaleIsUtf8();

// Whether ForOutput keeps UTF-8 (the default) or writes ASCII stand-ins.
void SetUtf8Output(bool utf8);

// The tool's own text (units, help) in the output's character set.
std::string ForOutput(std::string text);

// "chargerctl: MESSAGE" on stderr.
void PrintError(std::string_view message);

}  // namespace chargerctl
