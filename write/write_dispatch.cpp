#include <android/log.h>
#include <string.h>
#include <strings.h>

#include "core/kv_node.h"
#include "write/kv_write.h"

int hizFlag = 0;

namespace {

struct KvValueName {
    int32_t value;
    char name[32];
};

// Words accepted in place of digits, matched by prefix ignoring case.
constexpr KvValueName kKvValueNames[] = {
    {0, "iin_max"}, {100, "iin_min"}, {8, "hvc"},      {0, "lvc"},    {1, "sc"},
    {2, "mainsc"},  {3, "auxsc"},     {4, "dcp_sc"},   {5, "hsc"},    {6, "mainhsc"},
    {7, "auxhsc"},  {9, "allbuck"},   {10, "mainbuck"}, {11, "auxbuck"},
};

// A value word, or a text of digits 0-9 within the int range (empty: 0).
// Anything else is refused with 3.
int KvConvertValue(const char *value, int32_t *out) {
    for (const KvValueName &entry : kKvValueNames) {
        if (strncasecmp(value, entry.name, strlen(entry.name)) == 0) {
            *out = entry.value;
            return 0;
        }
    }
    if (value[0] == '\0') {
        *out = 0;
        return 0;
    }
    if (!KvParseDigits(value, out)) {
        __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s: testScene error\n",
                            "KvCommSetPowerState");
        return 3;
    }
    return 0;
}

}  // namespace

extern "C" {

int KvSetPwrState(int32_t sceneId, int32_t value) {
    __android_log_print(ANDROID_LOG_ERROR, nullptr, "[%s] testScene: %d, value: %d, hizFlag: %d\n",
                        "KvSetPwrState", sceneId, value, hizFlag);
    // Scene ids without a write handler are refused; nothing is written.
    __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s para testScene %d err\n", "KvSetPwrState",
                        sceneId);
    return 1;
}

int KvWriteDispatch(int32_t sceneId, const char * /*testScene*/, const char *value) {
    int32_t converted = 0;
    if (KvConvertValue(value, &converted) != 0) return 3;
    return KvSetPwrState(sceneId, converted);
}

}  // extern "C"
