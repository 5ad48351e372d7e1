// sscanf_s and vsscanf_s: scan a string through the input engine. The
// variadic form hands the engine the list it starts, the argument-list form a
// copy of its caller's.
#include <stdarg.h>

#include "bounded/input_engine.h"

extern "C" int vsscanf_s(const char *buffer, const char *format, va_list argList) {
    va_list args;
    va_copy(args, argList);
    const int result = SecScanString(buffer, format, &args);
    va_end(args);
    return result;
}

extern "C" int sscanf_s(const char *buffer, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int result = SecScanString(buffer, format, &args);
    va_end(args);
    return result;
}
