// The bounded formatters: argument checks and the translation of the output
// engine's results. Each check-and-translate step is written once, on a
// pointer to an argument list: the variadic forms hand it the list they
// start, the argument-list forms a copy of their caller's, which they leave
// where it was. (Copying a list that was started a moment before costs more
// than formatting a short line, so the variadic forms do without.)
#include <stdarg.h>
#include <stddef.h>

#include "bounded/output_engine.h"

namespace {

constexpr size_t kMaxSize = CHARGER_BOUNDED_MAX;
constexpr size_t kMaxCount = CHARGER_BOUNDED_MAX_COUNT;

inline bool DestUsable(const char *dest, size_t destSize) {
    return dest != nullptr && destSize != 0 && destSize <= kMaxSize;
}

int FormatWhole(char *dest, size_t destSize, const char *format, va_list *args) {
    if (!DestUsable(dest, destSize)) return -1;
    int n = format != nullptr ? SecFormat(dest, destSize, format, args) : -1;
    if (n < 0) {
        dest[0] = '\0';
        return -1;
    }
    return n;
}

int FormatCounted(char *dest, size_t destSize, size_t count, const char *format, va_list *args) {
    if (!DestUsable(dest, destSize)) return -1;
    if (format == nullptr || count > kMaxCount) {
        dest[0] = '\0';
        return -1;
    }
    if (count < destSize) {
        // At most count characters: a cut output keeps them and its terminator.
        int n = SecFormat(dest, count + 1, format, args);
        if (n == sec_output::kTruncated) return -1;
        if (n < 0) dest[0] = '\0';
        return n < 0 ? -1 : n;
    }
    int n = SecFormat(dest, destSize, format, args);
    if (n < 0) {
        dest[0] = '\0';
        return -1;
    }
    return n;
}

int FormatTruncated(char *dest, size_t destSize, const char *format, va_list *args) {
    if (!DestUsable(dest, destSize)) return -1;
    int n = format != nullptr ? SecFormat(dest, destSize, format, args) : -1;
    if (n == sec_output::kTruncated) return static_cast<int>(destSize - 1);
    if (n < 0) {
        dest[0] = '\0';
        return -1;
    }
    return n;
}

}  // namespace

extern "C" int vsprintf_s(char *dest, size_t destSize, const char *format, va_list argList) {
    va_list args;
    va_copy(args, argList);
    int n = FormatWhole(dest, destSize, format, &args);
    va_end(args);
    return n;
}

extern "C" int vsnprintf_s(char *dest, size_t destSize, size_t count, const char *format,
                           va_list argList) {
    va_list args;
    va_copy(args, argList);
    int n = FormatCounted(dest, destSize, count, format, &args);
    va_end(args);
    return n;
}

extern "C" int vsnprintf_truncated_s(char *dest, size_t destSize, const char *format,
                                     va_list argList) {
    va_list args;
    va_copy(args, argList);
    int n = FormatTruncated(dest, destSize, format, &args);
    va_end(args);
    return n;
}

extern "C" int sprintf_s(char *dest, size_t destSize, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatWhole(dest, destSize, format, &args);
    va_end(args);
    return n;
}

extern "C" int snprintf_s(char *dest, size_t destSize, size_t count, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatCounted(dest, destSize, count, format, &args);
    va_end(args);
    return n;
}

extern "C" int snprintf_truncated_s(char *dest, size_t destSize, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatTruncated(dest, destSize, format, &args);
    va_end(args);
    return n;
}
