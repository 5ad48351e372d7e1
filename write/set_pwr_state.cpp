// KvSetPwrState: the integer-valued writes, after the value conversion.
#include <android/log.h>

#include "core/kv_node.h"
#include "write/kv_write.h"

#define KV_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, nullptr, __VA_ARGS__)

std::atomic<int> hizFlag{0};

namespace {

constexpr int32_t kSceneLdo = 79;

constexpr char kLdoChargerPath[] = "/sys/class/kv_power/interface/ldo_enable_charger";
constexpr char kLdoHizPath[] = "/sys/class/kv_power/interface/ldo_enable_hiz";

// One node written with v: alone (KvPwrWrite, read-write) when first is null,
// else as the record "first second v" in the given open mode.
struct KvNodeWrite {
    int32_t id;
    const char *path;
    const char *first;
    const char *second;
    int mode;
    const char *failure;  // logged when the write fails; null: no message
};

constexpr KvNodeWrite kKvNodeWrites[] = {
    {2, "/sys/class/kv_power/charger/charge_data/iin_rt_current", nullptr, nullptr,
     KV_NODE_READ_WRITE, nullptr},
    {23, "/sys/class/kv_power/coul/coul_data/cali_adc", nullptr, nullptr, KV_NODE_READ_WRITE,
     "%s coul cali fail\n"},
    {28, "/sys/class/kv_power/charger/wireless_tx/tx_open", nullptr, nullptr, KV_NODE_READ_WRITE,
     "%s %s tx fail\n"},
    {43, "/sys/class/kv_power/charger/wireless_aux_tx/tx_open", nullptr, nullptr,
     KV_NODE_READ_WRITE, "%s %s aux tx fail\n"},
    {71, "/sys/class/kv_power/interface/rtb_success", "hidl", "pd", KV_NODE_WRITE_ONLY,
     "set rtb success flag fail\n"},
    {78, "/sys/class/kv_power/interface/eeprom_rt", "hidl", "all", KV_NODE_READ_WRITE,
     "%s %s eeprom rt path fail\n"},
    {87, "/proc/battery_leakage/micro_short_circuit_clear", nullptr, nullptr, KV_NODE_READ_WRITE,
     "%s micro short circuit clear failed\n"},
    {89, "/proc/battery_leakage/fg_type", nullptr, nullptr, KV_NODE_READ_WRITE,
     "%s micro short circuit fg type failed\n"},
    {111, "/sys/class/kv_power/interface/batt_emergency_mode", "default", "all", KV_NODE_WRITE_ONLY,
     "%s %s batt emergency node path fail\n"},
    {118, "/proc/battery_basp_data/basp_data_collect_info_clear", nullptr, nullptr,
     KV_NODE_READ_WRITE, "%s basp data collect clear failed\n"},
};

const KvNodeWrite *KvFindNodeWrite(int32_t sceneId) {
    for (const KvNodeWrite &w : kKvNodeWrites) {
        if (w.id == sceneId) return &w;
    }
    return nullptr;
}

// The second %s of the failure messages.
const char *OpenOrClose(int32_t value) { return value != 0 ? "open" : "close"; }

// Every failure message takes the handler's name, then open/close; a
// message that uses fewer ignores the rest.
void KvLogWriteFailure(const char *message, int32_t value) {
    if (message != nullptr) KV_LOGE(message, "KvSetPwrState", OpenOrClose(value));
}

int KvRunNodeWrite(const KvNodeWrite &w, int32_t value) {
    int code = w.first == nullptr ? KvPwrWrite(w.path, value)
                                  : KvPwrWriteBuffer(w.path, w.first, w.second, value, w.mode);
    if (code == 0) return 0;
    KvLogWriteFailure(w.failure, value);
    return 1;
}

// The charger path follows v, the hiz path its opposite.
int KvSetLdo(int32_t value) {
    if (KvPwrWriteBuffer(kLdoChargerPath, "hidl", "all", value, KV_NODE_READ_WRITE) != 0) {
        KvLogWriteFailure("%s %s ldo enable charge path fail\n", value);
        return 1;
    }
    if (KvPwrWriteBuffer(kLdoHizPath, "hidl", "all", value == 0 ? 1 : 0, KV_NODE_READ_WRITE) != 0) {
        KvLogWriteFailure("%s %s ldo enable hiz path fail\n", value);
        return 1;
    }
    return 0;
}

}  // namespace

extern "C" int KvSetPwrState(int32_t sceneId, int32_t value) {
    KV_LOGE("[%s] testScene: %d, value: %d, hizFlag: %d\n", "KvSetPwrState", sceneId, value,
            hizFlag.load(std::memory_order_relaxed));
    switch (sceneId) {
        case kSceneLdo:
            return KvSetLdo(value);
        default:
            break;
    }
    if (const KvNodeWrite *w = KvFindNodeWrite(sceneId)) return KvRunNodeWrite(*w, value);
    KV_LOGE("%s para testScene %d err\n", "KvSetPwrState", sceneId);
    return 1;
}
