// The writes that go to the state-of-health service: the four pass-through
// scenes, and the two tuning values that fall back to their node while the
// service does not run.
#include <binder/Binder.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <gtest/gtest.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include <optional>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "sim/world/soh_service.h"
#include "support/device_root_fixture.h"
#include "support/log_lines.h"

namespace {

using charger_test::text::E;
using charger_test::text::Logged;
using charger_test::text::SohE;
using sim_world::SohService;

constexpr char kVterm[] = "/sys/class/kv_power/interface/vterm_dec";
constexpr char kIchgRatio[] = "/sys/class/kv_power/interface/ichg_ratio";
constexpr char kUntouched[] = "";  // nodes do not truncate: a write would show

// The part of a received call that the test compares: strings become std::string and equality is
// defaulted, so whole vectors fit in one EXPECT_EQ.
struct Transaction {
    uint32_t code;
    std::vector<std::string> strings;
    bool operator==(const Transaction &o) const = default;
};

// What the service received, flags and encoding aside.
std::vector<Transaction> Transactions(const SohService &service) {
    std::vector<Transaction> out;
    for (const SohService::Call &call : service.calls) {
        Transaction t{call.code, {}};
        for (const android::String8 &s : call.strings) t.strings.push_back(s.c_str());
        out.push_back(t);
    }
    return out;
}

enum Service {
    kUnset,     // property never set
    kNotStart,  // property holds something other than exactly "start"
    kNotFound,  // "start", but nothing registered
    kRunning,   // "start" and the service answers
    kFailing,   // "start", the service fails the transaction
};

class WriteSohTest : public charger_test::DeviceRootTest {
  protected:
    // Start may have registered a service under this name; left in place, it could answer the
    // writes of a later test.
    void TearDown() override {
        android::hostRemoveService(android::String16("soh.service"));
        DeviceRootTest::TearDown();
    }

    android::sp<SohService> Start(Service s) {
        ClearProperties();
        android::hostRemoveService(android::String16("soh.service"));
        if (s == kUnset) return nullptr;
        SetProperty("vendor.soh_service", s == kNotStart ? "start " : "start");
        if (s == kNotStart || s == kNotFound) return nullptr;
        android::sp<SohService> service = SohService::Scripted();
        if (s == kFailing) service->status = android::UNKNOWN_ERROR;
        EXPECT_EQ(sim_world::RegisterSohService(service), android::OK);
        return service;
    }
};

// A row with a node and kUntouched says that the node must stay unwritten; a row without a node
// has nothing to check there.
struct SohCase {
    const char *scene;
    std::string value;
    Service service;
    int code;
    bool reachesService;
    const char *node;                   // the fallback node, or null
    std::optional<std::string> bytes;   // the node afterwards
    std::vector<std::string> messages;  // after the entry point's line
};

TEST_F(WriteSohTest, ScenesReachTheServiceOrTheirNode) {
    const std::string s26(26, 'v');
    const std::string s27(27, 'v');
    const std::string notFound = SohE("client can't find soh service\n");
    const std::string ratioFail = E(std::string("write 80 to ") + kIchgRatio + " fail\n");
    const SohCase cases[] = {
        {"smart_charge_enable", "1", kRunning, 0, true, nullptr, std::nullopt, {}},
        {"smart_charge_support", "0", kRunning, 0, true, nullptr, std::nullopt, {}},
        {"close_scheme", "1", kRunning, 0, true, nullptr, std::nullopt, {}},
        {"batt_status", "2,full", kRunning, 0, true, nullptr, std::nullopt, {}},
        {"smart_charge_enable", "1", kUnset, 1, false, nullptr, std::nullopt, {}},
        {"close_scheme", "1", kNotStart, 1, false, nullptr, std::nullopt, {}},
        {"batt_status", "2", kNotFound, 1, false, nullptr, std::nullopt, {notFound}},
        {"smart_charge_support", "1", kFailing, 1, true, nullptr, std::nullopt, {}},
        {"vterm_dec", "30", kRunning, 0, true, kVterm, kUntouched, {}},
        {"ichg_ratio", "80", kRunning, 0, true, kIchgRatio, kUntouched, {}},
        {"ichg_ratio", "80", kFailing, 1, true, kIchgRatio, kUntouched, {ratioFail}},
        {"ichg_ratio", "80", kNotFound, 1, false, kIchgRatio, kUntouched, {notFound, ratioFail}},
        {"vterm_dec", "30", kUnset, 0, false, kVterm, "hidl 30", {}},
        {"ichg_ratio", "80", kNotStart, 0, false, kIchgRatio, "hidl 80", {}},
        {"vterm_dec", s26, kUnset, 0, false, kVterm, "hidl " + s26, {}},
        {"vterm_dec",
         s27,
         kUnset,
         1,
         false,
         kVterm,
         kUntouched,
         {E("KvPwrWriteCompatible snprintf error\n")}},
    };
    for (const SohCase &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " \"" + c.value + "\" service state " +
                     std::to_string(c.service));
        android::sp<SohService> service = Start(c.service);
        if (c.node != nullptr) WriteNode(c.node, kUntouched);
        Logs().Clear();
        EXPECT_EQ(KvCommSetPowerState(c.scene, c.value.c_str()), c.code);
        std::vector<std::string> lines = Logged(Logs());
        ASSERT_FALSE(lines.empty());
        lines.erase(lines.begin());
        EXPECT_EQ(lines, c.messages);
        if (service != nullptr) {
            const std::vector<Transaction> expected = {{2, {c.scene, c.value}}};
            EXPECT_EQ(Transactions(*service),
                      c.reachesService ? expected : std::vector<Transaction>{});
        }
        if (c.node != nullptr) {
            EXPECT_EQ(ReadNode(c.node), c.bytes);
        }
    }
}

}  // namespace
