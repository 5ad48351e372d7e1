// The factory-test and identity entries on a private copy of the simulated
// phone: ZuSetFactoryTest and SetFactoryTest with their values, KvPowerTest,
// KvGetBatteryInfo with any buffer size, KvGetBuckTestResult with any scene
// id, and KvDisableHighVoltChargeTest. The data is
//   <entry> <flags> <index> <number, 4 bytes> <user> '\0' [<test type> '\0'] <value> '\0'
// flags bits 0-1: the test type is a factory-test name (0), the scene table's
// name (1) at <index>, or the text that follows (2, 3); bit 2: a null user;
// bit 3: the state-of-health service runs.
// Oracles: documented codes only, results within their buffers (each a heap
// block of the size the call states), buffers a refused call leaves alone,
// no file outside the copy changed.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "catalog/facade_names.h"
#include "catalog/scenes.h"
#include "charger_interface.h"
#include "fuzz/support/fuzz_root.h"

using fuzz_root::Input;
using fuzz_root::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    const uint8_t entry = in.Byte();
    const uint8_t flags = in.Byte();
    const uint8_t index = in.Byte();
    uint32_t number = 0;
    for (int i = 0; i < 4; ++i) number = number << 8 | in.Byte();
    const std::string user = in.Text(64);
    std::string type;
    switch (flags & 3) {
        case 0:
            type = kKvFactoryTestSceneTable[index % KV_FACTORY_SCENE_COUNT].name;
            break;
        case 1:
            type = kv::kScenes[index % KV_SCENE_COUNT].name;
            break;
        default:
            type = in.Text(64);
            break;
    }
    const std::string value = in.Text();
    const char *userArg = (flags & 0x04) != 0 ? nullptr : user.c_str();
    fuzz_root::Call call((flags & 0x08) != 0, std::nullopt, false);
    switch (entry % 6) {
        case 0:
        case 1: {
            auto set = entry % 6 == 0 ? ZuSetFactoryTest : SetFactoryTest;
            const int code = set(userArg, type.c_str(), value.c_str());
            Require(fuzz_root::IsDocumentedCode(code));
            if (userArg == nullptr) Require(code == 2);
            break;
        }
        case 2: {
            // The result is neither read nor written: a block of one byte.
            char *result = static_cast<char *>(calloc(1, 1));
            const int code = KvPowerTest(type.c_str(), result, value.c_str(), "", "");
            Require((code == 0 || code == 3) && result[0] == 0);
            free(result);
            break;
        }
        case 3: {
            // Any size up to 2047, and a block of exactly that size.
            const int32_t bufSize = static_cast<int32_t>(number % 2048);
            char *buf = static_cast<char *>(calloc(bufSize > 0 ? bufSize : 1, 1));
            const int code = KvGetBatteryInfo(static_cast<int32_t>(index % 3), buf, bufSize);
            Require(code == 0 || code == 2 || code == 3);
            if (code == 3) {
                for (int32_t i = 0; i < bufSize; ++i) Require(buf[i] == 0);
            }
            if (code == 2) Require(memcmp(buf, "null", 5) == 0);
            free(buf);
            break;
        }
        case 4: {
            fuzz_root::ResultBuffer result;
            const int32_t sceneId = static_cast<int32_t>(number % 160) - 20;
            const int code = KvGetBuckTestResult(sceneId, result.get());
            Require(code >= 0 && code <= 3);
            Require(result.get()[CHARGER_RESULT_SIZE] == '\0');
            if (code != 0) Require(result.Untouched());
            break;
        }
        default: {
            const int code = KvDisableHighVoltChargeTest(static_cast<int>(number));
            Require(code == 0 || code == 1 || code == 3);
            break;
        }
    }
    return 0;
}
