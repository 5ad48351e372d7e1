// sscanf_s and vsscanf_s: scan a string through the input engine.
#include <stdarg.h>
#include <string.h>

#include "bounded/input_engine.h"

extern "C" int vsscanf_s(const char *buffer, const char *format, va_list argList) {
    if (buffer == nullptr || format == nullptr) return -1;
    const size_t length = strnlen(buffer, CHARGER_BOUNDED_MAX + 1);
    if (length == 0 || length > CHARGER_BOUNDED_MAX) {
        SecClearDestBuf(buffer, format, argList);
        return -1;
    }
    SecFileStream source = {
        kScanString, static_cast<int>(length), const_cast<char *>(buffer), nullptr, nullptr, 0, 0};
    const int result = SecInputS(&source, format, argList);
    return result < 0 ? -1 : result;
}

extern "C" int sscanf_s(const char *buffer, const char *format, ...) {
    va_list argList;
    va_start(argList, format);
    const int result = vsscanf_s(buffer, format, argList);
    va_end(argList);
    return result;
}
