// KvGetPwrState: the read handler's frame. It sends each scene id to the
// family of its read route and finishes every read with the completion rule.
#include "read/kv_read.h"

#include "charger_bounded.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "read/read_families.h"

namespace {

// Completion rule: a failed case leaves "null" and its terminator at the start.
int KvCompleteRead(int code, char *result) {
    if (code == kv::kOk) return kv::kOk;
    static constexpr char kNull[] = "null";
    if (memcpy_s(result, sizeof(kNull), kNull, sizeof(kNull)) != CHARGER_EOK) {
        KV_LOGE("memcopy to out buffer fail\n");
    }
    return kv::kFailed;
}

}  // namespace

extern "C" int KvGetPwrState(uint32_t sceneId, char *result) {
    const KvReadRoute route =
        sceneId < KV_SCENE_COUNT ? kKvSceneRoutes[sceneId].read : KvReadRoute::kNone;
    const auto id = static_cast<KvSceneId>(sceneId);
    int code = kv::kOk;
    switch (route) {
        case KvReadRoute::kDirect:
            code = kv::ReadDirect(id, result);
            break;
        case KvReadRoute::kTestResult:
            code = kv::ReadTestResult(id, result);
            break;
        case KvReadRoute::kChargerStatus:
            code = kv::ReadChargerStatus(id, result);
            break;
        case KvReadRoute::kBatteryIdentity:
            code = kv::ReadBatteryIdentity(id, result);
            break;
        case KvReadRoute::kNone:
        case KvReadRoute::kAlias:          // the entry point reads the scene it aliases
        case KvReadRoute::kStateOfHealth:  // the entry point sends these to SohRead
            KV_LOGE("%s para testScene %d err\n", "KvGetPwrState", static_cast<int>(sceneId));
            return kv::kOk;
    }
    return KvCompleteRead(code, result);
}
