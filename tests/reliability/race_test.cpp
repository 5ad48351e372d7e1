// Two callers of one process at the same moment, many rounds, each round
// started together: the repair writes that rewrite record 12 of the
// OEM-information partition must keep both fields, and "hiz" against
// "chrg_enable" or against another "hiz" must leave the hiz state, the last
// "all" record and enable_hiz as one of the serial orders of the two calls
// leaves them, and so must "hiz" against "q4_discharge". A pause planned at
// the opens that matter widens the window that a missing lock leaves. Run
// under ThreadSanitizer by the tsan preset.
#include <android/log.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "charger_interface.h"
#include "core/oem_records.h"
#include "support/device_root_fixture.h"
#include "support/open_hook.h"
#include "support/sleep_stub.h"
#include "write/kv_write.h"

namespace {

constexpr char kEnableCharger[] = "/sys/class/kv_power/interface/enable_charger";
constexpr char kWatchdog[] = "/sys/class/kv_power/charger/charge_data/shutdown_watchdog";
constexpr char kEnableHiz[] = "/sys/class/kv_power/charger/charge_data/enable_hiz";
constexpr char kBatteryRecordPath[] = "/oeminfo/12";

struct Write {
    const char *scene;
    const char *value;
};

class RaceTest : public charger_test::DeviceRootTest {
  protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        // Thousands of calls: their lines are not kept.
        __android_log_set_logger([](const __android_log_message *) {});
        charger_test::ClearOpenPlans();
        hizFlag.store(0);
    }
    void TearDown() override {
        charger_test::ClearOpenPlans();
        hizFlag.store(0);
        DeviceRootTest::TearDown();
    }

    // Runs the two writes on two threads released together.
    static void RunTogether(const Write &a, const Write &b) {
        std::latch start(2);
        auto call = [&start](const Write &w) {
            start.arrive_and_wait();
            KvCommSetPowerState(w.scene, w.value);
        };
        std::thread first(call, a);
        std::thread second(call, b);
        first.join();
        second.join();
        // The recorded sleeps of "hiz" would pile up over the rounds.
        charger_test::ResetSleepCalls();
    }
};

// fg_aux2_repair moves the calibration state 1 to 2, board_changed stores
// its number: each rewrites the whole record, so an unlocked pair loses one.
TEST_F(RaceTest, RepairWritesOfTheBatteryRecordKeepBothFields) {
    constexpr int kRounds = 2000;
    unsigned char runtime[kv::kBoardRuntimeRecordSize] = {1};
    WriteOemRecord(kv::kBoardRuntimeRecordId, runtime, sizeof(runtime));
    charger_test::PlanOpen(kBatteryRecordPath, O_RDONLY, 200, 0);

    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        kv::BatteryRecord record = {};
        kv::SetFieldInt(&record, kv::kFgAux2RepairState, 1);
        kv::SetFieldInt(&record, kv::kBoardChangedState, 0);
        WriteOemRecord(kv::kBatteryRecordId, record.bytes, sizeof(record.bytes));

        RunTogether({"fg_aux2_repair", "1"}, {"board_changed", "1"});

        const std::optional<std::string> stored = ReadOemRecord(kv::kBatteryRecordId);
        ASSERT_TRUE(stored.has_value() && stored->size() == kv::kBatteryRecordSize);
        const auto *bytes = reinterpret_cast<const unsigned char *>(stored->data());
        if (kv::FieldInt(bytes, kv::kFgAux2RepairState) != 2 ||
            kv::FieldInt(bytes, kv::kBoardChangedState) != 1)
            ++lost;
    }
    EXPECT_EQ(lost, 0) << lost << " of " << kRounds << " rounds lost a field";
}

// What the hiz pair leaves: hizFlag, enable_charger (only "all" records are
// written here, so it holds the last one) and enable_hiz.
using HizState = std::tuple<int, std::string, std::string>;

// Two writes that run together.
struct Pair {
    Write a;
    Write b;
};

class HizRaceTest : public RaceTest {
  protected:
    void Reset() {
        hizFlag.store(0);
        WriteNode(kEnableCharger, "");
        WriteNode(kWatchdog, "");
        WriteNode(kEnableHiz, "");
    }
    HizState State() const {
        return {hizFlag.load(), ReadNode(kEnableCharger).value_or("?"),
                ReadNode(kEnableHiz).value_or("?")};
    }
    HizState Serial(const Write &a, const Write &b) {
        Reset();
        KvCommSetPowerState(a.scene, a.value);
        KvCommSetPowerState(b.scene, b.value);
        charger_test::ResetSleepCalls();
        return State();
    }
    void ExpectSerialOrders(const Pair *pairs, size_t count);
};

// Every pair run kRounds times, with the pauses planned at the opens of
// enable_charger and enable_hiz; each round must end as one of the two serial
// orders of the pair ends.
void HizRaceTest::ExpectSerialOrders(const Pair *pairs, size_t count) {
    constexpr int kRounds = 1000;
    for (size_t i = 0; i < count; ++i) {
        const Pair &p = pairs[i];
        SCOPED_TRACE(std::string(p.a.scene) + " " + p.a.value + " against " + p.b.scene + " " +
                     p.b.value);
        charger_test::ClearOpenPlans();
        const std::set<HizState> serial = {Serial(p.a, p.b), Serial(p.b, p.a)};
        charger_test::PlanOpen(kEnableCharger, -1, 200, 0);
        charger_test::PlanOpen(kEnableHiz, -1, 200, 0);
        int strays = 0;
        std::string first;
        for (int round = 0; round < kRounds; ++round) {
            Reset();
            RunTogether(p.a, p.b);
            const HizState state = State();
            if (serial.count(state) != 0) continue;
            if (strays++ == 0) {
                first = "hizFlag " + std::to_string(std::get<0>(state)) + ", enable_charger \"" +
                        std::get<1>(state) + "\", enable_hiz \"" + std::get<2>(state) + "\"";
            }
        }
        EXPECT_EQ(strays, 0) << strays << " of " << kRounds
                             << " rounds ended in no serial order, first: " << first;
    }
}

TEST_F(HizRaceTest, HizAgainstChargeEnableOrHizEndsInASerialOrder) {
    const Pair pairs[] = {
        {{"hiz", "1"}, {"chrg_enable", "1"}},
        {{"hiz", "1"}, {"hiz", "0"}},
    };
    ExpectSerialOrders(pairs, std::size(pairs));
}

// "q4_discharge" writes enable_hiz and the "all" record as "hiz" does, in
// the other order: with a buck word (enable_hiz 1, all 0) and with any other
// text (enable_hiz 0, all 1), each against the "hiz" that undoes it (a
// "hiz" that agrees leaves the same nodes in every order).
TEST_F(HizRaceTest, HizAgainstQ4DischargeEndsInASerialOrder) {
    const Pair pairs[] = {
        {{"hiz", "1"}, {"q4_discharge", "off"}},
        {{"hiz", "0"}, {"q4_discharge", "mainbuck"}},
        {{"hiz", "0"}, {"q4_discharge", "auxbuck"}},
    };
    ExpectSerialOrders(pairs, std::size(pairs));
}

}  // namespace

int OnOpen(const char *path, int flags, mode_t mode) {
    return charger_test::RawOpen(path, flags, mode);
}
