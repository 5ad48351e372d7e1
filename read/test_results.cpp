// The running-test results: the charge-mode test times with the charge-mode
// table, the charge-test results with their classification by RtErrCodeInfo,
// the fuel-gauge termination state and the buck test results. Each reads one
// result file of "label value" lines into a local buffer and picks lines out
// of it; nothing is allocated.
#include <string.h>
#include <unistd.h>

#include <mutex>

#include "catalog/nodes.h"
#include "catalog/prefix.h"
#include "charger_bounded.h"
#include "charger_interface.h"
#include "core/charge_modes.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "core/kv_number.h"
#include "read/read_families.h"

namespace {

using enum KvSceneId;
using kv::kResultPrint;

constexpr const char *kRtTestTimePath = kv::NodePath(KvNode::kRtTestTime);
constexpr const char *kRtTestResultPath = kv::NodePath(KvNode::kRtTestResult);
constexpr const char *kFgTermPath = kv::NodePath(KvNode::kFgTerm);
constexpr const char *kBuckTestResultPath = kv::NodePath(KvNode::kBuckTestResult);
// Reading it makes the kernel dump the ADSP log; its text is not used.
constexpr const char *kAdspDumpPath = kv::NodePath(KvNode::kAdspDumpLog);

// Words of the test-time, test-result and fg_term lines: at most 7 characters.
constexpr uint32_t kWordSize = 8;
// Words of the buck result lines and the buck labels: at most 15 characters.
constexpr uint32_t kBuckWordSize = 16;
constexpr uint32_t kResultSize = KV_NODE_TEXT_SIZE;
constexpr uint32_t kResultCount = KV_NODE_TEXT_SIZE - 1;
constexpr uint32_t kParaSize = 30;
constexpr char kFgLabel[] = "fg";
// The error code reported for a failure code that no RtErrCodeInfo record covers.
constexpr int32_t kOtherErrCode = 701009056;
// The pause after asking for the ADSP log dump, so that the kernel can write it.
constexpr unsigned kDumpPauseSeconds = 1;

// ---------------------------------------------------------------- lines and words

// The lines of a text, split in place on "\n"; empty lines are skipped.
class KvLines {
  public:
    explicit KvLines(char *text) : text_(text) {}
    char *Next() {
        char *line = strtok_r(text_, "\n", &save_);
        text_ = nullptr;
        return line;
    }

  private:
    char *text_;
    char *save_ = nullptr;
};

// The two words of a line, each in a zero-filled field of Size bytes.
template <uint32_t Size>
struct KvWords {
    char first[Size];
    char second[Size];
};

// False when fewer than two words are converted; a word longer than Size - 1
// characters fails its conversion.
template <uint32_t Size>
bool TakeWords(const char *line, KvWords<Size> *words) {
    *words = {};
    return sscanf_s(line, "%s %s", words->first, Size, words->second, Size) >= 2;
}

// The text before the first underscore of the scene name at position
// sceneId of the scene table.
template <uint32_t Size>
bool TakeLabel(const char *sceneName, char (&label)[Size]) {
    memset(label, 0, Size);
    return sscanf_s(sceneName, "%[^_]", label, Size) >= 1;
}

// Copies a word into the caller's result buffer; a failure is logged under
// the name of the step.
bool CopyWord(char *result, const char *word, const char *function) {
    if (snprintf_s(result, kResultSize, kResultCount, "%s", word) >= 0) return true;
    KV_LOGE("%s snprintf error\n", function);
    return false;
}

// How a result read picks its line out of a file.
struct KvLinePick {
    const char *function;     // the step named in the parse message
    const char *parseFailed;  // the message for a line without two words that fit
    bool skipNegative;        // a line with a negative value is no answer
    bool skipUnderscored;     // a line with an underscore is passed over unparsed
};

enum class KvPicked : uint8_t { kFound, kNone, kBadLine };

constexpr KvLinePick kChargeTestPick = {"KvGetRtTestResult", "%s unable to parse input %s\n", true,
                                        false};
constexpr KvLinePick kFgTermPick = {"KvGetFgTermStatus", "%s unable to parse input %s\n", true,
                                    true};
constexpr KvLinePick kBuckTestPick = {"KvGetBuckTestResult", "%s unable to parse input %s", false,
                                      false};

// The words of the first line, in file order, whose first word begins with
// label (any case). A line without two words that fit stops the search with
// its message.
template <uint32_t Size>
KvPicked PickLine(char *text, const char *label, const KvLinePick &pick, KvWords<Size> *words) {
    KvLines lines(text);
    while (const char *line = lines.Next()) {
        if (pick.skipUnderscored && strchr(line, '_') != nullptr) continue;
        if (!TakeWords(line, words)) {
            KV_LOGE(pick.parseFailed, pick.function, line);
            return KvPicked::kBadLine;
        }
        if (pick.skipNegative && KvParseLeadingInt(words->second) < 0) continue;
        if (kv::BeginsWithNoCase(words->first, label)) return KvPicked::kFound;
    }
    return KvPicked::kNone;
}

// ---------------------------------------------------------------- charge-mode table

// The fields of a charge-mode record that charge_mode_types rewrites; record k
// is named kv::kChargeModeNames[k].
struct KvChargeMode {
    int32_t modeId;        // the record's charge-mode number; not read
    int32_t present;       // 1 when the last charge_mode_types read had a time for it
    char para[kParaSize];  // "first,second;" of the mode's last line with a time
};

// Process-wide and never reset. gChargeModeLock guards present and para: a
// charge_mode_types read updates them and assembles its answer from them
// under the lock, so concurrent reads cannot mix each other's lines.
KvChargeMode gChargeModes[kv::kChargeModeCount] = {
    {0, 0, ""}, {1, 0, ""}, {2, 0, ""}, {3, 0, ""}, {4, 0, ""}, {5, 0, ""},
    {6, 0, ""}, {7, 0, ""}, {8, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""},
};
std::mutex gChargeModeLock;

// The first unnamed record: the one that takes the lines of unnamed modes.
constexpr int kUnnamedMode = kv::kNamedChargeModeCount;
static_assert(kv::kChargeModeNames[kUnnamedMode][0] == '\0', "record 9 has no name");

// The first record whose name begins the word, ignoring case. The unnamed
// record 9 takes every word no named record takes, so records 10 and 11 are
// never chosen.
KvChargeMode &ChargeModeOf(const char *word) {
    for (int k = 0; k < kv::kChargeModeCount; ++k) {
        if (kv::BeginsWithNoCase(word, kv::kChargeModeNames[k])) return gChargeModes[k];
    }
    return gChargeModes[kUnnamedMode];  // not reached: its empty name begins every word
}

// Marks the modes with a test time of 1 or more and records their items.
// Called with gChargeModeLock held.
int RecordModeTimes(char *text) {
    for (KvChargeMode &mode : gChargeModes) mode.present = 0;
    KvLines lines(text);
    while (const char *line = lines.Next()) {
        KvWords<kWordSize> words;
        if (!TakeWords(line, &words)) {
            KV_LOGE("%s unable to parse input %s\n", "KvGetRtChargeMode", line);
            return kv::kFailed;
        }
        if (KvParseLeadingInt(words.second) < 1) continue;
        KvChargeMode &mode = ChargeModeOf(words.first);
        if (snprintf_s(mode.para, kParaSize, kParaSize - 1, "%s,%s;", words.first, words.second) <
            0) {
            KV_LOGE("%s snprintf error\n", "KvGetRtChargeMode");
            return kv::kFailed;
        }
        mode.present = 1;
    }
    return kv::kOk;
}

// Appends the items of the present modes, in record order, to the result.
// Called with gChargeModeLock held.
int AppendModeItems(char *result, bool *appended) {
    for (const KvChargeMode &mode : gChargeModes) {
        if (mode.present == 0) continue;
        if (strncat_s(result, kResultSize, mode.para, strnlen(mode.para, kParaSize)) !=
            CHARGER_EOK) {
            KV_LOGE("%s strncat_s error\n", "KvGetRtChargeMode");
            return kv::kFailed;
        }
        *appended = true;
        KV_LOGI("%s para %.*s\n", "KvGetRtChargeMode", kResultPrint, result);
    }
    return kv::kOk;
}

// charge_mode_types: the items of the modes with a test time, in record order,
// joined by semicolons and appended to what the result buffer holds.
int KvGetRtChargeMode(char *result) {
    KvLocalText local;
    int code = KvReadLocal(kRtTestTimePath, &local);
    if (code != kv::kOk) return code;
    KV_LOGI("%s rt_test_time %s\n", "KvGetRtChargeMode", local.text);
    bool appended = false;
    {
        std::lock_guard<std::mutex> lock(gChargeModeLock);
        code = RecordModeTimes(local.text);
        if (code == kv::kOk) code = AppendModeItems(result, &appended);
    }
    if (code != kv::kOk) return code;
    // Only the last item's semicolon goes; a caller's own text is kept whole
    // when no item was appended.
    if (char *last = appended ? strrchr(result, ';') : nullptr) {
        KV_LOGI("%s p is %s\n", "KvGetRtChargeMode", last);
        *last = '\0';
    }
    KV_LOGI("%s charge_mode_types %.*s\n", "KvGetRtChargeMode", kResultPrint, result);
    return kv::kOk;
}

// ---------------------------------------------------------------- charge tests

// Replaces the result with the classification of a non-zero failure code by
// the first RtErrCodeInfo record that holds it strictly between its bounds.
// The table is read afresh at every call: components may change it.
void KvGetChargeErrorCode(int32_t failure, char *result) {
    for (const RtErrCodeRecord &info : RtErrCodeInfo) {
        if (!(info.infoLow < failure && failure < info.infoHigh)) continue;
        if (snprintf_s(result, kResultSize, kResultCount, "type=%.*s,errcode=%d,info=%d",
                       RT_ERR_CODE_TYPE_SIZE, info.type, info.errcode, failure) < 0) {
            KV_LOGE("%s snprintf error\n", "KvGetChargeErrorCode");
        } else {
            KV_LOGI("%s : %.*s\n", "KvGetChargeErrorCode", kResultPrint, result);
        }
        return;
    }
    if (snprintf_s(result, kResultSize, kResultCount, "type=other,errcode=%d,info=%d",
                   kOtherErrCode, failure) < 0) {
        KV_LOGE("%s snprintf other error\n", "KvGetChargeErrorCode");
    } else {
        KV_LOGE("%s fail:%.*s\n", "KvGetChargeErrorCode", kResultPrint, result);
    }
}

// Scenes 34 to 42: the code of the first line whose label begins with the
// scene's label; a failure code is answered with its classification.
int KvGetRtTestResult(KvSceneId id, char *result) {
    const int32_t sceneId = KvIdNumber(id);
    KV_LOGI("%s testScene is %d\n", "KvGetRtTestResult", sceneId);
    KvLocalText local;
    int code = KvReadLocal(kRtTestResultPath, &local);
    if (code != kv::kOk) return code;
    KV_LOGI("%s rt_test_result %s\n", "KvGetRtTestResult", local.text);
    const char *sceneName = kKvSceneTable[sceneId].name;
    char label[kWordSize];
    if (!TakeLabel(sceneName, label)) {
        KV_LOGE("%s unable to parse input %s\n", "KvGetRtTestResult", sceneName);
        return kv::kFailed;
    }
    KV_LOGI("%s label is %s\n", "KvGetRtTestResult", label);
    KvWords<kWordSize> words;
    if (PickLine(local.text, label, kChargeTestPick, &words) != KvPicked::kFound) {
        return kv::kFailed;
    }
    if (!CopyWord(result, words.second, "KvGetRtTestResult")) return kv::kFailed;
    KV_LOGI("%s rt_test_result %s %.*s\n", "KvGetRtTestResult", label, kResultPrint, result);
    const int32_t failure = KvParseLeadingInt(words.second);
    if (failure == 0) return kv::kOk;
    KV_LOGI("%s charge mode fail sleep 1s dump adsp log\n", "KvGetRtTestResult");
    (void)KvPwrRead(kAdspDumpPath, result);
    sleep(kDumpPauseSeconds);
    KvGetChargeErrorCode(failure, result);
    return kv::kOk;
}

// ---------------------------------------------------------------- fuel gauge

// fg_term: the value of the first "fg" line that is not negative, or 1. Lines
// with an underscore belong to other labels and are not parsed.
int KvGetFgTermStatus(char *result) {
    KvLocalText local;
    int code = KvReadLocal(kFgTermPath, &local);
    if (code != kv::kOk) return code;
    KvWords<kWordSize> words;
    switch (PickLine(local.text, kFgLabel, kFgTermPick, &words)) {
        case KvPicked::kBadLine:
            return kv::kFailed;
        case KvPicked::kFound:
            if (!CopyWord(result, words.second, "KvGetFgTermStatus")) return kv::kFailed;
            KV_LOGI("%s rt_test_result %s %.*s\n", "KvGetFgTermStatus", kFgLabel, kResultPrint,
                    result);
            return kv::kOk;
        case KvPicked::kNone:
            break;
    }
    if (snprintf_s(result, kResultSize, kResultCount, "%d", 1) < 0) {
        KV_LOGE("%s snprintf error\n", "KvGetFgTermStatus");
        return kv::kFailed;
    }
    return kv::kOk;
}

}  // namespace

// ---------------------------------------------------------------- buck tests

// The result of the first buck line whose label begins with the label of the
// scene at position sceneId; negative results are answers too.
extern "C" int KvGetBuckTestResult(int32_t sceneId, char *result) {
    if (result == nullptr) return kv::kNoArgument;
    if (sceneId < 0 || sceneId >= KV_SCENE_COUNT) return kv::kBadScene;
    KvLocalText local;
    if (KvReadLocal(kBuckTestResultPath, &local) != kv::kOk) {
        KV_LOGE("%s read buck_test_result_path fail", "KvGetBuckTestResult");
        return kv::kFailed;
    }
    KV_LOGI("%s buck_test_result_path : %s\n", "KvGetBuckTestResult", local.text);
    const char *sceneName = kKvSceneTable[sceneId].name;
    char label[kBuckWordSize];
    if (!TakeLabel(sceneName, label)) {
        KV_LOGE("%s sscanf_s fail", "KvGetBuckTestResult");
        return kv::kFailed;
    }
    local.text[KV_NODE_TEXT_SIZE - 1] = '\0';  // the first 1023 bytes
    KvWords<kBuckWordSize> words;
    if (PickLine(local.text, label, kBuckTestPick, &words) != KvPicked::kFound) {
        return kv::kFailed;
    }
    if (!CopyWord(result, words.second, "KvGetBuckTestResult")) return kv::kFailed;
    KV_LOGI("%s:%.*s\n", sceneName, kResultPrint, result);
    return kv::kOk;
}

namespace {

// ---------------------------------------------------------------- the route

int ReadChargeTest(KvSceneId id, char *result) { return KvGetRtTestResult(id, result); }

int ReadBuckTest(KvSceneId id, char *result) { return KvGetBuckTestResult(KvIdNumber(id), result); }

// The cases, by scene id.
constexpr kv::ReadCase kKvTestResultCases[] = {
    {kChargeModeTypes, [](KvSceneId, char *result) { return KvGetRtChargeMode(result); }},
    {kHvcResult, ReadChargeTest},
    {kLvcResult, ReadChargeTest},
    {kScResult, ReadChargeTest},
    {kHscResult, ReadChargeTest},
    {kMainscResult, ReadChargeTest},
    {kMainhscResult, ReadChargeTest},
    {kAuxscResult, ReadChargeTest},
    {kAuxhscResult, ReadChargeTest},
    {kBuckscResult, ReadChargeTest},
    {kFgTerm, [](KvSceneId, char *result) { return KvGetFgTermStatus(result); }},
    {kAllbuckResult, ReadBuckTest},
    {kMainbuckResult, ReadBuckTest},
    {kAuxbuckResult, ReadBuckTest},
};
static_assert(kv::CasesCoverRoute(KvReadRoute::kTestResult, kKvTestResultCases),
              "each test-result scene has exactly one case");

// The labels come from the scene name at the position of the id, which for
// these scenes is the scene's own name.
constexpr bool EveryCaseReadsAtItsPosition() {
    for (const kv::ReadCase &c : kKvTestResultCases) {
        if (kKvSceneTable[KvIdNumber(c.id)].id != KvIdNumber(c.id)) return false;
    }
    return true;
}
static_assert(EveryCaseReadsAtItsPosition(), "each test-result scene is read at its position");

}  // namespace

int kv::ReadTestResult(KvSceneId id, char *result) {
    const ReadCase *c = FindReadCase(kKvTestResultCases, id);
    return c != nullptr ? c->read(id, result) : kFailed;
}
