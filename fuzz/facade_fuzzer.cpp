// The node-information facade: the ten Zu functions and their unprefixed
// forwarders, on a private copy of the simulated phone. The data is
//   <function> <flags> <name index> <user> '\0' [<name> '\0'] <value> '\0' <service reply>
// <function> picks one of the twenty; flags bits 0-2 pass a null user, name
// or result/value; bit 3: the state-of-health service runs; bits 4-5: the
// name is the node-name table's (0), the scene table's (1) at <name index>,
// or the text that follows (2, 3); bit 6: the service answers with
// <service reply>.
// Oracles as for the power-state fuzzer: documented codes, the read result
// within a heap buffer of CHARGER_RESULT_BUFFER_SIZE bytes, "null" for a
// failed read, nothing in the buffer for a refused one, no file outside the
// copy changed.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "catalog/facade_names.h"
#include "catalog/scenes.h"
#include "charger_interface.h"
#include "fuzz/support/fuzz_root.h"

using fuzz_root::Input;
using fuzz_root::Require;

namespace {

using Get = int (*)(const char *, const char *, char *);
using Set = int (*)(const char *, const char *, const char *);

constexpr Get kGets[] = {
    ZuGetSmartChargeInfo,
    GetSmartChargeInfo,
    ZuGetBattNodeInfo,
    GetBattNodeInfo,
    ZuGetChargeNodeInfo,
    GetChargeNodeInfo,
    ZuGetChargeMode,
    GetChargeMode,
    ZuGetFactoryTest,
    GetFactoryTest,
    ZuGetChargeControlNodeInfo,
    GetChargeControlNodeInfo,
};
constexpr Set kSets[] = {
    ZuSetSmartChargeInfo,
    SetSmartChargeInfo,
    ZuSetChargeMode,
    SetChargeMode,
    ZuSetChargeLimitCurrent,
    SetChargeLimitCurrent,
    ZuSetChargeControlNodeInfo,
    SetChargeControlNodeInfo,
};
constexpr size_t kFirstValueAfterGroup = 6;  // ZuSetChargeControlNodeInfo and its forwarder
constexpr size_t kGetCount = sizeof(kGets) / sizeof(kGets[0]);
constexpr size_t kSetCount = sizeof(kSets) / sizeof(kSets[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    const size_t function = in.Byte() % (kGetCount + kSetCount);
    const uint8_t flags = in.Byte();
    const uint8_t index = in.Byte();
    const std::string user = in.Text(64);
    std::string name;
    switch ((flags >> 4) & 3) {
        case 0:
            name = kZuNodeNameTable[index % ZU_NODE_NAME_COUNT].name;
            break;
        case 1:
            name = kv::kScenes[index % KV_SCENE_COUNT].name;
            break;
        default:
            name = in.Text(64);
            break;
    }
    const std::string value = in.Text();
    const std::string reply = in.Rest();
    const char *userArg = (flags & 0x01) != 0 ? nullptr : user.c_str();
    const char *nameArg = (flags & 0x02) != 0 ? nullptr : name.c_str();
    const bool nullThird = (flags & 0x04) != 0;
    fuzz_root::Call call((flags & 0x08) != 0,
                         (flags & 0x40) != 0 ? std::optional<std::string>(reply) : std::nullopt,
                         false);
    if (function < kGetCount) {
        fuzz_root::ResultBuffer result;
        const int code = kGets[function](userArg, nameArg, nullThird ? nullptr : result.get());
        result.RequireReadResult(code);
        if (userArg == nullptr || nameArg == nullptr || nullThird) Require(code == 2);
    } else {
        const size_t set = function - kGetCount;
        const int code = kSets[set](userArg, nameArg, nullThird ? nullptr : value.c_str());
        Require(fuzz_root::IsDocumentedCode(code));
        if (userArg == nullptr || nameArg == nullptr) {
            Require(code == 2);
        } else if (nullThird) {
            // The charge-control writes leave a null value to the write entry
            // point, after the group check.
            Require(code == 2 || (set >= kFirstValueAfterGroup && code == 3));
        }
    }
    return 0;
}
