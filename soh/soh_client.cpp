// Client of the battery state-of-health binder service: the running check,
// reads with the built-in defaults behind them, writes, and the tuning-value
// write that falls back to an attribute file.
#include <cutils/properties.h>
#include <string.h>

#include "catalog/soh_protocol.h"
#include "charger_bounded.h"
#include "charger_interface.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "soh/soh.h"

namespace {

using kv::kSohRunning;
using kv::kSohServiceProperty;

// The service, or none (logged) when the manager does not know it.
android::sp<android::IBinder> FindSohService() {
    android::sp<android::IBinder> service = kv::FindSohService();
    if (service == nullptr) SOH_LOGE("client can't find soh service\n");
    return service;
}

// Asks the running service for testScene. True when its text was copied to
// result; false sends the caller to the defaults.
bool SohReadService(const char *testScene, char *result, uint32_t len) {
    android::sp<android::IBinder> service = FindSohService();
    if (service == nullptr) return false;
    android::String8 text;
    if (kv::SohAsk(service, testScene, &text) != android::OK) {
        SOH_LOGE("transcat read %s command to service error\n", testScene);
        return false;
    }
    if (text.empty()) {
        SOH_LOGE("transcat read %s command return empty response\n", testScene);
        return false;
    }
    // A text that cannot stay terminated in result is no answer.
    if (text.length() > len - 1) {
        SOH_LOGE("transcat read %s command return too long response\n", testScene);
        return false;
    }
    if (memcpy_s(result, len - 1, text.c_str(), text.length()) != CHARGER_EOK) {
        SOH_LOGE("memcpy_s failed in %s\n", "SohRead");
    }
    return true;
}

}  // namespace

extern "C" {

extern "C" int IsSohServiceStart(void) {
    char value[PROPERTY_VALUE_MAX] = {};
    if (property_get(kSohServiceProperty, value, nullptr) < 0) {
        SOH_LOGE("Get vendor.soh_service failed in %s\n", "IsSohServiceStart");
        return 0;
    }
    return memcmp(value, kSohRunning, sizeof(kSohRunning)) == 0 ? 1 : 0;
}

extern "C" int SohRead(const char *testScene, char *result, uint32_t len) {
    if (testScene == nullptr || result == nullptr || len < 2) return kv::kSohNoArgument;
    if (IsSohServiceStart() == 1 && SohReadService(testScene, result, len)) return kv::kOk;
    return SohGetDefault(testScene, result, len);
}

extern "C" int SohWrite(const char *testScene, const char *value) {
    if (testScene == nullptr || value == nullptr) return kv::kSohNoArgument;
    if (IsSohServiceStart() != 1) return kv::kFailed;
    android::sp<android::IBinder> service = FindSohService();
    if (service == nullptr) return kv::kFailed;
    return kv::SohTell(service, testScene, value) == android::OK ? kv::kOk : kv::kFailed;
}

int KvPwrWriteCompatible(const char *testScene, const char *nodePath, const char *value) {
    if (nodePath == nullptr || value == nullptr) return kv::kFailed;
    int code;
    if (IsSohServiceStart() == 1) {
        code = SohWrite(testScene, value);
    } else {
        char record[KV_NODE_RECORD_SIZE] = {};
        if (snprintf_s(record, sizeof(record), sizeof(record) - 1, "hidl %s", value) < 0) {
            KV_LOGE("%s snprintf error\n", "KvPwrWriteCompatible");
            return kv::kFailed;
        }
        code = KvPwrWriteStr(nodePath, record, KV_NODE_READ_WRITE);
    }
    if (code == kv::kOk) return kv::kOk;
    KV_LOGE("write %s to %s fail\n", value, nodePath);
    return kv::kFailed;
}

}  // extern "C"
