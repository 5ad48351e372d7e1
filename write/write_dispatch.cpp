// The write dispatch: a text handler gets the value text as it stands; every
// other write scene converts it through the value-name table or as decimal
// digits and goes on to KvSetPwrState.
#include "catalog/prefix.h"
#include "core/charge_modes.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "core/kv_number.h"
#include "write/kv_write.h"

#include <string_view>

namespace {

struct KvValueName {
    int32_t value;
    char name[32];
};

// Words accepted in place of digits, matched by prefix ignoring case: the
// charge-mode ids 0-8, the buck selections 9-11 and the input-current ends.
constexpr KvValueName kKvValueNames[] = {
    {0, "iin_max"}, {100, "iin_min"}, {8, "hvc"},       {0, "lvc"},      {1, "sc"},
    {2, "mainsc"},  {3, "auxsc"},     {4, "dcp_sc"},    {5, "hsc"},      {6, "mainhsc"},
    {7, "auxhsc"},  {9, "allbuck"},   {10, "mainbuck"}, {11, "auxbuck"},
};
static_assert(sizeof(kKvValueNames) / sizeof(kKvValueNames[0]) == 14, "14 value names");

// The words of the charge modes 0 to 8 are the charge-mode table's names.
constexpr bool ModeWordsAreTheModeNames() {
    for (int mode = 0; mode < kv::kNamedChargeModeCount; ++mode) {
        int words = 0;
        for (const KvValueName &entry : kKvValueNames) {
            if (std::string_view(entry.name) == kv::kChargeModeNames[mode]) {
                if (entry.value != mode) return false;
                ++words;
            }
        }
        if (words != 1) return false;
    }
    return true;
}
static_assert(ModeWordsAreTheModeNames(), "value words 0 to 8 name the charge modes");

// A value word, or a non-empty text of digits 0-9 within the int range.
// Anything else is refused, so that no number the caller did not give is
// ever written.
bool KvConvertWriteValue(const char *value, int32_t *out) {
    for (const KvValueName &entry : kKvValueNames) {
        if (kv::BeginsWithNoCase(value, entry.name)) {
            *out = entry.value;
            return true;
        }
    }
    if (KvParseDigits(value, out)) return true;
    KV_LOGE("%s: testScene error\n", "KvCommSetPowerState");
    return false;
}

}  // namespace

extern "C" {

int KvWriteDispatch(int32_t sceneId, const char *testScene, const char *value) {
    const KvWriteScene *scene = KvFindWriteRoute(sceneId);
    if (scene != nullptr && scene->onText != nullptr)
        return scene->onText(*scene, testScene, value);
    int32_t converted = 0;
    if (!KvConvertWriteValue(value, &converted)) return kv::kBadValue;
    return KvSetPwrState(sceneId, converted);
}

}  // extern "C"
