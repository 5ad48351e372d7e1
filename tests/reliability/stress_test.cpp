// Sixteen threads at once on one copy of the simulated phone, for a bounded
// number of calls: reads of every readable scene, writes of every write scene
// with valid and hostile values, the facade functions with every node name,
// the factory-test and identity entries and the bounded functions, while the
// state-of-health service is started, stopped, registered and removed.
// Every call must return a code its function documents, and leave a read
// result within the caller's buffer; a node written by several threads must
// hold a whole value whenever it is read. Run it under ThreadSanitizer (the
// tsan preset) to have every data race reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <binder/IServiceManager.h>
#include <cutils/properties.h>
#include <utils/String16.h>

#include "catalog/facade_names.h"
#include "charger_bounded.h"
#include "charger_interface.h"
#include "sim/world/soh_service.h"
#include "tests/reliability/phone_root.h"
#include "tests/reliability/scene_calls.h"

namespace {

using reliability::IsDocumentedCode;

constexpr int kThreads = 16;
constexpr int kCallsPerThread = 6250;  // 10^5 calls in all

constexpr char kIinNode[] = "/sys/class/kv_power/charger/charge_data/iin_rt_current";
// The values the "iin" writes use, and the node texts they leave.
const std::vector<std::string> kIinValues = {"1500", "7", "iin_max", "100"};
const std::set<std::string> kIinTexts = {"1500", "7", "0", "100"};

// What went wrong, from any thread: a count and the first few descriptions.
class Failures {
  public:
    void Add(const std::string &what) {
        std::lock_guard<std::mutex> lock(lock_);
        if (++count_ <= 40) first_ += what + "\n";
    }
    int Count() const {
        std::lock_guard<std::mutex> lock(lock_);
        return count_;
    }
    std::string First() const {
        std::lock_guard<std::mutex> lock(lock_);
        return first_;
    }

  private:
    mutable std::mutex lock_;
    int count_ = 0;
    std::string first_;
};

// One call and the checks of its result; returns false with a description.
using Call = std::function<bool(std::string *why)>;

// A read into a zero-filled heap buffer of the caller's size: the code must
// be one of codes, the buffer's last byte must stay zero, and a read that
// failed with nullCode must leave "null". check, when given, judges the text.
Call ReadCall(std::string label, std::function<int(char *)> read, std::set<int> codes,
              std::function<bool(const char *)> check = nullptr, int nullCode = 1) {
    return [=](std::string *why) {
        std::unique_ptr<char[]> buf(new char[CHARGER_RESULT_BUFFER_SIZE]());
        const int code = read(buf.get());
        bool ok = codes.contains(code) && buf[CHARGER_RESULT_SIZE] == '\0' &&
                  (code != nullCode || memcmp(buf.get(), "null", 5) == 0) &&
                  (!check || check(buf.get()));
        if (!ok) *why = label + ": code " + std::to_string(code) + ", \"" + buf.get() + "\"";
        return ok;
    };
}

Call CodeCall(std::string label, std::function<int()> call, std::set<int> codes) {
    return [=](std::string *why) {
        const int code = call();
        if (!codes.contains(code)) *why = label + ": code " + std::to_string(code);
        return codes.contains(code);
    };
}

Call WriteCall(const std::string &scene, const std::string &value) {
    return [scene, value](std::string *why) {
        const int code = KvCommSetPowerState(scene.c_str(), value.c_str());
        if (!IsDocumentedCode(code))
            *why = "set " + scene + " \"" + value + "\": code " + std::to_string(code);
        return IsDocumentedCode(code);
    };
}

const std::set<int> kReadCodes = {0, 1};
const std::set<int> kAnyCode = {-1, 0, 1, 2, 3};

class StressTest : public reliability::PhoneRootTest {
  protected:
    void SetUp() override {
        PhoneRootTest::SetUp();
        pristineIin_ = *ReadNode(kIinNode);
    }

    std::vector<Call> Calls();

    std::string pristineIin_;
};

std::vector<Call> StressTest::Calls() {
    std::vector<Call> calls;
    using RW = int (*)(const char *, char *);
    const RW reads[] = {KvCommGetPowerState, RtCommGetPowerState, RtGetPowerState};
    int which = 0;
    for (const std::string &scene : reliability::ReadableScenes()) {
        const RW read = reads[which++ % 3];
        calls.push_back(ReadCall(
            "get " + scene, [scene, read](char *buf) { return read(scene.c_str(), buf); },
            kReadCodes));
    }
    // "iin" reads and writes: the node holds a whole value at every read.
    const std::string pristine = pristineIin_;
    for (int i = 0; i < 8; ++i) {
        calls.push_back(ReadCall(
            "get iin", [](char *buf) { return KvCommGetPowerState("iin", buf); }, {0},
            [pristine](const char *text) { return text == pristine || kIinTexts.contains(text); }));
    }
    for (const std::string &value : kIinValues) calls.push_back(WriteCall("iin", value));

    for (const reliability::WriteCall &w : reliability::kValidWrites) {
        if (std::strcmp(w.scene, "iin") != 0) calls.push_back(WriteCall(w.scene, w.value));
    }
    for (const std::string &scene : reliability::WriteScenes()) {
        if (scene == "iin") continue;  // its values are the ones above
        for (const std::string &value : reliability::kHostileValues)
            calls.push_back(WriteCall(scene, value));
    }
    calls.push_back(WriteCall("no_such_scene", "1"));
    calls.push_back(ReadCall("get no_such_scene",
                             [](char *buf) { return KvCommGetPowerState("no_such_scene", buf); },
                             {3}));

    // The facade with every node name, prefixed and not.
    using ZuGet = int (*)(const char *, const char *, char *);
    using ZuSet = int (*)(const char *, const char *, const char *);
    const std::pair<const char *, ZuGet> gets[] = {
        {"ZuGetSmartChargeInfo", ZuGetSmartChargeInfo},
        {"GetSmartChargeInfo", GetSmartChargeInfo},
        {"ZuGetBattNodeInfo", ZuGetBattNodeInfo},
        {"GetBattNodeInfo", GetBattNodeInfo},
        {"ZuGetChargeNodeInfo", ZuGetChargeNodeInfo},
        {"GetChargeNodeInfo", GetChargeNodeInfo},
        {"ZuGetChargeMode", ZuGetChargeMode},
        {"GetChargeMode", GetChargeMode},
        {"ZuGetFactoryTest", ZuGetFactoryTest},
        {"GetFactoryTest", GetFactoryTest},
        {"ZuGetChargeControlNodeInfo", ZuGetChargeControlNodeInfo},
        {"GetChargeControlNodeInfo", GetChargeControlNodeInfo},
    };
    const std::pair<const char *, ZuSet> sets[] = {
        {"ZuSetSmartChargeInfo", ZuSetSmartChargeInfo},
        {"SetSmartChargeInfo", SetSmartChargeInfo},
        {"ZuSetChargeMode", ZuSetChargeMode},
        {"SetChargeMode", SetChargeMode},
        {"ZuSetChargeLimitCurrent", ZuSetChargeLimitCurrent},
        {"SetChargeLimitCurrent", SetChargeLimitCurrent},
        {"ZuSetChargeControlNodeInfo", ZuSetChargeControlNodeInfo},
        {"SetChargeControlNodeInfo", SetChargeControlNodeInfo},
    };
    for (const ZuNodeName &entry : kZuNodeNameTable) {
        const std::string name = entry.name;
        if (name.rfind("iin", 0) == 0) continue;  // "iin" keeps its own values
        for (const auto &[label, get] : gets) {
            calls.push_back(ReadCall(
                std::string(label) + " " + name,
                [get, name](char *buf) { return get("stress", name.c_str(), buf); }, {0, 1, 3}));
        }
        for (const auto &[label, set] : sets) {
            calls.push_back(CodeCall(
                std::string(label) + " " + name,
                [set, name] { return set("stress", name.c_str(), "1"); }, kAnyCode));
        }
    }

    // Factory tests and the identity and test entries.
    const char *factoryValues[] = {"testTimes=3,maxLimit=500,minLimit=100", "testTimes=3",
                                   "maxLimit=1,minLimit=2,testTimes=", ""};
    for (const KvSceneRecord &test : kKvFactoryTestSceneTable) {
        for (const char *value : factoryValues) {
            const std::string name = test.name;
            calls.push_back(CodeCall(
                "ZuSetFactoryTest " + name,
                [name, value] { return ZuSetFactoryTest("stress", name.c_str(), value); }, {0, 2}));
            calls.push_back(CodeCall(
                "SetFactoryTest " + name,
                [name, value] { return SetFactoryTest("stress", name.c_str(), value); }, {0, 2}));
        }
        const std::string name = test.name;
        calls.push_back(CodeCall("KvPowerTest " + name,
                                 [name] {
                                     char result[32] = {};
                                     return KvPowerTest(name.c_str(), result, "1", "2", "3");
                                 },
                                 {0}));
    }
    calls.push_back(CodeCall("power_test other",
                             [] {
                                 char result[32] = {};
                                 return power_test("capacity", result, "1", "2", "3");
                             },
                             {3}));
    calls.push_back(ReadCall(
        "KvGetBatteryInfo",
        [](char *buf) { return KvGetBatteryInfo(0, buf, CHARGER_RESULT_BUFFER_SIZE); }, {0},
        nullptr, /*nullCode=*/2));
    calls.push_back(ReadCall("GetBatteryInfo small",
                             [](char *buf) { return GetBatteryInfo(0, buf, 16); }, {3}));
    for (int32_t id = -1; id <= KV_SCENE_COUNT; ++id) {
        calls.push_back(ReadCall(
            "KvGetBuckTestResult " + std::to_string(id),
            [id](char *buf) { return KvGetBuckTestResult(id, buf); }, {0, 1, 3}, nullptr,
            /*nullCode=*/-2));  // it leaves no "null"
    }
    for (int flag : {0, 1}) {
        calls.push_back(CodeCall("KvDisableHighVoltChargeTest " + std::to_string(flag),
                                 [flag] { return KvDisableHighVoltChargeTest(flag); }, {0}));
    }
    calls.push_back(CodeCall("KvPwrTest", [] { return KvPwrTest() + KvBuckOcpThreshold(); }, {0}));
    calls.push_back(CodeCall("IsSohServiceStart", [] { return IsSohServiceStart(); }, {0, 1}));

    // The bounded functions, each with a result it must give.
    calls.push_back(CodeCall(
        "bounded",
        [] {
            char dest[16];
            char text[8];
            int n = 0;
            bool ok =
                memcpy_s(dest, sizeof(dest), "0123456789", 11) == CHARGER_EOK &&
                strcmp(dest, "0123456789") == 0 &&
                strncpy_s(text, sizeof(text), "too long a text", 15) == CHARGER_ERANGE_AND_RESET &&
                text[0] == '\0' && snprintf_s(dest, sizeof(dest), 15, "%d-%s", 42, "ab") == 5 &&
                strcmp(dest, "42-ab") == 0 &&
                sscanf_s("12 word", "%d %7s", &n, text, sizeof(text)) == 2 && n == 12 &&
                strcmp(text, "word") == 0;
            return ok ? 0 : 1;
        },
        {0}));

    // The service comes and goes: started or stopped by property, registered
    // or removed, while the other threads use it.
    const std::string values = HostPath(sim_world::kSohValuesFile);
    for (int i = 0; i < 4; ++i) {
        calls.push_back(CodeCall("service start",
                                 [] { return property_set("vendor.soh_service", "start"); }, {0}));
        calls.push_back(CodeCall("service stop",
                                 [] { return property_set("vendor.soh_service", "stop"); }, {0}));
        calls.push_back(CodeCall("service register",
                                 [values] {
                                     return sim_world::RegisterSohService(
                                         sim_world::SohService::OverValuesFile(values));
                                 },
                                 {android::OK}));
        calls.push_back(CodeCall("service remove",
                                 [] {
                                     android::hostRemoveService(
                                         android::String16(kv::kSohServiceName));
                                     return 0;
                                 },
                                 {0}));
    }
    return calls;
}

TEST_F(StressTest, SixteenThreadsGetOnlyDocumentedCodes) {
    const std::vector<Call> calls = Calls();
    Failures failures;
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<size_t> order(calls.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::mt19937 random(static_cast<unsigned>(t) + 1);
            for (int done = 0; done < kCallsPerThread;) {
                std::shuffle(order.begin(), order.end(), random);
                for (size_t i = 0; i < order.size() && done < kCallsPerThread; ++i, ++done) {
                    std::string why;
                    if (!calls[order[i]](&why)) failures.Add(why);
                    ++made;
                }
            }
        });
    }
    for (std::thread &t : threads) t.join();
    std::printf("stress: %d calls from %d threads over %zu distinct calls\n", made.load(), kThreads,
                calls.size());
    RecordProperty("calls", made.load());
    EXPECT_EQ(made.load(), kThreads * kCallsPerThread);
    EXPECT_EQ(failures.Count(), 0) << failures.First();
    // Every distinct call was made: each thread walks all of them before it
    // repeats one.
    EXPECT_GE(static_cast<size_t>(kCallsPerThread), calls.size());
}

}  // namespace
