// Outside the library, code reaches it through include/ and what it knows
// about a device through catalog/: no file of chargerctl, the fuzzers, the
// benchmarks, the simulated world or the tool tests includes a header of the
// library's own folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// The folders held to the boundary, relative to the source tree.
constexpr const char *kOutside[] = {"tools", "fuzz", "bench", "sim", "tests/tools"};

// Every include of a header of core/, read/, write/, soh/ or facade/ in the
// C and C++ files below the outside folders of tree, as "FILE:LINE: TEXT".
std::vector<std::string> BoundaryCrossings(const fs::path &tree) {
    static const std::regex include(
        R"re(^\s*#\s*include\s*["<](?:\.\./)*(core|read|write|soh|facade)/[^">]*[">])re");
    static const std::regex source(R"re(\.(c|cc|cpp|h|hpp)$)re");
    std::vector<std::string> crossings;
    for (const char *folder : kOutside) {
        const fs::path dir = tree / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto &entry : fs::recursive_directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || !std::regex_search(name, source)) continue;
            std::istringstream lines(charger_test::FileText(entry.path()));
            std::string line;
            for (int number = 1; std::getline(lines, line); ++number) {
                if (std::regex_search(line, include)) {
                    crossings.push_back(fs::relative(entry.path(), tree).string() + ":" +
                                        std::to_string(number) + ": " + line);
                }
            }
        }
    }
    return crossings;
}

std::string Listed(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) text += "  " + line + "\n";
    return text;
}

TEST(Boundary, NoOutsideFileIncludesALibraryHeader) {
    const fs::path tree(SOURCE_DIR);
    for (const char *folder : kOutside) ASSERT_TRUE(fs::is_directory(tree / folder)) << folder;
    const std::vector<std::string> crossings = BoundaryCrossings(tree);
    EXPECT_TRUE(crossings.empty()) << "include catalog/ or include/ instead:\n"
                                   << Listed(crossings);
}

// The scan finds a crossing where one is, in each of its forms, and names
// the file and line; catalog/, platform/ and include/ headers pass.
TEST(Boundary, AProbeFileIsNamed) {
    const std::string tree = charger_test::MakeScratchDir("charger-boundary");
    ASSERT_FALSE(tree.empty());
    const struct {
        const char *file;
        const char *text;
        int line;  // of the crossing; 0: none
    } probes[] = {
        {"tools/probe.cpp", "#include \"core/scene_table.h\"\n", 1},
        {"fuzz/support/probe.h", "#include \"write/kv_write.h\"\n", 1},
        {"bench/probe.cpp", "  #  include <read/kv_read.h>\n", 1},
        {"tests/tools/probe_test.cpp", "#include \"../soh/soh.h\"\n", 1},
        {"tools/facade_probe.cpp", "int x;\n#include \"facade/facade_internal.h\"\n", 2},
        {"tools/catalog_probe.cpp", "#include \"catalog/nodes.h\"\n", 0},
        {"tools/platform_probe.cpp", "#include \"host_root.h\"\n#include <cutils/properties.h>\n",
         0},
        {"tools/comment_probe.cpp", "// core/scene_table.h is the dispatch's\n", 0},
        {"tests/core/inside_test.cpp", "#include \"core/kv_node.h\"\n", 0},
    };
    std::vector<std::string> expected;
    for (const auto &probe : probes) {
        const fs::path path = fs::path(tree) / probe.file;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << probe.text;
        if (probe.line > 0)
            expected.push_back(std::string(probe.file) + ":" + std::to_string(probe.line));
    }
    const std::vector<std::string> crossings = BoundaryCrossings(tree);
    charger_test::RemoveScratchDir(tree);
    ASSERT_EQ(crossings.size(), expected.size()) << Listed(crossings);
    for (const std::string &where : expected) {
        bool named = false;
        for (const std::string &crossing : crossings) named |= crossing.rfind(where + ":", 0) == 0;
        EXPECT_TRUE(named) << where << " is not named in:\n" << Listed(crossings);
    }
}

}  // namespace
