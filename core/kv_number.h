// Reading decimal numbers in value and node texts: strictly, where a value
// that is no number must be refused, not read as far as it goes; or as atoi
// reads it, where the node's text is taken as far as it is a number.
#pragma once

#include <stdint.h>

// An optional sign ('+' or '-') and at least one digit 0-9, within the int
// range; no blanks before it. With end null the number must be the whole
// text; otherwise it may be followed by anything and *end is set to the
// character after its last digit. On false *value and *end keep what they
// held.
bool KvParseDecimalInt(const char *text, int32_t *value, const char **end = nullptr);

// Value of a non-empty text made only of digits 0-9 and not above INT_MAX;
// false for anything else (a null text too), nothing logged.
bool KvParseDigits(const char *text, int32_t *value);

// atoi's reading of text: leading blanks, an optional sign, digits up to the
// first other character (0 when there are none), clamped to the int range.
int32_t KvParseLeadingInt(const char *text);

// The blanks that the scan functions and atoi skip: space and \t to \r.
inline bool KvIsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
