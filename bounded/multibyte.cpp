/*
 * Converts one character per call; the int casts turn size_t error results negative.
 */
#include "bounded/multibyte.h"

#include <wchar.h>

extern "C" int SecWctomb(char *s, wchar_t wc) { return static_cast<int>(wcrtomb(s, wc, nullptr)); }

extern "C" int SecMbtowc(wchar_t *pwc, const char *s, size_t n) {
    return static_cast<int>(mbrtowc(pwc, s, n, nullptr));
}
