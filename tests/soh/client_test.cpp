// The state-of-health client against a real local binder registered as
// "soh.service": what each transaction carries, what each answer makes of the
// result, and that no strong reference outlives a call.
#include <binder/Binder.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <gtest/gtest.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "sim/world/soh_service.h"
#include "soh/soh.h"
#include "support/device_root_fixture.h"
#include "support/log_lines.h"

namespace {

using android::OK;
using android::status_t;
using charger_test::text::E;
using charger_test::text::Logged;
using charger_test::text::SohE;
using charger_test::text::SohI;
using sim_world::SohService;

constexpr char kProperty[] = "vendor.soh_service";
constexpr char kVterm[] = "/sys/class/kv_power/interface/vterm_dec";
constexpr char kIchg[] = "/sys/class/kv_power/interface/ichg_ratio";
// None of the expected results contains this character, so a byte the client did not write can be
// told from one it did.
constexpr char kFill = '#';

const android::String16 kServiceName("soh.service");

// The request a client must send: these strings in order and nothing else.
std::vector<uint8_t> Request(const std::vector<std::string> &strings) {
    android::Parcel p;
    for (const std::string &s : strings) p.writeString8(android::String8(s.data(), s.size()));
    return sim_world::ParcelBytes(p);
}

class SohClientTest : public charger_test::DeviceRootTest {
  protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        // TearDown takes the count through the same expression, so a reference held by the call
        // itself cancels out and only one kept by the client makes a difference.
        managerRefs_ = android::defaultServiceManager()->getStrongCount();
    }

    void TearDown() override {
        // Some tests end with the service still registered, and a failed ASSERT can leave a loop
        // early, so the removal and its leak check are repeated here.
        Unregister();
        EXPECT_EQ(android::defaultServiceManager()->getStrongCount(), managerRefs_)
            << "a reference to the service manager was kept";
        DeviceRootTest::TearDown();
    }

    SohService &Register() {
        Unregister();
        destroyed_ = 0;
        service_ = SohService::Scripted(&destroyed_);
        EXPECT_EQ(android::defaultServiceManager()->addService(kServiceName, service_), OK);
        return *service_;
    }

    // Removes the service; once the test's own reference goes, it must die.
    void Unregister() {
        // Makes a second call harmless, as when a loop has already removed its service and
        // TearDown calls this again.
        if (service_ == nullptr) return;
        EXPECT_EQ(android::hostRemoveService(kServiceName), OK);
        // The manager's reference went with the removal above, so this should drop the last one
        // and run the destructor. If the client had kept a strong pointer, destroyed_ would still
        // be 0 in the next check.
        service_.clear();
        EXPECT_TRUE(destroyed_) << "a strong reference to the service was kept";
    }

    // nullptr leaves the property unset.
    void Property(const char *value) {
        // Clearing first keeps the previous case's value from showing through when value is
        // nullptr. Unset and empty are separate states, and the tests cover both.
        ClearProperties();
        if (value != nullptr) SetProperty(kProperty, value);
    }

    void Fill() { memset(buf_, kFill, sizeof(buf_)); }
    // The buffer holds exactly text at its start and the fill after it.
    void ExpectBuffer(const std::string &text) {
        EXPECT_EQ(std::string(buf_, sizeof(buf_)),
                  text + std::string(sizeof(buf_) - text.size(), kFill));
    }

    char buf_[CHARGER_RESULT_SIZE];

  private:
    android::sp<SohService> service_;
    int destroyed_ = 0;  // destructions of the registered service
    int32_t managerRefs_ = 0;
};

// The near misses each rule out a looser comparison: "star" and "started" a prefix match in either
// direction, "start " trimming, and "START" ignoring case.
TEST_F(SohClientTest, RunningOnlyForExactlyStart) {
    const struct {
        const char *value;  // nullptr: unset
        int running;
    } cases[] = {
        {"start", 1}, {"start ", 0}, {"started", 0}, {"START", 0},
        {"star", 0},  {"", 0},       {nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        Property(c.value);
        EXPECT_EQ(IsSohServiceStart(), c.running);
    }
    EXPECT_EQ(Logged(Logs()), std::vector<std::string>{});
}

const std::string kFits(CHARGER_RESULT_SIZE - 2, 'a');     // len - 1 for len 1023
const std::string kTooLong(CHARGER_RESULT_SIZE - 1, 'a');  // one more

// Log lines are compared whole, so the wording of these helpers, "transcat" included, has to equal
// the client's text character for character.
std::string TooLong(const std::string &scene) {
    return SohE("transcat read " + scene + " command return too long response\n");
}
std::string Failed(const std::string &scene) {
    return SohE("transcat read " + scene + " command to service error\n");
}
std::string Empty(const std::string &scene) {
    return SohE("transcat read " + scene + " command return empty response\n");
}
const std::string kNotFound = SohE("client can't find soh service\n");

TEST_F(SohClientTest, ReadAnswersFromTheServiceOrTheDefaults) {
    const std::string dflt = SohI("smart_charging use default value 0\n");
    const std::string sc = "smart_charging";
    const struct {
        const char *name;
        const char *property;
        bool registered;
        status_t status;
        std::optional<std::string> reply;
        std::string scene;
        uint32_t len;
        int code;
        std::string result;
        std::vector<std::string> logs;
        bool asked;
    } cases[] = {
        {"reply", "start", true, OK, "1", sc, 1023, 0, "1", {}, true},
        {"reply of len - 1 bytes", "start", true, OK, kFits, sc, 1023, 0, kFits, {}, true},
        {"reply one byte longer",
         "start",
         true,
         OK,
         kTooLong,
         sc,
         1023,
         0,
         "0",
         {TooLong(sc), dflt},
         true},
        {"len 2 takes one byte", "start", true, OK, "7", sc, 2, 0, "7", {}, true},
        {"len 2 refuses two", "start", true, OK, "77", sc, 2, 0, "0", {TooLong(sc), dflt}, true},
        {"failed transaction",
         "start",
         true,
         android::FAILED_TRANSACTION,
         "1",
         sc,
         1023,
         0,
         "0",
         {Failed(sc), dflt},
         true},
        {"empty reply", "start", true, OK, "", sc, 1023, 0, "0", {Empty(sc), dflt}, true},
        {"reply parcel left empty",
         "start",
         true,
         OK,
         std::nullopt,
         sc,
         1023,
         0,
         "0",
         {Empty(sc), dflt},
         true},
        {"service not registered",
         "start",
         false,
         OK,
         "1",
         sc,
         1023,
         0,
         "0",
         {kNotFound, dflt},
         false},
        {"property unset",
         nullptr,
         true,
         OK,
         "1",
         "smart_charge_enable",
         1023,
         0,
         "1",
         {SohI("smart_charge_enable use default value 1\n")},
         false},
        {"property in capitals", "START", true, OK, "1", sc, 1023, 0, "0", {dflt}, false},
        {"empty default",
         "start",
         true,
         android::DEAD_OBJECT,
         "9",
         "kvouc_config",
         1023,
         0,
         "",
         {Failed("kvouc_config")},
         true},
        {"no default for capitals",
         "start",
         true,
         OK,
         "",
         "SMART_CHARGING",
         1023,
         3,
         "",
         {Empty("SMART_CHARGING")},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Property(c.property);
        SohService *service = nullptr;
        if (c.registered) {
            service = &Register();
            service->status = c.status;
            service->reply = c.reply;
        }
        Fill();
        Logs().Clear();
        EXPECT_EQ(SohRead(c.scene.c_str(), buf_, c.len), c.code);
        ExpectBuffer(c.result);
        EXPECT_EQ(Logged(Logs()), c.logs);
        if (service != nullptr) {
            ASSERT_EQ(service->calls.size(), c.asked ? 1u : 0u);
            if (c.asked) {
                EXPECT_EQ(service->calls[0].code, 1u);
                EXPECT_EQ(service->calls[0].flags, 0u);
                EXPECT_EQ(service->calls[0].request, Request({c.scene}));
            }
        }
        Unregister();
    }
}

TEST_F(SohClientTest, ReadRefusesMissingArgumentsAndShortLengths) {
    Property("start");
    SohService &service = Register();
    service.reply = "1";
    const struct {
        const char *scene;
        bool buffer;
        uint32_t len;
    } cases[] = {
        {nullptr, true, 1023},
        {"smart_charging", false, 1023},
        {"smart_charging", true, 1},
        {"smart_charging", true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.len);
        Fill();
        EXPECT_EQ(SohRead(c.scene, c.buffer ? buf_ : nullptr, c.len), 3);
        ExpectBuffer("");
    }
    EXPECT_TRUE(service.calls.empty());
    EXPECT_EQ(Logged(Logs()), std::vector<std::string>{});
}

TEST_F(SohClientTest, WriteSendsSceneThenValue) {
    const struct {
        const char *name;
        const char *property;
        bool registered;
        status_t status;
        int code;
        std::vector<std::string> logs;
        bool asked;
    } cases[] = {
        {"written", "start", true, OK, 0, {}, true},
        {"failed transaction", "start", true, android::DEAD_OBJECT, 1, {}, true},
        {"service not registered", "start", false, OK, 1, {kNotFound}, false},
        {"property unset", nullptr, true, OK, 1, {}, false},
        {"property started", "started", true, OK, 1, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Property(c.property);
        SohService *service = nullptr;
        if (c.registered) {
            service = &Register();
            service->status = c.status;
        }
        Logs().Clear();
        EXPECT_EQ(SohWrite("batt_status", "Good 1"), c.code);
        EXPECT_EQ(Logged(Logs()), c.logs);
        if (service != nullptr) {
            ASSERT_EQ(service->calls.size(), c.asked ? 1u : 0u);
            if (c.asked) {
                EXPECT_EQ(service->calls[0].code, 2u);
                EXPECT_EQ(service->calls[0].flags, 0u);
                EXPECT_EQ(service->calls[0].request, Request({"batt_status", "Good 1"}));
            }
        }
        Unregister();
    }
    Property("start");
    SohService &service = Register();
    EXPECT_EQ(SohWrite(nullptr, "1"), 3);
    EXPECT_EQ(SohWrite("batt_status", nullptr), 3);
    EXPECT_TRUE(service.calls.empty());
}

// The state the node is put in before the call. The expected logs tell the last two apart: a
// missing node fails at open, an unwritable one at write.
enum class Node { kEmpty, kMissing, kUnwritable };

TEST_F(SohClientTest, CompatibleWriteUsesTheServiceOrTheNode) {
    const std::string vterm = kVterm;
    const std::string ichg = kIchg;
    const std::string v26(26, 'v');
    const std::string v27(27, 'v');
    const struct {
        const char *name;
        const char *property;
        bool registered;
        status_t status;
        std::string path;
        std::string value;
        Node node;
        int code;
        std::optional<std::string> after;  // the node's bytes afterwards
        std::vector<std::string> logs;
        bool asked;
    } cases[] = {
        {"service takes it", "start", true, OK, vterm, "5", Node::kEmpty, 0, "", {}, true},
        {"service fails",
         "start",
         true,
         android::FAILED_TRANSACTION,
         vterm,
         "5",
         Node::kEmpty,
         1,
         "",
         {E("write 5 to " + vterm + " fail\n")},
         true},
        {"service not registered",
         "start",
         false,
         OK,
         ichg,
         "5",
         Node::kEmpty,
         1,
         "",
         {kNotFound, E("write 5 to " + ichg + " fail\n")},
         false},
        {"node written", nullptr, true, OK, vterm, "5", Node::kEmpty, 0, "hidl 5", {}, false},
        {"node written, capitals",
         "START",
         true,
         OK,
         ichg,
         "120",
         Node::kEmpty,
         0,
         "hidl 120",
         {},
         false},
        {"26 characters fill the record",
         nullptr,
         false,
         OK,
         vterm,
         v26,
         Node::kEmpty,
         0,
         "hidl " + v26,
         {},
         false},
        {"27 characters are too many",
         nullptr,
         false,
         OK,
         vterm,
         v27,
         Node::kEmpty,
         1,
         "",
         {E("KvPwrWriteCompatible snprintf error\n")},
         false},
        {"node missing",
         nullptr,
         false,
         OK,
         vterm,
         "5",
         Node::kMissing,
         1,
         std::nullopt,
         {E("KvPwrWriteStr open: " + vterm + " err; 2\n"), E("write 5 to " + vterm + " fail\n")},
         false},
        {"node unwritable",
         nullptr,
         false,
         OK,
         ichg,
         "5",
         Node::kUnwritable,
         1,
         std::nullopt,
         {E("KvPwrWriteStr write: " + ichg + " err; 2\n"), E("write 5 to " + ichg + " fail\n")},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Property(c.property);
        switch (c.node) {
            case Node::kEmpty:
                WriteNode(c.path, "");
                break;
            case Node::kMissing:
                MakeMissing(c.path);
                break;
            case Node::kUnwritable:
                MakeUnwritable(c.path);
                break;
        }
        SohService *service = nullptr;
        if (c.registered) {
            service = &Register();
            service->status = c.status;
        }
        Logs().Clear();
        EXPECT_EQ(KvPwrWriteCompatible("vterm_dec", c.path.c_str(), c.value.c_str()), c.code);
        EXPECT_EQ(ReadNode(c.path), c.after);
        EXPECT_EQ(Logged(Logs()), c.logs);
        if (service != nullptr) {
            ASSERT_EQ(service->calls.size(), c.asked ? 1u : 0u);
            if (c.asked) {
                EXPECT_EQ(service->calls[0].code, 2u);
                EXPECT_EQ(service->calls[0].request, Request({"vterm_dec", c.value}));
            }
        }
        Unregister();
    }
    WriteNode(kVterm, "");
    EXPECT_EQ(KvPwrWriteCompatible("vterm_dec", kVterm, nullptr), 1);
    EXPECT_EQ(KvPwrWriteCompatible("vterm_dec", nullptr, "5"), 1);
    EXPECT_EQ(ReadNode(kVterm), "");
}

// The read entry point hands its caller's own text and 1023 usable bytes on.
TEST_F(SohClientTest, ReadEntryPointPassesTheCallersText) {
    const struct {
        const char *property;
        std::string reply;
        std::string scene;
        int code;
        std::string result;
        std::vector<std::string> logs;  // the client's own lines
        bool asked;
    } cases[] = {
        {"start", "1", "SMART_Charging", 0, "1", {}, true},
        {"start", kFits, "kvouc_config", 0, kFits, {}, true},
        {"start", kTooLong, "kvouc_config", 0, "", {TooLong("kvouc_config")}, true},
        {nullptr, "1", "SMART_Charging", 3, "", {}, false},
        {nullptr,
         "0",
         "smart_charge_enable_x",
         0,
         "1",
         {SohI("smart_charge_enable use default value 1\n")},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scene);
        Property(c.property);
        SohService &service = Register();
        service.reply = c.reply;
        Fill();
        Logs().Clear();
        EXPECT_EQ(KvCommGetPowerState(c.scene.c_str(), buf_), c.code);
        ExpectBuffer(c.result);
        EXPECT_EQ(Logged(Logs(), charger_test::kSohTag), c.logs);
        ASSERT_EQ(service.calls.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(service.calls[0].request, Request({c.scene}));
        }
        Unregister();
    }
}

}  // namespace
