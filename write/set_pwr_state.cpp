// KvSetPwrState: the integer-valued writes, after the value conversion.
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "write/kv_write.h"

// Finds the scene's row and passes the converted value to its integer handler, whose code is
// returned unchanged.
std::atomic<int> hizFlag{0};

extern "C" int KvSetPwrState(int32_t sceneId, int32_t value) {
    KV_LOGE("[%s] testScene: %d, value: %d, hizFlag: %d\n", "KvSetPwrState", sceneId, value,
            hizFlag.load(std::memory_order_relaxed));
    const KvWriteScene *scene = KvFindWriteRoute(sceneId);
    // A text scene's row has a null onInt, so it fails below just like an unknown id.
    if (scene != nullptr && scene->onInt != nullptr) return scene->onInt(*scene, value);
    KV_LOGE("%s para testScene %d err\n", "KvSetPwrState", sceneId);
    return kv::kFailed;
}
