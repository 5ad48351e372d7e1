// The node list against what it describes: the simulated phone holds every
// file the library reads, no path is listed twice, and no source of the
// library but the list spells a path.
#include "catalog/nodes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/file_text.h"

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

// The absolute device paths spelled in string literals of a source text.
std::vector<std::string> PathLiterals(const std::string &source) {
    static const std::regex literal(R"re("(/(?:sys|proc|dev|data)/[^"]*)")re");
    std::vector<std::string> paths;
    for (std::sregex_iterator m(source.begin(), source.end(), literal), end; m != end; ++m) {
        paths.push_back((*m)[1]);
    }
    return paths;
}

// The library names every file through the list: no source of its folders
// but the list itself spells a device path. The list's own prefixes show
// that the scan finds such literals.
TEST(NodeList, NoPathIsSpelledOutsideTheList) {
    const std::filesystem::path source(SOURCE_DIR);
    EXPECT_FALSE(PathLiterals(charger_test::FileText(source / "catalog" / "nodes.h")).empty());
    for (const char *folder : {"catalog", "core", "read", "write", "soh", "facade"}) {
        const std::filesystem::path dir = source / folder;
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
        int scanned = 0;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file() || entry.path() == source / "catalog" / "nodes.h")
                continue;
            ++scanned;
            for (const std::string &path : PathLiterals(charger_test::FileText(entry.path()))) {
                ADD_FAILURE() << folder << "/" << entry.path().filename().string() << " spells "
                              << path << ": name it through the node list (kv::NodePath)";
            }
        }
        EXPECT_GT(scanned, 0) << dir;
    }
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
