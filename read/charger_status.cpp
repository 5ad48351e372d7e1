// The charger status reads: which charger or adaptor is connected, what the
// adapter supports, whether turbo charging is on, and the state of the main
// and the auxiliary wireless transmitter in their self-test. Each case is
// named in its messages after the step that performs it.
#include "catalog/nodes.h"
#include "catalog/prefix.h"
#include "charger_bounded.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "core/kv_number.h"
#include "read/read_families.h"
#include "read/result_number.h"

namespace {

using enum KvSceneId;
using kv::kResultPrint;

constexpr const char *kChargerTypePath = kv::NodePath(KvNode::kChargerType);
constexpr const char *kFcpSupportPath = kv::NodePath(KvNode::kFcpSupport);
constexpr const char *kDcAdaptorDetectPath = kv::NodePath(KvNode::kDcAdaptorDetect);
constexpr const char *kScAdaptorDetectPath = kv::NodePath(KvNode::kScAdaptorDetect);
constexpr const char *kUsbOnlinePath = kv::NodePath(KvNode::kUsbOnline);
constexpr const char *kWirelessOnlinePath = kv::NodePath(KvNode::kWirelessOnline);
constexpr const char *kSupportModePath = kv::NodePath(KvNode::kSupportMode);
constexpr const char *kTurboEnablePath = kv::NodePath(KvNode::kChargeTurboEnable);

// Charger types and adaptor classes the cases answer with.
constexpr int32_t kStandardCharger = 3;  // the kernel's standard wall charger
constexpr int32_t kDirectAdaptor = 10;   // a direct-charge adaptor (for adaptor_type: SC)
constexpr int32_t kScAdaptor = 12;       // an SC direct-charge adaptor
constexpr int32_t kTypeUnreadable = 5;   // the charger type node could not be read
constexpr int32_t kTxPassed = 160;       // transmitter status and current in the window
constexpr int32_t kTxFailed = 161;       // transmitter fault, or its current unreadable
constexpr uint32_t kTxLastRunning = 15;  // highest status of a running transmitter
constexpr uint32_t kTxFirstRunning = 2;  // lowest status that has a current to check
constexpr int32_t kTxLeastCurrent = 51;  // mA, lowest passing average current

// The result texts are formatted into the start of the caller's buffer.
constexpr size_t kTypeTextSize = 8;       // mains_online, non_standard_charger
constexpr size_t kScTypeTextSize = 4;     // adaptor_type's SC class
constexpr size_t kAdapterPowerSize = 32;  // adapter_mode
constexpr size_t kTxResultSize = 30;      // wireless tests

bool BeginsWithZero(const char *text) { return kv::BeginsWithNoCase(text, "0"); }

// mains_online and non_standard_charger: the charger type node against the
// standard wall charger.
int KvCheckChargerType(const char *name, bool standardWanted, char *result) {
    KvLocalText local;
    int code = KvReadLocal(kChargerTypePath, &local);
    if (code != kv::kOk) {
        KV_LOGE("charger_type_path read fail\n");
        return code;
    }
    const int32_t type = KvParseLeadingInt(local.text);
    KV_LOGE("%s type is %d\n", name, type);
    const int value = (type == kStandardCharger) == standardWanted ? 1 : 0;
    if (sprintf_s(result, kTypeTextSize, "%d", value) == -1) {
        KV_LOGE("sprintf_s non_standard_charger fail\n");
        return kv::kFormatFailed;
    }
    return kv::kOk;
}

// The charger type node's text alone in the result: an earlier read's longer
// text must not show behind it.
int ReadChargerTypeText(char *result) {
    (void)memset_s(result, KV_NODE_TEXT_SIZE, 0, KV_NODE_TEXT_SIZE);
    return KvPwrRead(kChargerTypePath, result);
}

// adaptor_type: the charger type when FCP is supported; otherwise the SC
// adaptor class when one was detected, else the charger type.
int KvGetAdaptorType(char *result) {
    int code = KvPwrRead(kFcpSupportPath, result);
    if (code == kv::kReadFailed) return code;
    if (code == kv::kOk && !BeginsWithZero(result)) {
        (void)ReadChargerTypeText(result);
        KV_LOGI("%s fcp charge type = %.*s\n", "KvGetPwrState", kResultPrint, result);
        return kv::kOk;
    }
    code = KvPwrRead(kScAdaptorDetectPath, result);
    if (code == kv::kReadFailed) return code;
    if (code == kv::kOk && BeginsWithZero(result)) {
        int len = snprintf_s(result, kScTypeTextSize, kScTypeTextSize - 1, "%d", kDirectAdaptor);
        KV_LOGI("%s sc type = %.*s\n", "KvGetPwrState", kResultPrint, result);
        if (len < 0) KV_LOGE("%s snprintf error\n", "KvGetPwrState");
        return kv::kOk;
    }
    code = ReadChargerTypeText(result);
    KV_LOGI("%s sc charge type = %.*s\n", "KvGetPwrState", kResultPrint, result);
    return code;
}

// A number as the whole answer, in the result buffer of 1024 bytes.
int WriteNumber(const char *name, int32_t value, char *result) {
    if (snprintf_s(result, KV_NODE_TEXT_SIZE, KV_NODE_TEXT_SIZE - 1, "%d", value) < 0) {
        KV_LOGE("%s snprintf error\n", name);
        return kv::kFailed;
    }
    return kv::kOk;
}

// charger_online: 1 when the wired or the wireless charger reports online.
// A phone without the wireless supply counts as wireless offline.
int KvGetChargerOnline(char *result) {
    int32_t usbOnline = 0;
    int32_t wirelessOnline = 0;
    int code = KvPwrReadInt(kUsbOnlinePath, &usbOnline);
    if (code != kv::kOk) {
        KV_LOGE("KvGetChargerOnline ret=%d usbOnline=%d", code, usbOnline);
        return code;
    }
    code = KvPwrReadInt(kWirelessOnlinePath, &wirelessOnline);
    if (code == kv::kOpenFailed) {
        KV_LOGE("%s wireless not exist, ignore it\n", "KvGetChargerOnline");
        wirelessOnline = 0;
    } else if (code != kv::kOk) {
        KV_LOGE("KvGetChargerOnline ret=%d wirelessOnline=%d", code, wirelessOnline);
        return code;
    }
    // The 32-bit sum, wrapping as the registers do.
    const uint32_t sum = static_cast<uint32_t>(usbOnline) + static_cast<uint32_t>(wirelessOnline);
    return WriteNumber("KvGetChargerOnline", sum != 0 ? 1 : 0, result);
}

// The charger type node's number, or kTypeUnreadable. number keeps what it
// held when the read fails.
int32_t ChargerTypeNumber(int32_t *number) {
    return KvPwrReadInt(kChargerTypePath, number) == kv::kOk ? *number : kTypeUnreadable;
}

// charger_type: a detected direct-charge adaptor, then an SC adaptor, then
// the kernel's charger type. One number serves all three reads.
int KvGetChargerType(char *result) {
    int32_t number = 0;
    int32_t type = kDirectAdaptor;
    if (KvPwrReadInt(kDcAdaptorDetectPath, &number) != kv::kOk || number != 0) {
        type = kScAdaptor;
        if (KvPwrReadInt(kScAdaptorDetectPath, &number) != kv::kOk || number != 0) {
            type = ChargerTypeNumber(&number);
        }
    }
    return WriteNumber("KvGetChargerType", type, result);
}

int KvGetRealChargerType(char *result) {
    int32_t number = 0;
    return WriteNumber("KvGetRealChargerType", ChargerTypeNumber(&number), result);
}

// adapter_mode: the power class of the highest supported mode bit.
struct AdapterPower {
    int32_t modeBit;
    int32_t power;
};
constexpr AdapterPower kAdapterPowers[] = {{4, 100}, {2, 66}, {1, 22}};

int KvCheckAdapterMode(char *result) {
    KvLocalText local;
    int code = KvReadLocal(kSupportModePath, &local);
    if (code != kv::kOk) {
        KV_LOGE("%s adapter_support_mode_path read fail\n", "KvCheckAdapterMode");
        return code;
    }
    const int32_t mode = KvParseLeadingInt(local.text);
    int32_t power = 0;
    for (const AdapterPower &p : kAdapterPowers) {
        if ((mode & p.modeBit) != 0) {
            power = p.power;
            break;
        }
    }
    if (snprintf_s(result, kAdapterPowerSize, kAdapterPowerSize - 1, "%d", power) < 0) {
        KV_LOGE("%s: sprintf_s adaptor fail\n", "KvCheckAdapterMode");
        return kv::kFormatFailed;
    }
    KV_LOGE("%s: support_mode=%d, adapter_power=%.*s\n", "KvCheckAdapterMode", mode, kResultPrint,
            result);
    return kv::kOk;
}

// charge_turbo_enable: the node holds a label and a value; only the "dcp"
// label's value is an answer.
constexpr unsigned kTurboWordSize = 8;  // at most 7 characters per word

int get_charger_turbo_enable(char *result) {
    KvLocalText local;
    int code = KvReadLocal(kTurboEnablePath, &local);
    if (code != kv::kOk) {
        KV_LOGE("charger_turbo read fail\n");
        return code;
    }
    char label[kTurboWordSize] = {};
    char value[kTurboWordSize] = {};
    if (sscanf_s(local.text, "%s %s", label, kTurboWordSize, value, kTurboWordSize) < 2) {
        KV_LOGE("%s unable to parse input %s\n", "get_charger_turbo_enable", local.text);
        return kv::kFailed;
    }
    if (!kv::BeginsWithNoCase(label, "dcp")) return kv::kFailed;
    if (snprintf_s(result, KV_NODE_TEXT_SIZE, KV_NODE_TEXT_SIZE - 1, "%s", value) < 0) {
        KV_LOGE("%s snprintf error\n", "get_charger_turbo_enable");
        return kv::kFailed;
    }
    KV_LOGI("%s get_charger_turbo_enable %s %.*s\n", "get_charger_turbo_enable", "dcp",
            kResultPrint, result);
    return kv::kOk;
}

// The wireless transmitter self-test, main and auxiliary: what differs.
struct TxTest {
    const char *name;
    const char *statusPath;
    const char *currentPath;
    int statusPriority;
    const char *statusLine;
    int currentPriority;
    const char *currentLine;
    int32_t mostCurrent;      // mA, highest passing average current
    bool formatFailureFails;  // else the test answers 0 even then
};

constexpr TxTest kMainTx = {
    "KvGetWltxState",
    kv::NodePath(KvNode::kTxStatus),
    kv::NodePath(KvNode::kTxIinAvg),
    ANDROID_LOG_ERROR,
    "%s wireless txTest, txStatus = 0x%x\n",
    ANDROID_LOG_ERROR,
    "%s wireless txIinAvg = %dmA\n",
    999,
    false,
};

constexpr TxTest kAuxTx = {
    "KvGetAuxWltxState",
    kv::NodePath(KvNode::kAuxTxStatus),
    kv::NodePath(KvNode::kAuxTxIinAvg),
    ANDROID_LOG_INFO,
    "%s wireless_aux_tx_test, txStatus = 0x%x\n",
    ANDROID_LOG_INFO,
    "%s wireless aux txIinAvg = %dmA\n",
    1199,
    true,
};

// Status 0 or 1 is the answer itself; 2 to 15 pass when the average input
// current lies in the window; anything above 15 (negatives too) is a fault.
int32_t TxVerdict(const TxTest &tx, char *result) {
    if (KvPwrRead(tx.statusPath, result) != kv::kOk) return 0;
    const int32_t status = kv::ResultNumber(result);
    const uint32_t unsignedStatus = static_cast<uint32_t>(status);
    __android_log_print(tx.statusPriority, nullptr, tx.statusLine, tx.name, unsignedStatus);
    if (unsignedStatus > kTxLastRunning) return kTxFailed;
    if (unsignedStatus < kTxFirstRunning) return status;
    // After an open failure the buffer still holds the status text.
    if (KvPwrRead(tx.currentPath, result) == kv::kReadFailed) return kTxFailed;
    const int32_t average = kv::ResultNumber(result);
    __android_log_print(tx.currentPriority, nullptr, tx.currentLine, tx.name, average);
    return average >= kTxLeastCurrent && average <= tx.mostCurrent ? kTxPassed : status;
}

int KvGetTxState(const TxTest &tx, char *result) {
    const int32_t verdict = TxVerdict(tx, result);
    if (snprintf_s(result, kTxResultSize, kTxResultSize - 1, "%d", verdict) < 0) {
        KV_LOGE("%s snprintf error\n", tx.name);
        return tx.formatFailureFails ? kv::kFailed : kv::kOk;
    }
    return kv::kOk;
}

// The cases, by scene id.
constexpr kv::ReadCase kKvChargerStatusCases[] = {
    {kMainsOnline,
     [](KvSceneId, char *result) {
         return KvCheckChargerType("KvCheckMainsOnline", true, result);
     }},
    {kNonStandardCharger,
     [](KvSceneId, char *result) {
         return KvCheckChargerType("kv_pwr_get_non_standard_charger", false, result);
     }},
    {kAdaptorType, [](KvSceneId, char *result) { return KvGetAdaptorType(result); }},
    {kWirelessTxTest, [](KvSceneId, char *result) { return KvGetTxState(kMainTx, result); }},
    {kWirelessAuxTxTest, [](KvSceneId, char *result) { return KvGetTxState(kAuxTx, result); }},
    {kChargerOnline, [](KvSceneId, char *result) { return KvGetChargerOnline(result); }},
    {kChargerType, [](KvSceneId, char *result) { return KvGetChargerType(result); }},
    {kRealChargerType, [](KvSceneId, char *result) { return KvGetRealChargerType(result); }},
    {kAdapterMode, [](KvSceneId, char *result) { return KvCheckAdapterMode(result); }},
    {kChargeTurboEnable, [](KvSceneId, char *result) { return get_charger_turbo_enable(result); }},
};
static_assert(kv::CasesCoverRoute(KvReadRoute::kChargerStatus, kKvChargerStatusCases),
              "each charger status scene has exactly one case");

}  // namespace

int kv::ReadChargerStatus(KvSceneId id, char *result) {
    const ReadCase *c = FindReadCase(kKvChargerStatusCases, id);
    return c != nullptr ? c->read(id, result) : kFailed;
}
