// Strict reading of decimal numbers in value texts: where a value that is no
// number must be refused, not read as far as it goes.
#pragma once

#include <stdint.h>

// An optional sign ('+' or '-') and at least one digit 0-9, within the int
// range; no blanks before it. With end null the number must be the whole
// text; otherwise it may be followed by anything and *end is set to the
// character after its last digit. On false *value and *end keep what they
// held.
bool KvParseDecimalInt(const char *text, int32_t *value, const char **end = nullptr);

// The blanks that the scan functions and atoi skip: space and \t to \r.
inline bool KvIsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
