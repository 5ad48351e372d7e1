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
 * hold CHARGER_RESULT_BUFFER_SIZE bytes. No call keeps a pointer beyond its
 * return.
 */
#ifndef CHARGER_INTERFACE_H
#define CHARGER_INTERFACE_H

#include <stdint.h>

#include "charger_bounded.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The library's version, major.minor.patch: the major number is the SONAME's
 * (lib_charger_interface.so.1); a minor release only adds to the interface.
 * This is the project's one version source: the build, the packages and
 * chargerctl --version take it from here. */
#define CHARGER_INTERFACE_VERSION_MAJOR 1
#define CHARGER_INTERFACE_VERSION_MINOR 0
#define CHARGER_INTERFACE_VERSION_PATCH 0

/* Everything declared here is exported; the rest of the library is hidden. */
#pragma GCC visibility push(default)

/* The most a read leaves in the caller's buffer. Node text is copied raw,
 * so a node of 1024 bytes or more fills all of them with no terminator. */
#define CHARGER_RESULT_SIZE 1024
/* The caller's result buffer: the text and one byte after it that no call
 * writes, so a zero-filled buffer of this size always ends its text. */
#define CHARGER_RESULT_BUFFER_SIZE (CHARGER_RESULT_SIZE + 1)

/* Power-state entry points. Reads match scene names by case-insensitive
 * prefix in table order; writes need the exact name. */
int KvCommGetPowerState(const char *testScene, char *result);
int KvCommSetPowerState(const char *testScene, const char *value);
int RtCommGetPowerState(const char *testScene, char *result);
int RtGetPowerState(const char *testScene, char *result);
int RtCommSetPowerState(const char *testScene, const char *value);
int RtSetPowerState(const char *testScene, const char *value);

/* Classification of charge-test failure codes: a code belongs to the first
 * record with infoLow < code < infoHigh; the last record is empty. Callers may
 * read and change it; the library never writes it. */
#define RT_ERR_CODE_TYPE_SIZE 32
#define RT_ERR_CODE_INFO_COUNT 4
typedef struct RtErrCodeRecord {
    char type[RT_ERR_CODE_TYPE_SIZE]; /* zero-terminated, zero-filled */
    int32_t errcode;
    int32_t infoLow;
    int32_t infoHigh;
} RtErrCodeRecord;
extern RtErrCodeRecord RtErrCodeInfo[RT_ERR_CODE_INFO_COUNT];

/* Node-information facade. Each function checks user, then outinfo or val,
 * then the node name, logs the request, and refuses (3) a node name that does
 * not begin, ignoring case, with a name of its subject's group. The name then
 * goes on unchanged to KvCommGetPowerState or KvCommSetPowerState, whose
 * result is returned. The unprefixed names forward to the Zu functions. */
int ZuGetSmartChargeInfo(const char *user, const char *type, char *outinfo);
int ZuSetSmartChargeInfo(const char *user, const char *type, const char *val);
int ZuGetBattNodeInfo(const char *user, const char *nodeName, char *outinfo);
int ZuGetChargeNodeInfo(const char *user, const char *nodeName, char *outinfo);
int ZuGetChargeMode(const char *user, const char *mode, char *outinfo);
int ZuSetChargeMode(const char *user, const char *mode, const char *val);
int ZuSetChargeLimitCurrent(const char *user, const char *currentType, const char *val);
int ZuGetFactoryTest(const char *user, const char *mode, char *outinfo); /* no group check */
/* A null val is left to KvCommSetPowerState (2, after the request line). */
int ZuSetChargeControlNodeInfo(const char *user, const char *nodeName, const char *val);
int ZuGetChargeControlNodeInfo(const char *user, const char *nodeName, char *outinfo);
int GetSmartChargeInfo(const char *user, const char *type, char *outinfo);
int SetSmartChargeInfo(const char *user, const char *type, const char *val);
int GetBattNodeInfo(const char *user, const char *nodeName, char *outinfo);
int GetChargeNodeInfo(const char *user, const char *nodeName, char *outinfo);
int GetChargeMode(const char *user, const char *mode, char *outinfo);
int SetChargeMode(const char *user, const char *mode, const char *val);
int SetChargeLimitCurrent(const char *user, const char *currentType, const char *val);
int GetFactoryTest(const char *user, const char *mode, char *outinfo);
int SetChargeControlNodeInfo(const char *user, const char *nodeName, const char *val);
int GetChargeControlNodeInfo(const char *user, const char *nodeName, char *outinfo);

/* Factory-test entry. A testType that begins with a factory-test name
 * ("rt_leak_curr_check", "mmi_usb_speed_check", "rt_lcd_ldo_check",
 * "rt_back_cam_ldo_check", "rt_front_cam_ldo_check") needs val to be a
 * ","-separated list, under 128 characters, with testTimes=, maxLimit= and
 * minLimit= items (2 when one is missing); any other testType goes to
 * KvCommSetPowerState. */
int ZuSetFactoryTest(const char *user, const char *testType, const char *val);
int SetFactoryTest(const char *user, const char *testType, const char *val);

/* 0 for a factory-test name, 3 for any other, 2 for a null testType; the
 * other arguments are neither read nor written and no test is started. */
int KvPowerTest(const char *testType, char *result, const char *testTimes, const char *maxLimit,
                const char *minLimit);
int power_test(const char *testType, char *result, const char *testTimes, const char *maxLimit,
               const char *minLimit);

/* Battery identity (type 0, the only type) into buf, which must hold at least
 * CHARGER_RESULT_SIZE bytes (size below that: 3); like every read it copies
 * the node's text raw, so give it a zero-filled buffer of
 * CHARGER_RESULT_BUFFER_SIZE bytes to keep the text terminated. A failed
 * read leaves "null" in buf and returns 2. */
int KvGetBatteryInfo(int32_t type, char *buf, int32_t size);
int GetBatteryInfo(int32_t type, char *buf, int32_t size);

/* Buck test result: the value of the first line of the charger's buck result
 * file whose label begins, ignoring case, with the text before the first
 * underscore of the scene name at position sceneId of the scene table (the
 * scene id itself for allbuck_result, mainbuck_result and auxbuck_result).
 * The value is copied with its terminator into result, which must hold
 * CHARGER_RESULT_SIZE bytes (a result buffer of CHARGER_RESULT_BUFFER_SIZE
 * does); negative values are answers too. 0 when a line
 * matched, 1 when none did or the file could not be read or parsed, 2 for a
 * null result, 3 for a sceneId outside 0 to 118. */
int KvGetBuckTestResult(int32_t sceneId, char *result);

/* Charge paths for a high-voltage charge test. flag 0 switches all paths
 * on again ("hidl all 1"); any other flag switches every charge mode off, in
 * the charge-mode table's order. Returns the code of the (last) write: 0, 1
 * when the charger's node cannot be opened, 3 when its write fails. */
int KvDisableHighVoltChargeTest(int flag);

/* Always 0. */
int KvPwrTest(void);
int KvBuckOcpThreshold(void);
int BuckOcpThreshold(void);

/* Battery state-of-health service ("soh.service"), running while the
 * property "vendor.soh_service" is exactly "start".
 * IsSohServiceStart: 1 while it runs, else 0.
 * SohRead: the service's text for testScene, or the built-in default while it
 * does not answer (not running, not found, failed, an empty text or one longer
 * than len - 1), copied to the start of result with no terminator, at most
 * len - 1 bytes; result must be zero-filled. 0, or 3 for a null argument, a
 * len below 2, or a scene without a default.
 * SohWrite: hands testScene and value to the service; 0 done, 1 not running,
 * not found or failed, 3 for a null argument. */
int IsSohServiceStart(void);
int SohRead(const char *testScene, char *result, uint32_t len);
int SohWrite(const char *testScene, const char *value);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif /* CHARGER_INTERFACE_H */
