#include "core/kv_number.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool KvParseDecimalInt(const char *text, int32_t *value, const char **end) {
    const char *p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!IsDigit(*p)) return false;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t v = 0;
    for (; IsDigit(*p); ++p) {
        v = v * 10 + (*p - '0');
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

// The strict parser without its sign: the text must begin with a digit.
bool KvParseDigits(const char *text, int32_t *value) {
    return text != nullptr && IsDigit(text[0]) && KvParseDecimalInt(text, value);
}

int32_t KvParseLeadingInt(const char *text) {
    const char *p = text;
    while (KvIsBlank(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t v = 0;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    for (; IsDigit(*p); ++p) {
        v = v * 10 + (*p - '0');
        if (v >= limit) {
            v = limit;  // clamped; the remaining digits cannot bring it back
            break;
        }
    }
    return static_cast<int32_t>(negative ? -v : v);
}
