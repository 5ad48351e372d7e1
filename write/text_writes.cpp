// Text-valued writes: the value text to one node, to the state-of-health
// service, or to "/dev/dsm"; "ichg_limit" and "fg_index" compose a record.
#include <android/log.h>

#include "charger_bounded.h"
#include "charger_interface.h"
#include "core/kv_node.h"
#include "soh/soh.h"
#include "write/kv_write.h"

#define KV_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, nullptr, __VA_ARGS__)

extern "C" {

int KvWriteNodeText(const char *node, const char * /*testScene*/, const char *value) {
    return KvPwrWriteStr(node, value, KV_NODE_READ_WRITE);
}

int KvSetOtgDisable(const char *node, const char * /*testScene*/, const char *value) {
    return KvPwrWriteStr(node, value, KV_NODE_READ_WRITE) == 0 ? 0 : 1;
}

int KvSohPassThrough(const char * /*node*/, const char *testScene, const char *value) {
    return SohWrite(testScene, value);
}

int KvWriteTuning(const char *node, const char *testScene, const char *value) {
    return KvPwrWriteCompatible(testScene, node, value);
}

int KvSetChargerLimit(const char *node, const char * /*testScene*/, const char *value) {
    char record[KV_NODE_RECORD_SIZE] = {};
    // A cut record would set a limit the caller never asked for.
    if (snprintf_s(record, sizeof(record), sizeof(record) - 1, "shell %s", value) < 0) {
        KV_LOGE("%s snprintf error\n", "KvSetChargerLimit");
        return 1;
    }
    if (KvPwrWriteStr(node, record, KV_NODE_READ_WRITE) != 0) {
        KV_LOGE("write %s to ICHG_LIMIT_PATH fail\n", value);
        return 1;
    }
    return 0;
}

int KvReportDmd(const char *node, const char * /*testScene*/, const char *value) {
    if (KvPwrWriteStr(node, value, KV_NODE_WRITE_ONLY) != 0) {
        KV_LOGE("write dmd to %s fail\n", node);
        return 1;
    }
    return 0;
}

int KvSetFgIndex(const char *node, const char * /*testScene*/, const char *value) {
    int isNumber = 0;
    int32_t index = KvConverseStringToInt(value, &isNumber);
    // The conversion's 3 for a non-number is no index the caller gave.
    if (isNumber == 0) return 3;
    return KvPwrWriteBuffer(node, "hidl", "fg", index, KV_NODE_READ_WRITE);
}

}  // extern "C"
