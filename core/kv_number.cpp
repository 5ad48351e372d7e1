/*
 * Accumulates the digits in 64 bits and checks the bound after each one, so nothing overflows.
 */
#include "core/kv_number.h"

bool KvParseDecimalInt(const char *text, int32_t *value, const char **end) {
    const char *p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return false;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Checked per digit: 2147483648 passes after a minus sign and is refused without one.
        if (v > limit) return false;
    }
    if (end == nullptr) {
        if (*p != '\0') return false;
    } else {
        *end = p;
    }
    *value = static_cast<int32_t>(negative ? -v : v);
    return true;
}
