// Factory-test and battery-information entries: the write-side factory-test
// entry of the facade, its parameter parsing, and the identity read.
#include <string.h>

#include "catalog/nodes.h"
#include "catalog/prefix.h"
#include "charger_interface.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "facade/facade_internal.h"

namespace {

// Takes a factory-test request apart and decides where it goes. ZuSetFactoryTest admits the call,
// then either writes the value as a plain node or splits it into three parameters for KvPowerTest,
// which checks the scene name. KvGetBatteryInfo stands apart and reads one identity node into the
// caller's buffer. The forwarders near the end only pass their arguments on, and no state is kept
// between calls.
constexpr const char *kBatteryIdPath = kv::NodePath(KvNode::kBattId);

// Required factory-test parameters, in the order they are looked up.
constexpr const char *kFactoryTestKeys[] = {"testTimes", "maxLimit", "minLimit"};

}  // namespace

extern "C" const char *SplitValueForStr(const char *value, const char *key, char *item,
                                        size_t itemSize) {
    if (value == nullptr || key == nullptr || item == nullptr) return nullptr;
    char work[ZU_FACTORY_FIELD_SIZE] = {};
    // The copy is needed because strtok_r overwrites the commas. It must end within 128 bytes, so
    // a value of 127 characters passes and one of 128 is refused.
    if (strncpy_s(work, sizeof(work), value, sizeof(work)) != CHARGER_EOK) return nullptr;
    char *save = nullptr;
    for (char *it = strtok_r(work, ",", &save); it != nullptr; it = strtok_r(nullptr, ",", &save)) {
        if (!kv::BeginsWithNoCase(it, key)) continue;
        if (strncpy_s(item, itemSize, it, itemSize) != CHARGER_EOK) return nullptr;
        // The first matching item settles the search: "maxLimit,maxLimit=9" gives null, while
        // "maxLimit=" gives an empty text.
        char *eq = strchr(item, '=');
        return eq != nullptr ? eq + 1 : nullptr;
    }
    return nullptr;
}

extern "C" {

extern "C" int KvPowerTest(const char *testType, char * /*result*/, const char * /*testTimes*/,
                           const char * /*maxLimit*/, const char * /*minLimit*/) {
    if (testType == nullptr) {
        KV_LOGE("%s: parameters null\n", __func__);
        return kv::kNoArgument;
    }
    // Only the start of testType is compared, so a scene name with a suffix is accepted as well.
    for (const KvSceneRecord &scene : kKvFactoryTestSceneTable) {
        if (kv::BeginsWithNoCase(testType, scene.name)) return kv::kOk;
    }
    KV_LOGE("%s: testScene error\n", __func__);
    return kv::kBadScene;
}

extern "C" int ZuSetFactoryTest(const char *user, const char *testType, const char *val) {
    const ZuFacadeCall call = {__func__, "testType", kZuGroupAny, kZuArgVal};
    int rc = ZuAdmit(&call, user, testType, val);
    if (rc != kv::kOk) return rc;
    // A name outside the factory-test group is an ordinary node and gets val unsplit.
    if (!ZuNodeInGroup(kZuGroupFactoryTest, testType)) return KvCommSetPowerState(testType, val);

    char fields[3][ZU_FACTORY_FIELD_SIZE] = {};
    for (int i = 0; i < 3; ++i) {
        char item[ZU_FACTORY_FIELD_SIZE];
        // "minLimit=1,testTimes=5,maxLimit=9" fills fields with 5, 9 and 1, since each lookup
        // splits a fresh copy from the start. The result points into item, so it must be copied
        // out before this pass ends.
        const char *found = SplitValueForStr(val, kFactoryTestKeys[i], item, sizeof(item));
        if (found == nullptr) {
            KV_LOGE("%s: parameters %s null\n", __func__, kFactoryTestKeys[i]);
            return kv::kNoArgument;
        }
        if (strncpy_s(fields[i], sizeof(fields[i]), found, sizeof(fields[i])) != CHARGER_EOK)
            return kv::kNoArgument;
    }
    KV_LOGE("tmpTestTimes:%s: tmpMaxLimit:%s tmpMinLimit:%s\n", fields[0], fields[1], fields[2]);
    char scratch[32] = {};
    return KvPowerTest(testType, scratch, fields[0], fields[1], fields[2]);
}

extern "C" int KvGetBatteryInfo(int32_t type, char *buf, int32_t size) {
    if (buf == nullptr) {
        KV_LOGE("%s: parameters null\n", __func__);
        return kv::kNoArgument;
    }
    // The read below is given no size, so the room is checked first. A call refused before that
    // read leaves buf untouched.
    if (size < CHARGER_RESULT_SIZE) {
        KV_LOGE("%s: buf size small, size = %d\n", __func__, static_cast<int>(size));
        return kv::kBadValue;
    }
    if (type != 0) {
        KV_LOGE("%s: type error\n", __func__);
        return kv::kBadValue;
    }
    if (KvPwrRead(kBatteryIdPath, buf) == kv::kOk) return kv::kOk;
    // The copy includes the terminator, so after a failed read the caller finds a complete text.
    if (memcpy_s(buf, CHARGER_RESULT_SIZE, "null", sizeof("null")) != CHARGER_EOK) {
        KV_LOGE("memcopy to out buffer fail\n");
    }
    return kv::kReadFailed;
}

extern "C" int KvPwrTest(void) { return kv::kOk; }

extern "C" int KvBuckOcpThreshold(void) { return kv::kOk; }

extern "C" int SetFactoryTest(const char *user, const char *testType, const char *val) {
    return ZuSetFactoryTest(user, testType, val);
}

extern "C" int power_test(const char *testType, char *result, const char *testTimes,
                          const char *maxLimit, const char *minLimit) {
    return KvPowerTest(testType, result, testTimes, maxLimit, minLimit);
}

extern "C" int GetBatteryInfo(int32_t type, char *buf, int32_t size) {
    return KvGetBatteryInfo(type, buf, size);
}

extern "C" int BuckOcpThreshold(void) { return KvBuckOcpThreshold(); }

}  // extern "C"
