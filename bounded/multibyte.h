// Multibyte conversion for the format and scan engines. They keep the
// behaviour of the C library's wctomb and mbtowc (the platform's hidden
// conversion state, no state of the caller's), under names of their own, so
// that loading the library never replaces the C library's functions.
#pragma once

#include <stddef.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

// wcrtomb(s, wc, NULL): bytes stored, or a value below 1 on failure.
int SecWctomb(char *s, wchar_t wc);
// mbrtowc(pwc, s, n, NULL): bytes consumed, 0 for the null character, or a
// negative value on failure.
int SecMbtowc(wchar_t *pwc, const char *s, size_t n);

#ifdef __cplusplus
}
#endif
