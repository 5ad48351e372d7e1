// chargerctl check DIR on sessions: sessions of the simulated phone that
// record made while the test changed its battery's files (each change a new
// file renamed over the node, as a driver's value changes whole), and
// sessions written in the documented layout (capture files, nodes.log,
// session.json) where the session must span more time than a test can wait.
// A clean session fires no rule; each fault fires its own.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "chargerctl_fixture.h"

namespace {

using namespace chargerctl_test;
namespace fs = std::filesystem;

constexpr char kFolder[] = "sys/class/power_supply/battery/";

// The battery's files at one step of a schedule, by name.
using Step = std::map<std::string, std::string>;
using Schedule = std::function<Step(int step)>;

// A discharging battery in the kernel's units and convention: the level
// falls, the voltage sags and the current and temperature wander, as a real
// fuel gauge reports them.
Step Discharging(int step) {
    return {
        {"status", "Discharging"},
        {"capacity", std::to_string(64 - step / 10)},
        {"voltage_now", std::to_string(3876000 - step * 250)},
        {"current_now", std::to_string(-412000 - (step % 7) * 1300)},
        {"temp", std::to_string(287 + step % 3)},
    };
}

class CheckSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("LC_ALL", "C.UTF-8", 1);
        dir_ = charger_test::MakeScratchDir("chargerctl-check-session");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { charger_test::RemoveScratchDir(dir_); }

    static void Put(const std::string &path, const std::string &text) {
        const std::string temporary = path + ".new";
        std::ofstream(temporary, std::ios::binary) << text << "\n";
        fs::rename(temporary, path);
    }

    // A session recorded by chargerctl record from a copy of the simulated
    // phone while a thread of the test walks the schedule, a step every
    // 20 ms from step 0 (written before record starts) until record ends.
    std::string Recorded(const std::string &name, const Schedule &schedule) {
        const std::string phone = dir_ + "/" + name + "-phone";
        fs::copy(SIM_PHONE_ROOT, phone, fs::copy_options::recursive);
        const std::string battery = phone + "/" + kFolder;
        for (const auto &[file, text] : schedule(0)) Put(battery + file, text);
        const std::string session = dir_ + "/" + name;
        tools_test::Child record(CHARGERCTL_PATH, {"--root", phone, "record", session, "--interval",
                                                   "0.05", "--count", "20"});
        std::atomic<bool> done = false;
        std::thread writer([&] {
            for (int step = 1; !done; ++step) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                for (const auto &[file, text] : schedule(step)) Put(battery + file, text);
            }
        });
        tools_test::RunResult r = record.Wait(60000);
        done = true;
        writer.join();
        EXPECT_EQ(r.status, 0) << r.err;
        return session;
    }

    // A session in the documented layout: the start files below DIR, one
    // sample per step every intervalS seconds, each with the files that
    // changed, and the manifest.
    std::string Written(const std::string &name, const Schedule &schedule, int samples,
                        long long intervalMs) {
        const std::string session = dir_ + "/" + name;
        fs::create_directories(session + "/" + kFolder);
        Step now = schedule(0);
        for (const auto &[file, text] : now) {
            std::ofstream(session + "/" + kFolder + file, std::ios::binary) << text << "\n";
        }
        std::string log = "chargerctl node log 1\n";
        for (int i = 1; i <= samples; ++i) {
            log +=
                "sample " + std::to_string(i) + " " + std::to_string((i - 1) * intervalMs) + "\n";
            for (const auto &[file, text] : schedule(i)) {
                if (now[file] == text) continue;
                now[file] = text;
                log += "held /" + std::string(kFolder) + file + " " +
                       std::to_string(text.size() + 1) + "\n" + text + "\n\n";
            }
        }
        std::ofstream(session + "/nodes.log", std::ios::binary) << log;
        std::ofstream(session + "/capture.json", std::ios::binary)
            << "{\"schema_version\": 1, \"items\": []}\n";
        std::ofstream(session + "/session.json", std::ios::binary)
            << "{\"schema_version\": 1, \"kind\": \"session\", \"samples\": " << samples
            << ", \"interval_s\": " << intervalMs / 1000.0 << "}\n";
        return session;
    }

    static Json::Value Check(const std::string &session, tools_test::RunResult *text = nullptr) {
        tools_test::RunResult r =
            tools_test::Run(CHARGERCTL_PATH, {"check", session, "--json", "--fail-on", "info"});
        Json::Value json;
        EXPECT_TRUE(tools_test::ParseStrictJson(r.out, json)) << r.out << r.err;
        EXPECT_EQ(r.status, json["findings"].empty() ? 0 : 10) << r.err;
        if (text != nullptr) *text = tools_test::Run(CHARGERCTL_PATH, {"check", session});
        return json;
    }

    std::string dir_;
};

TEST_F(CheckSessionTest, ACleanSessionFiresNoRule) {
    const std::string session = Recorded("clean", Discharging);
    tools_test::RunResult text;
    const Json::Value json = Check(session, &text);
    EXPECT_EQ(json["findings"].size(), 0u) << json.toStyledString();
    EXPECT_EQ(json["root"], Json::Value());
    EXPECT_EQ(json["session"]["dir"], session);
    EXPECT_EQ(json["session"]["samples"], 20);
    EXPECT_EQ(json["current_sign_convention"], "positive_charging");
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.rfind("check of the session " + session + " (20 samples, ", 0), 0u)
        << text.out;
    EXPECT_NE(text.out.find(" s; the files at its start, then its node log)\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\n0 findings: 0 error, 0 warning, 0 info\n"), std::string::npos)
        << text.out;
}

// One session per rule: the clean schedule with one fault, which fires that
// rule and no other.
TEST_F(CheckSessionTest, EachFaultFiresItsRule) {
    struct Case {
        const char *name;
        Schedule schedule;
        const char *rule;
        const char *file;
        const char *says;  // in the reason
    };
    const Case cases[] = {
        {"temp-stuck",
         [](int step) {
             Step s = Discharging(step);
             s["temp"] = "287";
             return s;
         },
         "node-frozen", "temp", "temp holds '287' through all 20 samples while "},
        {"voltage-stuck",
         [](int step) {
             Step s = Discharging(step);
             s["voltage_now"] = "3876000";
             return s;
         },
         "node-frozen", "voltage_now", "voltage_now holds '3876000' through all 20 samples while "},
        {"level-rising",
         [](int step) {
             Step s = Discharging(step);
             s["capacity"] = std::to_string(64 + step / 10);
             return s;
         },
         "level-against-current", "capacity",
         " while the battery discharges (status Discharging, "
         "current_now -4"},
        // A driver that reports discharge as positive, its status word still
        // Discharging: the direction comes from the word, not the sign.
        {"level-rising-positive-sign",
         [](int step) {
             Step s = Discharging(step);
             s["capacity"] = std::to_string(64 + step / 10);
             s["current_now"] = std::to_string(412000 + (step % 7) * 1300);
             return s;
         },
         "level-against-current", "capacity",
         " while the battery discharges (status Discharging, "
         "current_now 4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string session = Recorded(c.name, c.schedule);
        tools_test::RunResult text;
        const Json::Value json = Check(session, &text);
        // The reversed sign of the last case is a finding of its own.
        std::vector<std::string> rules;
        for (const Json::Value &f : json["findings"]) rules.push_back(f["rule"].asString());
        std::vector<std::string> expected = {c.rule};
        if (std::string(c.name) == "level-rising-positive-sign") {
            expected.insert(expected.begin(), "current-sign");
        }
        ASSERT_EQ(rules, expected) << json.toStyledString();
        const Json::Value &finding = json["findings"][json["findings"].size() - 1];
        EXPECT_EQ(finding["severity"], "warning");
        EXPECT_EQ(finding["file"], "/" + std::string(kFolder) + c.file);
        EXPECT_NE(finding["reason"].asString().find(c.says), std::string::npos)
            << finding["reason"];
        EXPECT_TRUE(finding["sample"].isUInt()) << finding;
        EXPECT_NE(text.out.find("warning  " + std::string(c.rule)), std::string::npos) << text.out;
        EXPECT_EQ(text.status, 0) << "--fail-on error: a warning passes";
    }
}

// A level that stays put while the current moves 1 % of charge_full or more
// is stuck; while it has moved less, the level is not due to change. An hour
// of samples at 60 s, written in the record's layout.
TEST_F(CheckSessionTest, AStuckLevelIsJudgedByTheChargeMoved) {
    auto schedule = [](long long microAmps) {
        return [microAmps](int step) {
            Step s = Discharging(step);
            s["capacity"] = "64";
            s["current_now"] = std::to_string(-microAmps - step % 5);
            s["charge_full"] = "4380000";
            return s;
        };
    };
    // 61 samples, 3600 s: 412 mA moves 412000 µAh, 9 % of charge_full;
    // 40 mA moves 40000 µAh, 0.9 %.
    const Json::Value busy = Check(Written("busy", schedule(412000), 61, 60000));
    ASSERT_EQ(busy["findings"].size(), 1u) << busy.toStyledString();
    EXPECT_EQ(busy["findings"][0]["rule"], "node-frozen");
    EXPECT_EQ(busy["findings"][0]["file"], "/" + std::string(kFolder) + "capacity");
    EXPECT_NE(busy["findings"][0]["reason"].asString().find(
                  "and the current has moved 412002 µAh, 9 % of charge_full"),
              std::string::npos)
        << busy["findings"][0]["reason"];
    const Json::Value idle = Check(Written("idle", schedule(40000), 61, 60000));
    EXPECT_EQ(idle["findings"].size(), 0u) << idle.toStyledString();
    // Nine samples are too few to call a node stuck.
    const Json::Value short_ = Check(Written("short", schedule(412000), 9, 60000));
    EXPECT_EQ(short_["findings"].size(), 0u) << short_.toStyledString();
}

// A folder that is no finished session, or whose log is damaged, is refused
// with the reason and exit status 7; a session DIR excludes --root.
TEST_F(CheckSessionTest, ANonSessionIsRefused) {
    const std::string good = Written("good", Discharging, 12, 1000);
    const std::string unfinished = Written("unfinished", Discharging, 12, 1000);
    fs::remove(unfinished + "/session.json");
    const std::string damaged = Written("damaged", Discharging, 12, 1000);
    std::ofstream(damaged + "/nodes.log", std::ios::app) << "sample 14 99000\n";
    const std::string miscounted = Written("miscounted", Discharging, 12, 1000);
    std::ofstream(miscounted + "/session.json", std::ios::trunc)
        << "{\"schema_version\": 1, \"kind\": \"session\", \"samples\": 11}\n";
    const std::string capture = dir_ + "/capture";
    fs::create_directories(capture);
    std::ofstream(capture + "/capture.json") << "{}\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {{"check", unfinished}, 7, "an unfinished session: it has no session.json"},
        {{"check", damaged}, 7, "nodes.log line "},
        {{"check", miscounted}, 7, "nodes.log holds 12 samples where the manifest names 11"},
        {{"check", capture},
         7,
         "it is no session: it has no session.json (give a capture or a "
         "device root with --root DIR)"},
        {{"check", dir_ + "/none"}, 7, "No such file or directory"},
        {{"--root", SIM_PHONE_ROOT, "check", good},
         2,
         "a session DIR and option --root exclude each other"},
        {{"check", good, good}, 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        tools_test::RunResult r = tools_test::Run(CHARGERCTL_PATH, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(Check(good)["findings"].size(), 0u);
}

}  // namespace
