// The node list against what it describes: the simulated phone holds every
// file the library reads, no path is listed twice, and every path spelled in
// the library's sources is a row of the list.
#include "core/node_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Readable nodes that sim/phone leaves out on purpose, and where they are.
struct AbsentNode {
    KvNode node;
    const char *reason;
    const char *presentIn;  // the simulated device that has it
};

constexpr AbsentNode kAbsentFromPhone[] = {
    {KvNode::kRtBatteryCycleCount, "a two-battery product's main count", SIM_FOLD_SOURCE},
    {KvNode::kRtBatteryAuxCycleCount, "a two-battery product's auxiliary count", SIM_FOLD_SOURCE},
};

bool IsFile(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const AbsentNode *AbsentEntry(KvNode node) {
    for (const AbsentNode &a : kAbsentFromPhone) {
        if (a.node == node) return &a;
    }
    return nullptr;
}

TEST(NodeList, EveryReadableNodeIsInTheSimulatedPhone) {
    int checked = 0;
    for (const kv::NodeRow &row : kv::kNodeRows) {
        if (!kv::Readable(row.direction)) continue;
        ++checked;
        const std::string inPhone = std::string(SIM_PHONE_SOURCE) + row.path;
        if (const AbsentNode *absent = AbsentEntry(row.node)) {
            EXPECT_FALSE(IsFile(inPhone)) << row.name << " is listed as absent but is there";
            EXPECT_TRUE(IsFile(std::string(absent->presentIn) + row.path))
                << row.name << " (" << absent->reason << ") is missing from " << absent->presentIn;
            continue;
        }
        EXPECT_TRUE(IsFile(inPhone)) << row.name << ": " << row.path << " is not in sim/phone";
    }
    EXPECT_GT(checked, 0);
    for (const AbsentNode &a : kAbsentFromPhone) {
        EXPECT_TRUE(kv::Readable(kv::kNodeRows[static_cast<size_t>(a.node)].direction))
            << kv::kNodeRows[static_cast<size_t>(a.node)].name << " is not read";
    }
}

TEST(NodeList, NoPathIsListedTwice) {
    std::map<std::string, std::string> seen;
    for (const kv::NodeRow &row : kv::kNodeRows) {
        auto [it, added] = seen.emplace(row.path, row.name);
        EXPECT_TRUE(added) << row.path << " is both " << it->second << " and " << row.name;
    }
}

TEST(NodeList, NoNameIsListedTwice) {
    std::set<std::string> names;
    for (const kv::NodeRow &row : kv::kNodeRows) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
    }
}

// Every absolute path in a string literal of the library's sources (the list
// itself aside) names a file of the list.
TEST(NodeList, EveryPathInTheLibraryIsListed) {
    std::set<std::string> listed;
    for (const kv::NodeRow &row : kv::kNodeRows) listed.insert(row.path);
    const std::regex literal(R"re("(/(?:sys|proc|dev|data)/[^"]*)")re");
    std::set<std::string> used;
    for (const char *folder : {"core", "read", "write", "soh", "facade"}) {
        const std::filesystem::path dir = std::filesystem::path(SOURCE_DIR) / folder;
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
        for (const auto &entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().filename() == "node_list.h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator m(source.begin(), source.end(), literal), end; m != end;
                 ++m) {
                const std::string path = (*m)[1];
                used.insert(path);
                EXPECT_TRUE(listed.count(path) == 1)
                    << entry.path().filename().string() << " opens " << path
                    << ", which the node list lacks";
            }
        }
    }
    EXPECT_FALSE(used.empty());  // the write handlers still spell their paths
}

TEST(NodeList, PathsAreThePrefixesJoinedToTheRest) {
    EXPECT_STREQ(kv::NodePath(KvNode::kBatteryCapacity),
                 "/sys/class/power_supply/battery/capacity");
    EXPECT_STREQ(kv::NodePath(KvNode::kEnableCharger),
                 "/sys/class/kv_power/interface/enable_charger");
    EXPECT_STREQ(kv::NodePath(KvNode::kBuckTestResult),
                 "/sys/class/kv_power/charger/charge_data/buck_test_result");
    EXPECT_STREQ(kv::NodePath(KvNode::kShipmodeShutdown),
                 "/data/vendor/log/reliability/shipmode_shutdown");
    EXPECT_EQ(kv::kNodeRows[static_cast<size_t>(KvNode::kShipmodeShutdown)].direction,
              KvNodeDirection::kCreate);
}

}  // namespace
