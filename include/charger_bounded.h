/*
 * Bounded copy, fill, format and scan functions of lib_charger_interface.
 *
 * Every function takes the size of its destination explicitly and refuses
 * sizes above CHARGER_BOUNDED_MAX. Copy and fill functions return one of the
 * codes below; a code that carries CHARGER_BOUNDED_RESET_MARK says that the
 * destination was reset. Formatters return the number of characters stored
 * (terminator not counted) or -1; the scanners return the number of fields
 * assigned or -1.
 */
#ifndef CHARGER_BOUNDED_H
#define CHARGER_BOUNDED_H

#include <stdarg.h>
#include <stddef.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Everything declared here is exported; the rest of the library is hidden. */
#pragma GCC visibility push(default)

#define CHARGER_BOUNDED_MAX 0x7FFFFFFFUL       /* limit of every size and count */
#define CHARGER_BOUNDED_MAX_COUNT 0x7FFFFFFEUL /* limit of the snprintf_s count */
#define CHARGER_BOUNDED_WIDE_MAX 0x1FFFFFFFUL  /* limit of wide scan destinations */

#define CHARGER_BOUNDED_RESET_MARK 0x80
#define CHARGER_EOK 0
#define CHARGER_EINVAL 22              /* destination pointer is null */
#define CHARGER_ERANGE 34              /* destination size is 0 or above the limit */
#define CHARGER_EINVAL_AND_RESET 150   /* source is null (or no terminator), dest reset */
#define CHARGER_ERANGE_AND_RESET 162   /* count above the limit or no fit, dest reset */
#define CHARGER_EOVERLAP_AND_RESET 182 /* source and destination overlap, dest reset */

/* Belongs to the input engine's interface; the record is described in the
 * library's internal input header. */
typedef struct SecFileStream SecFileStream;

/* Copy and concatenation. */
int memcpy_s(void *dest, size_t destSize, const void *src, size_t count);
int strncpy_s(char *dest, size_t destSize, const char *src, size_t count);
int strncat_s(char *dest, size_t destSize, const char *src, size_t count);

/* Formatted output. */
int sprintf_s(char *dest, size_t destSize, const char *format, ...)
    __attribute__((__format__(printf, 3, 4)));
int snprintf_s(char *dest, size_t destSize, size_t count, const char *format, ...)
    __attribute__((__format__(printf, 4, 5)));
int vsprintf_s(char *dest, size_t destSize, const char *format, va_list argList)
    __attribute__((__format__(printf, 3, 0)));
int vsnprintf_s(char *dest, size_t destSize, size_t count, const char *format, va_list argList)
    __attribute__((__format__(printf, 4, 0)));
int snprintf_truncated_s(char *dest, size_t destSize, const char *format, ...)
    __attribute__((__format__(printf, 3, 4)));
int vsnprintf_truncated_s(char *dest, size_t destSize, const char *format, va_list argList)
    __attribute__((__format__(printf, 3, 0)));
int SecVsnprintfImpl(char *dest, size_t size, const char *format, va_list argList);

/* Formatted input. Every unsuppressed %s, %c and %[ takes the destination and
 * then its size in elements as an unsigned int. */
int sscanf_s(const char *buffer, const char *format, ...);
int vsscanf_s(const char *buffer, const char *format, va_list argList);
int SecInputS(SecFileStream *stream, const char *format, va_list argList);
void SecClearDestBuf(const char *buffer, const char *format, va_list argList);

/* Fill, copy variants and version query. */
int memset_s(void *dest, size_t destSize, int value, size_t count);
int memset_sOptAsm(void *dest, size_t destSize, int value, size_t count);
int memset_sOptTc(void *dest, size_t destSize, int value, size_t count);
int memcpy_sOptAsm(void *dest, size_t destSize, const void *src, size_t count);
int memcpy_sOptTc(void *dest, size_t destSize, const void *src, size_t count);
int strncpy_error(char *dest, size_t destSize, const char *src, size_t count);
const char *GetKvSecureCVersion(unsigned short *verNumber);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* CHARGER_BOUNDED_H */
