// What state-of-health reads answer while the service cannot: a table searched in order.
#include <string.h>

#include "charger_bounded.h"
#include "core/kv_codes.h"
#include "soh/soh.h"

namespace {

struct SohDefault {
    const char *key;
    const char *value;
};

// What the reads answer while the state-of-health service cannot.
constexpr SohDefault kSohDefaults[] = {
    {"smart_charge_feature", "0"},
    {"smart_charging", "0"},
    {"smart_charge_enable", "1"},
    {"kvouc_config", ""},
};

}  // namespace

extern "C" int SohGetDefault(const char *testScene, char *result, uint32_t len) {
    if (testScene == nullptr || result == nullptr || len < 2) return kv::kSohNoArgument;
    for (const SohDefault &row : kSohDefaults) {
        size_t keyLen = strlen(row.key);
        if (strncmp(testScene, row.key, keyLen) != 0) continue;
        size_t valueLen = strlen(row.value);
        if (valueLen == 0) return kv::kOk;
        if (memcpy_s(result, len - 1, row.value, valueLen) != CHARGER_EOK) {
            SOH_LOGE("memcpy_s failed in %s\n", "SohGetDefault");
        }
        SOH_LOGI("%s use default value %s\n", row.key, row.value);
        return kv::kOk;
    }
    return kv::kBadScene;
}
