// chargerctl run as a program, each test against a fresh copy of the staged
// phone; and the helpers that read what it printed.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <json/json.h>

#include "sim/world/device_root.h"
#include "strict_json.h"
#include "support/scratch_dir.h"
#include "support/subprocess.h"
#include "support/tree_snapshot.h"

namespace chargerctl_test {

namespace fs = std::filesystem;

using tools_test::ParseStrictJson;

inline std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::vector<std::string> Words(const std::string &line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

class ChargerctlTest : public ::testing::Test {
  protected:
    // The staged device a test copies: the phone unless a fixture says otherwise.
    virtual const char *Staged() const { return SIM_PHONE_ROOT; }

    void SetUp() override {
        setenv("LC_ALL", "C.UTF-8", 1);  // the units as a UTF-8 terminal shows them
        dir_ = charger_test::MakeScratchDir("chargerctl");
        ASSERT_FALSE(dir_.empty());
        ASSERT_TRUE(phone_.Create("phone", dir_));
        root_ = phone_.Path();
        ASSERT_TRUE(phone_.CopyPhone(Staged())) << "no staged device at " << Staged();
    }

    void TearDown() override {
        phone_.Remove();
        charger_test::RemoveScratchDir(dir_);
    }

    // "{root}" in an argument stands for the phone's copy.
    std::vector<std::string> WithRoot(std::vector<std::string> args) const {
        for (std::string &arg : args) {
            if (size_t at = arg.find("{root}"); at != std::string::npos) arg.replace(at, 6, root_);
        }
        return args;
    }

    tools_test::RunResult Chargerctl(std::vector<std::string> args) const {
        return tools_test::Run(CHARGERCTL_PATH, WithRoot(std::move(args)));
    }

    // Writes a node of the phone's copy, with the folders it needs.
    void WriteNode(const std::string &devicePath, std::string_view content) {
        ASSERT_TRUE(phone_.WriteNode(devicePath, content)) << devicePath;
    }

    void RemoveNode(const std::string &devicePath) const {
        ASSERT_TRUE(fs::remove(root_ + devicePath));
    }

    // Every file below the phone's copy (or below root) with its bytes.
    std::map<std::string, std::string> Snapshot() const { return Snapshot(root_); }
    // Keys are relative to root, without the leading '/'.
    static std::map<std::string, std::string> Snapshot(const std::string &root) {
        std::map<std::string, std::string> files;
        for (auto &[path, bytes] : charger_test::FileContents(charger_test::SnapshotTree(root))) {
            files[path.substr(1)] = std::move(bytes);
        }
        return files;
    }

    std::string dir_;
    std::string root_;
    sim_world::DeviceRoot phone_;
};

}  // namespace chargerctl_test
