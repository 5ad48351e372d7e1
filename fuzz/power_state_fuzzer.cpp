// The power-state entry points, KvCommGetPowerState and KvCommSetPowerState
// with their Rt forwarders, on a private copy of the simulated phone. The
// data is
//   <flags> <scene index> [<scene text> '\0'] <value> '\0' <service reply>
// flags bit 0: a write; bits 1-2: the entry point (Kv, RtComm, Rt); bit 3:
// the state-of-health service runs; bit 4: the scene is the text that
// follows, not the scene table's name at <scene index>; bit 5: the service
// answers with <service reply> (else with an empty reply); bit 6: its
// transactions fail.
// Oracles: a documented code; a read leaves its result in a heap buffer of
// CHARGER_RESULT_BUFFER_SIZE bytes with the last byte zero, "null" for a
// failed read and nothing for a refused one; no file outside the copy is
// changed (see fuzz/support/fuzz_root.h).
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "catalog/scenes.h"
#include "charger_interface.h"
#include "fuzz/support/fuzz_root.h"

using fuzz_root::Input;
using fuzz_root::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    const uint8_t flags = in.Byte();
    const uint8_t index = in.Byte();
    const std::string scene =
        (flags & 0x10) != 0 ? in.Text(64) : kv::kScenes[index % KV_SCENE_COUNT].name;
    const std::string value = in.Text();
    const std::string reply = in.Rest();
    fuzz_root::Call call((flags & 0x08) != 0,
                         (flags & 0x20) != 0 ? std::optional<std::string>(reply) : std::nullopt,
                         (flags & 0x40) != 0);
    const int entry = (flags >> 1) & 3;
    if ((flags & 0x01) != 0) {
        int (*const set[])(const char *, const char *) = {KvCommSetPowerState, RtCommSetPowerState,
                                                          RtSetPowerState, RtSetPowerState};
        const int code = set[entry](scene.c_str(), value.c_str());
        Require(fuzz_root::IsDocumentedCode(code) && code != 2);  // no argument is missing
    } else {
        int (*const get[])(const char *, char *) = {KvCommGetPowerState, RtCommGetPowerState,
                                                    RtGetPowerState, RtGetPowerState};
        fuzz_root::ResultBuffer result;
        const int code = get[entry](scene.c_str(), result.get());
        result.RequireReadResult(code);
        Require(code != 2);
    }
    return 0;
}
