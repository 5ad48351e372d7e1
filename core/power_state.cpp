// The power-state entry points: argument checks, scene lookup, hand-over to
// the read handler, the state-of-health defaults or the write dispatch.

#include "charger_interface.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_scene.h"
#include "core/scene_table.h"
#include "read/kv_read.h"
#include "soh/soh.h"
#include "write/kv_write.h"

namespace {

// The state-of-health scenes read the caller's text with this usable length.
constexpr uint32_t kSohReadLength = CHARGER_RESULT_SIZE - 1;

}  // namespace

extern "C" {

int32_t KvFindReadScene(const char *testScene) { return kv::ReadSceneId(testScene); }

int32_t KvFindWriteScene(const char *testScene) { return kv::WriteSceneId(testScene); }

int KvCommGetPowerState(const char *testScene, char *result) {
    if (testScene == nullptr) {
        KV_LOGE("%s: parameters testScene null\n", "KvCommGetPowerState");
        return kv::kNoArgument;
    }
    if (result == nullptr) {
        KV_LOGE("%s: parameters out null\n", "KvCommGetPowerState");
        return kv::kNoArgument;
    }
    KV_LOGE("[%s] testScene: %s\n", "KvCommGetPowerState", testScene);
    int32_t id = KvFindReadScene(testScene);
    // A negative id must leave here, as the id indexes kKvSceneRoutes below.
    if (id < 0) {
        KV_LOGE("%s: testScene error\n", "KvCommGetPowerState");
        return kv::kBadScene;
    }
    // An alias has already become the earlier scene: "micro_short_circuit_clear" looks up route
    // 86, not 87. SohRead gets the caller's text rather than the id.
    int code = kKvSceneRoutes[id].read == KvReadRoute::kStateOfHealth
                   ? SohRead(testScene, result, kSohReadLength)
                   : KvGetPwrState(static_cast<uint32_t>(id), result);
    // The buffer may hold no terminator: print at most its size.
    KV_LOGE("[%s] testScene: %d, result: %.*s\n", "KvCommGetPowerState", id, CHARGER_RESULT_SIZE,
            result);
    return code;
}

// Only a null value is refused here; an empty one goes on to KvWriteDispatch, which receives the
// value as unconverted text.
int KvCommSetPowerState(const char *testScene, const char *value) {
    if (testScene == nullptr) {
        KV_LOGE("%s: parameters testScene null\n", "KvCommSetPowerState");
        return kv::kNoArgument;
    }
    if (value == nullptr) {
        KV_LOGE("%s: parameters value null\n", "KvCommSetPowerState");
        return kv::kNoArgument;
    }
    KV_LOGI("[%s] testScene: %s, value: %s\n", "KvCommSetPowerState", testScene, value);
    int32_t id = KvFindWriteScene(testScene);
    if (id < 0) {
        KV_LOGE("%s: testScene error\n", "KvCommSetPowerState");
        return kv::kBadScene;
    }
    return KvWriteDispatch(id, testScene, value);
}

// Shares the checks and codes of KvCommGetPowerState, and its log lines carry that name too.
int RtCommGetPowerState(const char *testScene, char *result) {
    return KvCommGetPowerState(testScene, result);
}

int RtGetPowerState(const char *testScene, char *result) {
    return KvCommGetPowerState(testScene, result);
}

int RtCommSetPowerState(const char *testScene, const char *value) {
    return KvCommSetPowerState(testScene, value);
}

// Logs under the name KvCommSetPowerState, so the log does not tell which entry point was called.
int RtSetPowerState(const char *testScene, const char *value) {
    return KvCommSetPowerState(testScene, value);
}

}  // extern "C"
