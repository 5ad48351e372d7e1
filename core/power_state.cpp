// The power-state entry points: argument checks, scene lookup, hand-over to
// the read handler, the state-of-health defaults or the write dispatch.
#include <android/log.h>
#include <string.h>

#include "charger_interface.h"
#include "core/kv_scene.h"
#include "core/scene_table.h"
#include "read/kv_read.h"
#include "soh/soh.h"
#include "write/kv_write.h"

namespace {

// The state-of-health scenes read the caller's text with this usable length.
constexpr uint32_t kSohReadLength = CHARGER_RESULT_SIZE - 1;

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// strncasecmp(text, name, strlen(name)) == 0 in ASCII, without the locale
// lookup or the length pass: most names already differ in the first byte.
bool BeginsWithNoCase(const char *text, const char *name) {
    for (; *name != '\0'; ++name, ++text) {
        if (FoldAscii(*text) != FoldAscii(*name)) return false;
    }
    return true;
}

}  // namespace

extern "C" {

int32_t KvFindReadScene(const char *testScene) {
    for (const KvSceneRecord &scene : kKvSceneTable) {
        if (BeginsWithNoCase(testScene, scene.name)) return scene.id;
    }
    return -1;
}

int32_t KvFindWriteScene(const char *testScene) {
    for (const KvSceneRecord &scene : kKvSceneTable) {
        if (strcmp(testScene, scene.name) == 0) return scene.id;
    }
    return -1;
}

int KvCommGetPowerState(const char *testScene, char *result) {
    if (testScene == nullptr) {
        __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s: parameters testScene null\n",
                            "KvCommGetPowerState");
        return 2;
    }
    if (result == nullptr) {
        __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s: parameters out null\n",
                            "KvCommGetPowerState");
        return 2;
    }
    __android_log_print(ANDROID_LOG_ERROR, nullptr, "[%s] testScene: %s\n", "KvCommGetPowerState",
                        testScene);
    int32_t id = KvFindReadScene(testScene);
    if (id < 0) {
        __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s: testScene error\n",
                            "KvCommGetPowerState");
        return 3;
    }
    int code = kKvSceneRoutes[id].read == KvReadRoute::kStateOfHealth
                   ? SohRead(testScene, result, kSohReadLength)
                   : KvGetPwrState(static_cast<uint32_t>(id), result);
    // The buffer may hold no terminator: print at most its size.
    __android_log_print(ANDROID_LOG_ERROR, nullptr, "[%s] testScene: %d, result: %.*s\n",
                        "KvCommGetPowerState", id, CHARGER_RESULT_SIZE, result);
    return code;
}

int KvCommSetPowerState(const char *testScene, const char *value) {
    if (testScene == nullptr) {
        __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s: parameters testScene null\n",
                            "KvCommSetPowerState");
        return 2;
    }
    if (value == nullptr) {
        __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s: parameters value null\n",
                            "KvCommSetPowerState");
        return 2;
    }
    __android_log_print(ANDROID_LOG_INFO, nullptr, "[%s] testScene: %s, value: %s\n",
                        "KvCommSetPowerState", testScene, value);
    int32_t id = KvFindWriteScene(testScene);
    if (id < 0) {
        __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s: testScene error\n",
                            "KvCommSetPowerState");
        return 3;
    }
    return KvWriteDispatch(id, testScene, value);
}

int RtCommGetPowerState(const char *testScene, char *result) {
    return KvCommGetPowerState(testScene, result);
}

int RtGetPowerState(const char *testScene, char *result) {
    return KvCommGetPowerState(testScene, result);
}

int RtCommSetPowerState(const char *testScene, const char *value) {
    return KvCommSetPowerState(testScene, value);
}

int RtSetPowerState(const char *testScene, const char *value) {
    return KvCommSetPowerState(testScene, value);
}

}  // extern "C"
