// Internal interface of the formatted output engine behind sprintf_s,
// snprintf_s and the truncating formatters: the export marker, the limits
// the engine enforces and the floating-point hand-off to the platform.
#pragma once

#include <stdarg.h>
#include <stddef.h>

#include "charger_bounded.h"

namespace sec_output {

inline constexpr int kWorkSize = 512;         // work buffer of one conversion
inline constexpr int kMaxIntPrecision = 512;  // an integer precision above this counts as this
// A width or precision above this takes no further digit.
inline constexpr int kNumberDigitMax = 21474836;
// Bound of a '*' precision and of a negative '*' width.
inline constexpr int kStarMax = 214748360;
// Above these precisions a double or long double conversion prints nothing.
inline constexpr int kFloatPrecisionMax = 214748011;
inline constexpr int kLongDoublePrecisionMax = 214743388;
// Room beyond the precision for the text of a double or a long double.
inline constexpr int kFloatSlack = 351;
inline constexpr int kLongDoubleSlack = 4974;
inline constexpr int kTruncated = -2;  // engine result: the output did not fit

}  // namespace sec_output

extern "C" {
// The engine behind SecVsnprintfImpl, on the caller's own argument list
// (which it advances): dest and format non-null, size from 1 to the limit.
// 0 or more: characters stored and a terminator; kTruncated: the first
// size - 1 characters and a terminator; -1: failure, dest[0] is zero.
int SecFormat(char *dest, size_t size, const char *format, va_list *args);

// vsprintf(buffer, format, ...): the one place the platform formats for us,
// always with a single e, f or g conversion.
int SecFormatFloat(char *buffer, const char *format, ...) __attribute__((__format__(printf, 2, 3)));
}
