// Text-valued writes: the value text to one node, to the state-of-health
// service, or to the dsm device; "ichg_limit" and "fg_index" compose a
// record.
#include "charger_bounded.h"
#include "charger_interface.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "soh/soh.h"
#include "write/kv_write.h"

int KvWriteNodeText(const KvWriteScene &scene, const char * /*testScene*/, const char *value) {
    return KvPwrWriteStr(scene.node, value, KV_NODE_READ_WRITE);
}

int KvSetOtgDisable(const KvWriteScene &scene, const char * /*testScene*/, const char *value) {
    return KvPwrWriteStr(scene.node, value, KV_NODE_READ_WRITE) == kv::kOk ? kv::kOk : kv::kFailed;
}

int KvSohPassThrough(const KvWriteScene & /*scene*/, const char *testScene, const char *value) {
    return SohWrite(testScene, value);
}

int KvWriteTuning(const KvWriteScene &scene, const char *testScene, const char *value) {
    return KvPwrWriteCompatible(testScene, scene.node, value);
}

int KvSetChargerLimit(const KvWriteScene &scene, const char * /*testScene*/, const char *value) {
    char record[KV_NODE_RECORD_SIZE] = {};
    // A cut record would set a limit the caller never asked for.
    if (snprintf_s(record, sizeof(record), sizeof(record) - 1, "shell %s", value) < 0) {
        KV_LOGE("%s snprintf error\n", "KvSetChargerLimit");
        return kv::kFailed;
    }
    if (KvPwrWriteStr(scene.node, record, KV_NODE_READ_WRITE) != kv::kOk) {
        KV_LOGE("write %s to ICHG_LIMIT_PATH fail\n", value);
        return kv::kFailed;
    }
    return kv::kOk;
}

int KvReportDmd(const KvWriteScene &scene, const char * /*testScene*/, const char *value) {
    if (KvPwrWriteStr(scene.node, value, KV_NODE_WRITE_ONLY) != kv::kOk) {
        KV_LOGE("write dmd to %s fail\n", scene.node);
        return kv::kFailed;
    }
    return kv::kOk;
}

int KvSetFgIndex(const KvWriteScene &scene, const char * /*testScene*/, const char *value) {
    int isNumber = 0;
    int32_t index = KvConverseStringToInt(value, &isNumber);
    // The conversion's 3 for a non-number is no index the caller gave.
    if (isNumber == 0) return kv::kBadValue;
    return KvPwrWriteBuffer(scene.node, "hidl", "fg", index, KV_NODE_READ_WRITE);
}
