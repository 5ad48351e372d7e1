// Every scene, read and write, under every failure of each file it touches
// on a copy of the simulated phone: the file missing, a directory, unwritable
// (/dev/full), empty, 1024 and 4096 bytes long, binary with zero bytes, and
// without its trailing newline. A clean run of the scene first shows which
// files it opens and which it changes; then each failure in turn, with the
// whole root compared before and after the call.
//
// Each run must return a documented code, keep the read result within the
// caller's buffer of CHARGER_RESULT_BUFFER_SIZE bytes (its last byte still
// zero), leave "null" for a failed read, change nothing but the files the
// scene writes, and create no missing node. A scene whose clean answer is one
// node's text must answer that node's first 1024 bytes under every failure
// that leaves the node readable, and fail with "null" under the others.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "core/scene_table.h"
#include "sim/world/soh_service.h"
#include "support/open_recorder.h"
#include "support/sleep_stub.h"
#include "support/tree_snapshot.h"
#include "tests/reliability/phone_root.h"
#include "tests/reliability/scene_calls.h"
#include "write/kv_write.h"

namespace {

namespace fs = std::filesystem;
using reliability::CleanCode;
using reliability::IsDocumentedCode;

// ---------------------------------------------------------------- the root as data

using charger_test::ChangedPaths;
using charger_test::SnapshotTree;
using charger_test::TreeSnapshot;

// Puts the entries at paths back as pristine holds them.
void Restore(const std::string &root, const TreeSnapshot &pristine,
             const std::set<std::string> &paths) {
    for (const std::string &path : paths) {
        std::error_code ec;
        fs::remove_all(root + path, ec);
    }
    for (const std::string &path : paths) {  // in path order: folders before what they hold
        auto it = pristine.find(path);
        if (it == pristine.end()) continue;
        const std::string host = root + path;
        switch (it->second.type) {
            case fs::file_type::directory:
                fs::create_directories(host);
                break;
            case fs::file_type::symlink:
                fs::create_symlink(it->second.data, host);
                break;
            default:
                charger_test::WriteHostFile(host, it->second.data);
                break;
        }
    }
}

// ---------------------------------------------------------------- failure modes

struct FaultMode {
    const char *name;
    // Makes the file at host path fail this way; clean is its clean content.
    std::function<void(const std::string &host, const std::string &clean)> apply;
    // The text a raw read answers from the failed node; nullopt: the read fails.
    std::function<std::optional<std::string>(const std::string &clean)> answer;
};

std::string Stretched(const std::string &clean, size_t size) {
    const std::string unit = clean.empty() ? std::string("1") : clean;
    std::string text;
    while (text.size() < size) text += unit;
    return text.substr(0, size);
}

std::string Binary(const std::string &clean) {
    return std::string("\0\x01\xff", 3) + clean + std::string("\0\x80\n\0", 4);
}

std::string WithoutNewline(std::string clean) {
    while (!clean.empty() && clean.back() == '\n') clean.pop_back();
    return clean;
}

void Replace(const std::string &host, const std::function<void()> &make) {
    std::error_code ec;
    fs::remove_all(host, ec);
    fs::create_directories(fs::path(host).parent_path());
    make();
}

std::function<void(const std::string &, const std::string &)> Content(
    std::function<std::string(const std::string &)> text) {
    return [text](const std::string &host, const std::string &clean) {
        Replace(host, [&] { charger_test::WriteHostFile(host, text(clean)); });
    };
}

std::function<std::optional<std::string>(const std::string &)> Reads(
    std::function<std::string(const std::string &)> text) {
    return [text](const std::string &clean) {
        return std::optional<std::string>(text(clean).substr(0, CHARGER_RESULT_SIZE));
    };
}

const std::vector<FaultMode> &FaultModes() {
    static const std::vector<FaultMode> modes = {
        {"missing", [](const std::string &host, const std::string &) { Replace(host, [] {}); },
         [](const std::string &) { return std::optional<std::string>(); }},
        {"a directory",
         [](const std::string &host, const std::string &) {
             Replace(host, [&] { fs::create_directory(host); });
         },
         [](const std::string &) { return std::optional<std::string>(); }},
        {"unwritable",
         [](const std::string &host, const std::string &) {
             Replace(host, [&] { fs::create_symlink("/dev/full", host); });
         },
         [](const std::string &) {  // /dev/full reads as zero bytes
             return std::optional<std::string>(std::string(CHARGER_RESULT_SIZE, '\0'));
         }},
        {"empty", Content([](const std::string &) { return std::string(); }),
         Reads([](const std::string &) { return std::string(); })},
        {"1024 bytes", Content([](const std::string &c) { return Stretched(c, 1024); }),
         Reads([](const std::string &c) { return Stretched(c, 1024); })},
        {"4096 bytes", Content([](const std::string &c) { return Stretched(c, 4096); }),
         Reads([](const std::string &c) { return Stretched(c, 4096); })},
        {"binary", Content(Binary), Reads(Binary)},
        {"no trailing newline", Content(WithoutNewline), Reads(WithoutNewline)},
    };
    return modes;
}

// ---------------------------------------------------------------- the sweep

struct SweepCase {
    std::string scene;
    std::optional<std::string> value;  // a write's value; nullopt for a read
    std::string Label() const { return value ? scene + " = \"" + *value + "\"" : scene; }
};

std::vector<SweepCase> Cases() {
    std::vector<SweepCase> cases;
    for (const std::string &scene : reliability::ReadableScenes()) cases.push_back({scene, {}});
    for (const reliability::WriteCall &w : reliability::kValidWrites)
        cases.push_back({w.scene, std::string(w.value)});
    return cases;
}

// A read that answers from a second node when its first cannot be opened:
// the scene, the first node, the second.
struct Fallback {
    const char *scene;
    const char *first;
    const char *second;
};
const Fallback kFallbacks[] = {
    {"wireless_succ", "/sys/devices/platform/zunra_ptst/wlc_mmi/result",
     "/sys/class/kv_power/charger/wireless_charger/wireless_succ"},
};

// True for a read of one node's raw text (the direct route's node reads).
bool IsDirectRead(const std::string &scene) {
    const KvSceneRecord *r = kv::SceneByPrefix(scene.c_str());
    return r != nullptr && kKvSceneRoutes[r->id].read == KvReadRoute::kDirect;
}

// What one call did.
struct Outcome {
    int code = 0;
    std::string buffer;                 // a read's whole buffer
    std::set<std::string> opened;       // root-relative paths of the files opened
    std::set<std::string> openedWrite;  // of those, opened for writing
    TreeSnapshot after;
};

class FaultSweepTest : public reliability::PhoneRootTest {
  protected:
    // The state-of-health service of the simulated phone, started and registered.
    void StartSohService() {
        SetProperty("vendor.soh_service", "start");
        ASSERT_EQ(sim_world::RegisterSohService(
                      sim_world::SohService::OverValuesFile(HostPath(sim_world::kSohValuesFile))),
                  android::OK);
    }

    Outcome Run(const SweepCase &c) {
        hizFlag.store(0);  // each run starts where the phone starts
        charger_test::ResetSleepCalls();
        write_test::ClearOpenCalls();
        Outcome out;
        if (c.value) {
            out.code = KvCommSetPowerState(c.scene.c_str(), c.value->c_str());
        } else {
            std::unique_ptr<char[]> buf(new char[CHARGER_RESULT_BUFFER_SIZE]());
            out.code = KvCommGetPowerState(c.scene.c_str(), buf.get());
            out.buffer.assign(buf.get(), CHARGER_RESULT_BUFFER_SIZE);
        }
        for (const write_test::OpenCall &call : write_test::RootOpenCalls()) {
            const std::string relative = call.path.substr(Root().size());
            out.opened.insert(relative);
            if (call.accessMode != O_RDONLY) out.openedWrite.insert(relative);
        }
        out.after = SnapshotTree(Root());
        return out;
    }

    // Sweeps every case with the root as it stands; returns the runs made.
    // With running, only the cases whose clean run asks whether the service
    // runs (they open the properties).
    int Sweep(bool running);

    std::vector<std::string> failures_;
    // The files each case writes on any road, by its label: what its clean
    // runs changed or opened for writing, with the service stopped and
    // running (a write the service does not take goes to a node instead).
    std::map<std::string, std::set<std::string>> writes_;
};

void Expect(std::vector<std::string> *failures, bool ok, const std::string &what) {
    if (!ok) failures->push_back(what);
}

int FaultSweepTest::Sweep(bool running) {
    const TreeSnapshot pristine = SnapshotTree(Root());
    const std::string config = running ? "service running" : "service stopped";
    int runs = 0;
    for (const SweepCase &c : Cases()) {
        const Outcome clean = Run(c);
        Restore(Root(), pristine, ChangedPaths(pristine, clean.after));
        if (running && !clean.opened.contains("/properties")) continue;
        const std::string head = config + ", " + c.Label();
        const int cleanCode = CleanCode(c.scene, c.value.has_value(), running);
        Expect(&failures_, clean.code == cleanCode,
               head + ": the clean phone gives " + std::to_string(clean.code));

        std::set<std::string> &writes = writes_[c.Label()];
        const std::set<std::string> changedClean = ChangedPaths(pristine, clean.after);
        writes.insert(changedClean.begin(), changedClean.end());
        writes.insert(clean.openedWrite.begin(), clean.openedWrite.end());
        // A read answered with one node's text, byte for byte.
        std::optional<std::string> answerNode;
        if (!c.value && clean.code == 0 && IsDirectRead(c.scene)) {
            for (const std::string &path : clean.opened) {
                auto it = pristine.find(path);
                if (it == pristine.end() || it->second.type != fs::file_type::regular) continue;
                const std::string &text = it->second.data;
                if (text.size() < CHARGER_RESULT_SIZE &&
                    clean.buffer ==
                        text + std::string(CHARGER_RESULT_BUFFER_SIZE - text.size(), '\0'))
                    answerNode = path;
            }
        }

        for (const std::string &node : clean.opened) {
            if (node.empty() || node == "/") continue;  // the root itself, as a folder
            auto it = pristine.find(node);
            if (it != pristine.end() && it->second.type == fs::file_type::directory) continue;
            const std::string cleanText = it != pristine.end() ? it->second.data : std::string();
            for (const FaultMode &mode : FaultModes()) {
                const bool absent = it == pristine.end();
                if (absent && std::strcmp(mode.name, "missing") == 0) continue;  // that is clean
                const std::string where = head + ", " + node + " " + mode.name;
                mode.apply(Root() + node, cleanText);
                const TreeSnapshot before = SnapshotTree(Root());
                const Outcome run = Run(c);
                ++runs;

                Expect(&failures_, IsDocumentedCode(run.code),
                       where + ": undocumented code " + std::to_string(run.code));
                if (!c.value) {
                    Expect(&failures_, run.code == 0 || run.code == 1,
                           where + ": read code " + std::to_string(run.code));
                    Expect(&failures_, run.buffer[CHARGER_RESULT_SIZE] == '\0',
                           where + ": the buffer's last byte was written");
                    if (run.code == 1) {
                        Expect(&failures_, run.buffer.compare(0, 5, std::string("null\0", 5)) == 0,
                               where + ": a failed read without \"null\"");
                    }
                    if (answerNode == node) {
                        std::optional<std::string> text = mode.answer(cleanText);
                        for (const Fallback &f : kFallbacks) {
                            if (c.scene == f.scene && node == f.first && !run.after.contains(node))
                                text = pristine.at(f.second).data;
                        }
                        const std::string expected =
                            text ? *text +
                                       std::string(CHARGER_RESULT_BUFFER_SIZE - text->size(), '\0')
                                 : std::string();
                        Expect(&failures_,
                               text ? run.code == 0 && run.buffer == expected : run.code == 1,
                               where + ": the node's text is not the answer (code " +
                                   std::to_string(run.code) + ")");
                    }
                }
                for (const std::string &path : ChangedPaths(before, run.after)) {
                    Expect(&failures_, writes.contains(path), where + ": changed " + path);
                }
                for (const std::string &path : run.openedWrite) {
                    Expect(&failures_, writes.contains(path),
                           where + ": opened " + path + " for writing");
                }
                // The service's own store may be made by its first write.
                if (std::strcmp(mode.name, "missing") == 0 &&
                    node != std::string("/") + sim_world::kSohValuesFile) {
                    Expect(&failures_, !run.after.contains(node), where + ": created the node");
                }
                std::set<std::string> undo = ChangedPaths(pristine, run.after);
                Restore(Root(), pristine, undo);
            }
        }
    }
    return runs;
}

TEST_F(FaultSweepTest, EverySceneUnderEveryFaultOfEveryFileItTouches) {
    std::set<std::string> covered;
    for (const reliability::WriteCall &w : reliability::kValidWrites) covered.insert(w.scene);
    const std::vector<std::string> writeScenes = reliability::WriteScenes();
    EXPECT_EQ(covered, std::set<std::string>(writeScenes.begin(), writeScenes.end()))
        << "every write scene has a valid value in the sweep";

    // The phone as staged (the service not running), then with the service
    // running for the scenes that ask whether it runs.
    const int stoppedRuns = Sweep(/*running=*/false);
    StartSohService();
    const int runningRuns = Sweep(/*running=*/true);
    const int runs = stoppedRuns + runningRuns;
    RecordProperty("runs", runs);
    std::printf(
        "fault sweep: %zu scenes and values, %d faulted runs with the service stopped, "
        "%d with it running\n",
        Cases().size(), stoppedRuns, runningRuns);
    EXPECT_GT(runs, 0);
    EXPECT_EQ(failures_.size(), 0u) << [&] {
        std::string text;
        for (size_t i = 0; i < failures_.size() && i < 60; ++i) text += failures_[i] + "\n";
        return text;
    }();
}

}  // namespace
