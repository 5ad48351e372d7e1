/*
 * lib_charger_interface: battery and charger state for Android system
 * components. Callers name a scene ("capacity", "chrg_enable", ...) and get
 * text back, or hand a value text in; every call returns a small code:
 *
 *   0  success
 *   1  a node failed to open, or an operation or a read case failed
 *   2  a missing argument, or a failed read system call
 *   3  an unknown scene name, a bad value, or a failed write system call
 *  -1  a failed OEM-information access in the repair writes
 *
 * Read results land in the caller's buffer, which must be zero-filled and
 * hold CHARGER_RESULT_SIZE bytes. No call keeps a pointer beyond its return.
 */
#ifndef CHARGER_INTERFACE_H
#define CHARGER_INTERFACE_H

#include <stdint.h>

#include "charger_bounded.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CHARGER_RESULT_SIZE 1024

/* Power-state entry points. Reads match scene names by case-insensitive
 * prefix in table order; writes need the exact name. */
int KvCommGetPowerState(const char *testScene, char *result);
int KvCommSetPowerState(const char *testScene, const char *value);
int RtCommGetPowerState(const char *testScene, char *result);
int RtGetPowerState(const char *testScene, char *result);
int RtCommSetPowerState(const char *testScene, const char *value);
int RtSetPowerState(const char *testScene, const char *value);

#ifdef __cplusplus
}
#endif

#endif /* CHARGER_INTERFACE_H */
