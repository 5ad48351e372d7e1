/*
 * Clears the caller's buffer and returns length 0, whatever name or default is passed.
 */
#include "support/unset_property.h"

extern "C" __attribute__((visibility("default"))) int property_get(const char *, char *value,
                                                                   const char *) {
    value[0] = '\0';
    return 0;
}
