// strncpy_s, strncat_s and strncpy_error. The string functions reset a
// destination by one zero byte at its start. Nothing here allocates or logs.
#include <string.h>

#include "bounded/mem_internal.h"

namespace {

// Zero counts as out of range, so strncpy_s hands a count of 0 to strncpy_error, which turns it
// into an empty string.
inline bool SizeInRange(size_t size) { return size != 0 && size <= sec::kMaxSize; }

// The terminator position of either string may not touch the other one.
inline bool StringsApart(const char *dest, const char *src, size_t n) {
    uintptr_t d = sec::Addr(dest);
    uintptr_t s = sec::Addr(src);
    // The n characters and the terminator take n + 1 bytes, so n = 3 needs starts at least 4
    // apart. Equal addresses pass: that copy only truncates in place.
    return d == s || (s < d && d - s > n) || (d < s && s - d > n);
}

// The refusals both string entries check first: a bad destSize, a null
// dest, a null src, a count beyond the limit. CHARGER_EOK when none applies;
// the two reset forms clear dest first.
int RefuseArguments(char *dest, size_t destSize, const char *src, size_t count) {
    if (!SizeInRange(destSize)) return CHARGER_ERANGE;
    if (dest == nullptr) return CHARGER_EINVAL;
    if (src == nullptr) {
        dest[0] = '\0';
        return CHARGER_EINVAL_AND_RESET;
    }
    if (count > sec::kMaxSize) {
        dest[0] = '\0';
        return CHARGER_ERANGE_AND_RESET;
    }
    return CHARGER_EOK;
}

}  // namespace

extern "C" int strncpy_error(char *dest, size_t destSize, const char *src, size_t count) {
    if (int refused = RefuseArguments(dest, destSize, src, count); refused != CHARGER_EOK) {
        return refused;
    }
    if (count == 0) {
        dest[0] = '\0';
        return CHARGER_EOK;
    }
    // Reading past destSize characters cannot change the answer.
    if (strnlen(src, count < destSize ? count : destSize) >= destSize) {
        dest[0] = '\0';
        return CHARGER_ERANGE_AND_RESET;
    }
    return CHARGER_EOK;
}

extern "C" int strncpy_s(char *dest, size_t destSize, const char *src, size_t count) {
    if (dest == nullptr || src == nullptr || !SizeInRange(destSize) || !SizeInRange(count)) {
        return strncpy_error(dest, destSize, src, count);
    }
    size_t n;
    // A count below destSize leaves room for the terminator. Otherwise the source must end within
    // destSize bytes: with 4, "abc" fits and "abcd" resets.
    if (count < destSize) {
        n = strnlen(src, count);
    } else {
        n = strnlen(src, destSize);
        if (n == destSize) {
            dest[0] = '\0';
            return CHARGER_ERANGE_AND_RESET;
        }
    }
    if (!StringsApart(dest, src, n)) {
        dest[0] = '\0';
        return CHARGER_EOVERLAP_AND_RESET;
    }
    // memcpy may not be given overlapping blocks, even identical ones.
    if (dest != src) memcpy(dest, src, n);
    dest[n] = '\0';
    return CHARGER_EOK;
}

extern "C" int strncat_s(char *dest, size_t destSize, const char *src, size_t count) {
    if (int refused = RefuseArguments(dest, destSize, src, count); refused != CHARGER_EOK) {
        return refused;
    }
    size_t d = strnlen(dest, destSize);
    size_t s = strnlen(src, count);
    uintptr_t da = sec::Addr(dest);
    uintptr_t sa = sec::Addr(src);
    if ((da < sa && sa - da <= d + s) || (sa < da && da - sa <= s)) {
        dest[0] = '\0';
        return d == destSize && da < sa && sa - da >= d ? CHARGER_EINVAL_AND_RESET
                                                        : CHARGER_EOVERLAP_AND_RESET;
    }
    if (da == sa || d + s >= destSize) {
        dest[0] = '\0';
        return d == destSize ? CHARGER_EINVAL_AND_RESET : CHARGER_ERANGE_AND_RESET;
    }
    memcpy(dest + d, src, s);
    dest[d + s] = '\0';
    return CHARGER_EOK;
}
