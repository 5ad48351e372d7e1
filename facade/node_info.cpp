// Node-information facade: each function checks its caller, its buffer or
// value and its node name, makes sure the name belongs to its subject's group
// and hands the name on, unchanged, to the read or write entry point.
#include <string.h>

#include "catalog/prefix.h"
#include "charger_interface.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "facade/facade_internal.h"

// Walks the whole name table and stops at the first entry of this group that matches. The match is
// a prefix test that ignores case, so a name that passes need not equal a table entry. Callers
// pass a non-null name; ZuAdmit checks that first.
extern "C" bool ZuNodeInGroup(ZuNodeGroup group, const char *name) {
    // This group skips the table, so any non-null name is admitted and the entry point behind the
    // facade has to judge it.
    if (group == kZuGroupAny) return true;
    for (const ZuNodeName &entry : kZuNodeNameTable) {
        if (entry.group == group && kv::BeginsWithNoCase(name, entry.name)) return true;
    }
    return false;
}

// The first failing check decides the result: user, then argument, then name, then group. A call
// with both a null name and a null val is therefore logged as a missing val. The null checks give
// kNoArgument, a name outside the group kBadScene.
extern "C" int ZuAdmit(const ZuFacadeCall *call, const char *user, const char *name,
                       const void *argument) {
    // Only null is refused; an empty user passes, and the text goes nowhere but into the request
    // line.
    if (user == nullptr) {
        KV_LOGE("%s: parameters user null\n", call->function);
        return kv::kNoArgument;
    }
    // With kZuArgNone a null argument passes here and travels on to the entry point.
    if (call->argument != kZuArgNone && argument == nullptr) {
        KV_LOGE("%s: parameters %s null\n", call->function,
                call->argument == kZuArgOutinfo ? "outinfo" : "val");
        return kv::kNoArgument;
    }
    if (name == nullptr) {
        KV_LOGE("%s: parameters %s null\n", call->function, call->label);
        return kv::kNoArgument;
    }
    // Stands after the null checks because %s needs real strings, and before the group check so
    // that a refused name still leaves its request line.
    KV_LOGI("[%s] user: %s %s: %s\n", call->function, user, call->label, name);
    if (!ZuNodeInGroup(call->group, name)) {
        KV_LOGE("%s: %s error\n", call->function, call->label);
        return kv::kBadScene;
    }
    return kv::kOk;
}

namespace {

// A refusal returns before the entry point is called, so outinfo stays as the caller left it;
// facade_fuzzer checks this for codes 2 and 3.
int ZuRead(const ZuFacadeCall &call, const char *user, const char *name, char *outinfo) {
    int rc = ZuAdmit(&call, user, name, outinfo);
    return rc != kv::kOk ? rc : KvCommGetPowerState(name, outinfo);
}

int ZuWrite(const ZuFacadeCall &call, const char *user, const char *name, const char *val) {
    int rc = ZuAdmit(&call, user, name, val);
    return rc != kv::kOk ? rc : KvCommSetPowerState(name, val);
}

}  // namespace

extern "C" {

extern "C" int ZuGetSmartChargeInfo(const char *user, const char *type, char *outinfo) {
    // __func__ is taken here, not in ZuRead, so the log names the public function. The temporary
    // lives until the call returns, which is long enough for the pointer ZuAdmit gets.
    return ZuRead({__func__, "type", kZuGroupSmartCharge, kZuArgOutinfo}, user, type, outinfo);
}

extern "C" int ZuSetSmartChargeInfo(const char *user, const char *type, const char *val) {
    return ZuWrite({__func__, "type", kZuGroupSmartCharge, kZuArgVal}, user, type, val);
}

extern "C" int ZuGetBattNodeInfo(const char *user, const char *nodeName, char *outinfo) {
    return ZuRead({__func__, "nodeName", kZuGroupBattery, kZuArgOutinfo}, user, nodeName, outinfo);
}

extern "C" int ZuGetChargeNodeInfo(const char *user, const char *nodeName, char *outinfo) {
    return ZuRead({__func__, "nodeName", kZuGroupCharger, kZuArgOutinfo}, user, nodeName, outinfo);
}

extern "C" int ZuGetChargeMode(const char *user, const char *mode, char *outinfo) {
    return ZuRead({__func__, "mode", kZuGroupChargeMode, kZuArgOutinfo}, user, mode, outinfo);
}

extern "C" int ZuSetChargeMode(const char *user, const char *mode, const char *val) {
    return ZuWrite({__func__, "mode", kZuGroupChargeMode, kZuArgVal}, user, mode, val);
}

extern "C" int ZuSetChargeLimitCurrent(const char *user, const char *currentType, const char *val) {
    return ZuWrite({__func__, "currentType", kZuGroupCurrentLimit, kZuArgVal}, user, currentType,
                   val);
}

extern "C" int ZuGetFactoryTest(const char *user, const char *mode, char *outinfo) {
    return ZuRead({__func__, "mode", kZuGroupAny, kZuArgOutinfo}, user, mode, outinfo);
}

// A missing value is reported by the write entry point, after the request line.
extern "C" int ZuSetChargeControlNodeInfo(const char *user, const char *nodeName, const char *val) {
    // With a null val, a name outside the group gives kBadScene, while one inside reaches
    // KvCommSetPowerState with the null. ZuSetChargeMode would return kNoArgument before looking
    // at the name.
    return ZuWrite({__func__, "nodeName", kZuGroupChargeControl, kZuArgNone}, user, nodeName, val);
}

extern "C" int ZuGetChargeControlNodeInfo(const char *user, const char *nodeName, char *outinfo) {
    return ZuRead({__func__, "nodeName", kZuGroupChargeControl, kZuArgOutinfo}, user, nodeName,
                  outinfo);
}

extern "C" int GetSmartChargeInfo(const char *user, const char *type, char *outinfo) {
    // Log lines of a call made through this forwarder carry the Zu name, since __func__ is
    // expanded there.
    return ZuGetSmartChargeInfo(user, type, outinfo);
}

extern "C" int SetSmartChargeInfo(const char *user, const char *type, const char *val) {
    return ZuSetSmartChargeInfo(user, type, val);
}

extern "C" int GetBattNodeInfo(const char *user, const char *nodeName, char *outinfo) {
    return ZuGetBattNodeInfo(user, nodeName, outinfo);
}

extern "C" int GetChargeNodeInfo(const char *user, const char *nodeName, char *outinfo) {
    return ZuGetChargeNodeInfo(user, nodeName, outinfo);
}

extern "C" int GetChargeMode(const char *user, const char *mode, char *outinfo) {
    return ZuGetChargeMode(user, mode, outinfo);
}

extern "C" int SetChargeMode(const char *user, const char *mode, const char *val) {
    return ZuSetChargeMode(user, mode, val);
}

extern "C" int SetChargeLimitCurrent(const char *user, const char *currentType, const char *val) {
    return ZuSetChargeLimitCurrent(user, currentType, val);
}

extern "C" int GetFactoryTest(const char *user, const char *mode, char *outinfo) {
    return ZuGetFactoryTest(user, mode, outinfo);
}

extern "C" int SetChargeControlNodeInfo(const char *user, const char *nodeName, const char *val) {
    // A null val takes the same late path here, which is why facade_fuzzer allows code 3 for both
    // functions.
    return ZuSetChargeControlNodeInfo(user, nodeName, val);
}

extern "C" int GetChargeControlNodeInfo(const char *user, const char *nodeName, char *outinfo) {
    return ZuGetChargeControlNodeInfo(user, nodeName, outinfo);
}

}  // extern "C"
