// How chargerctl writes: a whole text at a time with the stop signals held,
// its own texts in the locale's character set, errors on stderr; and the stop
// signals that end a reading command at once.
#pragma once

#include <string>
#include <string_view>

namespace chargerctl {

void Print(std::string_view text);

// Writes text out at once, the stop signals held meanwhile; false when the
// output cannot take it.
bool Emit(std::string_view text);

// From now on SIGINT and SIGTERM end the process at once with 128 + the
// signal's number, outside an Emit.
void EndOnStopSignals();

// Whether the locale's character set is UTF-8; the library's locale is kept.
bool LocaleIsUtf8();

// Whether ForOutput keeps UTF-8 (the default) or writes ASCII stand-ins.
void SetUtf8Output(bool utf8);

// The tool's own text (units, help) in the output's character set.
std::string ForOutput(std::string text);

// "chargerctl: MESSAGE" on stderr.
void PrintError(std::string_view message);

}  // namespace chargerctl
