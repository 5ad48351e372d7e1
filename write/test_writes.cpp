// Writes that carry parameters or do more than one write: the SOC control,
// ship mode with its marker file, the standby and ACR running tests, and the
// two repair states kept in the battery record of the OEM-information
// partition.
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <mutex>

#include "catalog/nodes.h"
#include "charger_bounded.h"
#include "charger_interface.h"
#include "core/device_root.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_node.h"
#include "core/kv_number.h"
#include "core/oem_records.h"
#include "write/kv_write.h"

namespace {

constexpr const char *kSocStrategyPath = kv::NodePath(KvNode::kSocStrategy);
constexpr const char *kSocControlPath = kv::NodePath(KvNode::kSocControl);
constexpr const char *kShipmodeMarkerPath = kv::NodePath(KvNode::kShipmodeShutdown);

// The value written when a ship-mode or standby-test value is malformed; the
// kernel refuses it.
constexpr int32_t kRefusedValue = -1;

// An ACR test that has not finished after this many reads, one second apart,
// is left running.
constexpr int kAcrPolls = 8;

// A value of two numbers joined by '#', how long it and its fields may be,
// and the converter's messages (its name first).
struct KvPairValue {
    const char *name;
    size_t valueSize;  // the copy of the value: shorter texts only
    size_t fieldSize;  // one field's slot: shorter fields only
    const char *valueTooLong;
    const char *fieldTooLong;
    const char *fields;  // with the two numbers
};
constexpr KvPairValue kShipmodeValue = {
    "KvConverseShipmodeValue",
    10,
    5,
    "[%s] FW set Shipmode wrong param\n",
    "[%s] Shipmode wrong param\n",
    "[%s] Shipmode set_moudle:%d delay_time:%d\n",
};
constexpr KvPairValue kStandbyValue = {
    "KvConverseStandbyTestValue",
    16,
    8,
    "[%s]set standby_test wrong param\n",
    "[%s] standby_test wrong param\n",
    "[%s] standby_test enable_test:%d test_time:%d\n",
};
// The buffers of the split hold the longer of the two.
constexpr size_t kMaxValueSize = 16;
constexpr size_t kMaxFieldSize = 8;
static_assert(kShipmodeValue.valueSize <= kMaxValueSize &&
              kStandbyValue.valueSize <= kMaxValueSize);
static_assert(kShipmodeValue.fieldSize <= kMaxFieldSize &&
              kStandbyValue.fieldSize <= kMaxFieldSize);

// Splits a copy of value at '#' as strtok does (empty fields are skipped)
// and reads the first two fields as atoi does, 0 for a missing field. Later
// fields must keep the length limit and are otherwise ignored. The tokenizer
// state lives in this frame, so concurrent calls do not disturb each other.
// False for a value or a field that is too long, after its message.
bool KvConversePair(const KvPairValue &kind, const char *value, int32_t *first, int32_t *second) {
    char copy[kMaxValueSize] = {};
    if (strncpy_s(copy, kind.valueSize, value, strlen(value)) != CHARGER_EOK) {
        KV_LOGI(kind.valueTooLong, kind.name);
        return false;
    }
    int32_t fields[2] = {0, 0};
    int index = 0;
    char *rest = nullptr;
    for (char *field = strtok_r(copy, "#", &rest); field != nullptr;
         field = strtok_r(nullptr, "#", &rest)) {
        char slot[kMaxFieldSize] = {};
        if (strncpy_s(slot, kind.fieldSize, field, strlen(field)) != CHARGER_EOK) {
            KV_LOGI(kind.fieldTooLong, kind.name);
            return false;
        }
        if (index < 2) fields[index++] = KvParseLeadingInt(slot);
    }
    *first = fields[0];
    *second = fields[1];
    KV_LOGI(kind.fields, kind.name, *first, *second);
    return true;
}

// Creates the marker that tells the reliability logs a shutdown into ship
// mode was asked for. An existing marker is kept as it is (no truncation,
// nothing written); a symbolic link in its place is not followed.
void KvCreateShipmodeMarker() {
    int fd = KvCreateNode(kShipmodeMarkerPath, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        KV_LOGE("%s: creat Shipmode_shutdown file fail\n", "KvCommSetPowerState");
        return;
    }
    close(fd);
}

// Sets one field and writes the whole record back: 0, or -1 after name's
// message.
int KvStoreBatteryField(kv::BatteryRecord *record, kv::OemField field, int32_t value,
                        const char *name) {
    kv::SetFieldInt(record, field, value);
    if (kv::WriteBatteryRecord(*record) == 0) return kv::kOk;
    KV_LOGE("%s write oeminfo fail\n", name);
    return kv::kOemFailed;
}

// The SOC control's strategy, start and stop levels: three decimal ints, each
// after optional blanks and ending at a blank or at the end of the text (a
// number beyond the int range or with letters glued to it is no number);
// text after the third number's blank is ignored.
constexpr int kSocNumbers = 3;
bool KvParseSocNumbers(const char *value, int32_t (&numbers)[kSocNumbers]) {
    const char *p = value;
    for (int32_t &number : numbers) {
        while (KvIsBlank(*p)) ++p;
        if (!KvParseDecimalInt(p, &number, &p)) return false;
        if (*p != '\0' && !KvIsBlank(*p)) return false;
    }
    return true;
}

}  // namespace

extern "C" int32_t KvConverseShipmodeValue(const char *value) {
    int32_t module = 0;  // only logged
    int32_t delay = 0;
    if (!KvConversePair(kShipmodeValue, value, &module, &delay)) return kRefusedValue;
    return delay;
}

extern "C" int32_t KvConverseStandbyTestValue(const char *value) {
    int32_t enable = 0;
    int32_t time = 0;
    if (!KvConversePair(kStandbyValue, value, &enable, &time)) return kRefusedValue;
    if (enable == 1 && time > 0) return time;
    if (enable == 0 && time == 0) return 0;
    KV_LOGI("[%s] APK set standby_test wrong param\n", kStandbyValue.name);
    return kRefusedValue;
}

int KvPwrSocControl(const KvWriteScene & /*scene*/, const char *testScene, const char *value) {
    if (IsSohServiceStart() == 1) {
        if (SohWrite(testScene, value) == kv::kOk) return kv::kOk;
        KV_LOGE("write %s to %s fail\n", value, testScene);
        return kv::kFailed;
    }
    int32_t numbers[kSocNumbers] = {};
    if (!KvParseSocNumbers(value, numbers)) {
        KV_LOGE("%s invalid input value %s\n", "KvPwrSocControl", value);
        return kv::kFailed;
    }
    const int32_t strategy = numbers[0];
    const int32_t start = numbers[1];
    const int32_t stop = numbers[2];
    char record[KV_NODE_RECORD_SIZE] = {};
    if (snprintf_s(record, sizeof(record), sizeof(record) - 1, "hidl %d", strategy) < 0) {
        KV_LOGE("%s snprintf error\n", "KvPwrSocControl");
        return kv::kFailed;
    }
    const int strategyCode = KvPwrWriteStr(kSocStrategyPath, record, KV_NODE_READ_WRITE);
    // The control record goes out whatever became of the strategy.
    const int enable = stop < 100 ? 1 : 0;
    memset(record, 0, sizeof(record));
    if (snprintf_s(record, sizeof(record), sizeof(record) - 1, "hidl %d %d %d", enable, start,
                   stop) < 0) {
        KV_LOGE("%s snprintf error\n", "KvPwrSocControl");
        return kv::kFailed;
    }
    const int controlCode = KvPwrWriteStr(kSocControlPath, record, KV_NODE_READ_WRITE);
    if (strategyCode != kv::kOk || controlCode != kv::kOk) {
        KV_LOGE("write %s to %s fail\n", value, testScene);
        return kv::kFailed;
    }
    return kv::kOk;
}

int KvSetShipmode(const KvWriteScene &scene, const char * /*testScene*/, const char *value) {
    if (KvPwrWrite(scene.node, KvConverseShipmodeValue(value)) != kv::kOk) return kv::kFailed;
    KvCreateShipmodeMarker();
    return kv::kOk;
}

int KvSetStandbyTest(const KvWriteScene &scene, const char * /*testScene*/, const char *value) {
    return KvPwrWrite(scene.node, KvConverseStandbyTestValue(value));
}

// Starts the ACR test, then reads its node once a second until the kernel
// reports a result.
int KvSetAcrRtDetect(const KvWriteScene &scene, int32_t value) {
    if (KvPwrWrite(scene.node, value) != kv::kOk) {
        KV_LOGE("%s acr runningtest detect fail\n", "KvSetPwrState");
        return kv::kFailed;
    }
    for (int poll = 0; poll < kAcrPolls; ++poll) {
        int32_t result = 0;
        if (KvPwrReadInt(scene.node, &result) != kv::kOk) {
            KV_LOGE("%s acr runningtest detect read result fail\n", "KvSetPwrState");
            return kv::kFailed;
        }
        if (result != 0) {
            KV_LOGI("%s acr runningtest detect finish, acr_result: %d\n", "KvSetPwrState", result);
            return kv::kOk;
        }
        sleep(1);
    }
    return kv::kOk;
}

// A calibration state of 1 (repair pending) becomes 2; any other is kept.
int KvPwrSetFgAux2Repair(const KvWriteScene & /*scene*/, const char * /*testScene*/,
                         const char * /*value*/) {
    std::lock_guard<std::mutex> hold(kv::BatteryRecordLock());
    kv::BatteryRecord record;
    if (!kv::KvLoadBatteryRecord(&record, "KvPwrSetFgAux2Repair")) return kv::kOemFailed;
    const int32_t state = kv::FieldInt(record, kv::kFgAux2RepairState);
    KV_LOGI("%s set repair, fg aux2 cali state %d\n", "KvPwrSetFgAux2Repair", state);
    if (state != 1) return kv::kOk;
    return KvStoreBatteryField(&record, kv::kFgAux2RepairState, 2, "KvPwrSetFgAux2Repair");
}

// Stores the caller's board-changed state once the board has run. The state
// survives restarts, so only a number is taken: a mistyped value must not
// store a state nobody gave.
int KvPwrSetBoardChangedState(const KvWriteScene & /*scene*/, const char * /*testScene*/,
                              const char *value) {
    int32_t state = 0;
    if (!KvParseDecimalInt(value, &state)) {
        KV_LOGE("%s invalid input value %s\n", "KvPwrSetBoardChangedState", value);
        return kv::kBadValue;
    }
    kv::BoardRuntimeRecord runtime;
    if (kv::ReadBoardRuntimeRecord(&runtime) != 0) {
        KV_LOGE("%s:rmt_oeminfo_read fail\n", "KvPwrSetBoardChangedState");
        return kv::kOemFailed;
    }
    const int32_t boardRuntime = kv::FieldInt(runtime, kv::kBoardRuntime);
    if (boardRuntime == 0) {
        KV_LOGI("boardRuntime = %d", boardRuntime);
        return kv::kOk;
    }
    std::lock_guard<std::mutex> hold(kv::BatteryRecordLock());
    kv::BatteryRecord record;
    if (!kv::KvLoadBatteryRecord(&record, "KvPwrSetBoardChangedState")) return kv::kOemFailed;
    const int32_t stored = kv::FieldInt(record, kv::kBoardChangedState);
    KV_LOGI("%s set repair, main board changed state %d\n", "KvPwrSetBoardChangedState", stored);
    if (stored == state) return kv::kOk;
    KV_LOGI("%s set repair, boardChangedState %d\n", "KvPwrSetBoardChangedState", state);
    return KvStoreBatteryField(&record, kv::kBoardChangedState, state, "KvPwrSetBoardChangedState");
}
