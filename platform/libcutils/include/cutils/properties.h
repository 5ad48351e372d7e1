// Host stand-in for the platform's system-property interface.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define PROPERTY_KEY_MAX 32
#define PROPERTY_VALUE_MAX 92

// Copies the value of key (at most PROPERTY_VALUE_MAX - 1 characters and a
// terminator) into value, or default_value when the key is unset. Returns the
// length of what was stored. On the host, properties are the key=value lines
// of the file "properties" in CHARGER_DEVICE_ROOT, read afresh at every call;
// a file that cannot be read or is larger than 64 KiB is a failed read, -1
// with an empty value.
int property_get(const char *key, char *value, const char *default_value);

// Sets key to value; 0 on success, -1 on failure. On the host the properties
// file is rewritten atomically, one setter at a time (threads and processes),
// and a file that cannot be read is left as it is (-1).
int property_set(const char *key, const char *value);

#ifdef __cplusplus
}
#endif
