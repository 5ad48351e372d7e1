// Integer-valued writes of one node: the value alone or as a record, and the
// two ldo nodes.
#include "catalog/nodes.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "write/kv_write.h"

namespace {

constexpr const char *kLdoChargerPath = kv::NodePath(KvNode::kLdoEnableCharger);
constexpr const char *kLdoHizPath = kv::NodePath(KvNode::kLdoEnableHiz);

// The second %s of the failure messages.
const char *OpenOrClose(int32_t value) { return value != 0 ? "open" : "close"; }

// Every failure message takes the handler's name, then open/close; a
// message that uses fewer ignores the rest.
void KvLogWriteFailure(const char *message, int32_t value) {
    if (message != nullptr) KV_LOGE(message, "KvSetPwrState", OpenOrClose(value));
}

}  // namespace

int KvWriteNodeValue(const KvWriteScene &scene, int32_t value) {
    int code = scene.first == nullptr
                   ? KvPwrWrite(scene.node, value)
                   : KvPwrWriteBuffer(scene.node, scene.first, scene.second, value, scene.mode);
    if (code == kv::kOk) return kv::kOk;
    KvLogWriteFailure(scene.failure, value);
    return kv::kFailed;
}

// The charger path follows v, the hiz path its opposite.
int KvSetLdo(const KvWriteScene & /*scene*/, int32_t value) {
    if (KvPwrWriteBuffer(kLdoChargerPath, "hidl", "all", value, KV_NODE_READ_WRITE) != kv::kOk) {
        KvLogWriteFailure("%s %s ldo enable charge path fail\n", value);
        return kv::kFailed;
    }
    if (KvPwrWriteBuffer(kLdoHizPath, "hidl", "all", value == 0 ? 1 : 0, KV_NODE_READ_WRITE) !=
        kv::kOk) {
        KvLogWriteFailure("%s %s ldo enable hiz path fail\n", value);
        return kv::kFailed;
    }
    return kv::kOk;
}
