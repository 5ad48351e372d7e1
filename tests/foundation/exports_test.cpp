// lib_charger_interface.so exports nothing beyond the interface named in its
// version script: no internal step, no C++ runtime symbol, and in particular
// not wctomb or mbtowc, which would replace the C library's for the whole
// calling process.
#include <gtest/gtest.h>
#include <stdio.h>

#include <regex>
#include <set>
#include <string>

#include "support/file_text.h"

namespace {

std::set<std::string> MapGlobals() {
    std::string text = charger_test::FileText(CHARGER_EXPORT_MAP);
    text = std::regex_replace(text, std::regex(R"(/\*[\s\S]*?\*/)"), "");
    size_t global = text.find("global:");
    size_t local = text.find("local:");
    std::set<std::string> names;
    if (global == std::string::npos || local == std::string::npos) return names;
    std::string body = text.substr(global + 7, local - global - 7);
    std::regex name(R"(([A-Za-z_][A-Za-z0-9_]*)\s*;)");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), name);
         it != std::sregex_iterator(); ++it) {
        names.insert((*it)[1]);
    }
    return names;
}

// Defined symbols, as nm reports them for the given options and file.
std::set<std::string> DefinedSymbols(const std::string &options, const char *file) {
    std::string cmd = "nm " + options + " --defined-only '" + file + "' 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    std::set<std::string> names;
    if (p == nullptr) return names;
    char line[1024];
    while (fgets(line, sizeof(line), p)) {
        std::string s(line);
        if (s.find(':') != std::string::npos && s.back() == '\n' &&
            s.find(' ') == std::string::npos) {
            continue;  // an archive member's heading
        }
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        size_t space = s.rfind(' ');
        std::string sym = space == std::string::npos ? s : s.substr(space + 1);
        size_t at = sym.find('@');
        if (at != std::string::npos) sym = sym.substr(0, at);
        if (!sym.empty()) names.insert(sym);
    }
    EXPECT_EQ(pclose(p), 0) << cmd;
    return names;
}

std::set<std::string> DefinedDynamicSymbols() { return DefinedSymbols("-D", CHARGER_LIBRARY_PATH); }

TEST(Exports, OnlyTheListedInterfaceIsExported) {
    const std::set<std::string> allowed = MapGlobals();
    ASSERT_GT(allowed.size(), 60u) << "could not read " << CHARGER_EXPORT_MAP;
    const std::set<std::string> exported = DefinedDynamicSymbols();
    ASSERT_FALSE(exported.empty());
    for (const std::string &sym : exported) {
        if (sym == "CHARGER_INTERFACE_1") continue;  // the version node itself
        EXPECT_TRUE(allowed.count(sym)) << "unexpected export: " << sym;
    }
}

// Every listed function or table the library's code defines is exported: a
// definition that does not see its public declaration would stay hidden.
TEST(Exports, EveryBuiltInterfaceIsExported) {
    const std::set<std::string> allowed = MapGlobals();
    const std::set<std::string> exported = DefinedDynamicSymbols();
    const std::set<std::string> built = DefinedSymbols("-g", CHARGER_ARCHIVE_PATH);
    ASSERT_FALSE(built.empty());
    size_t checked = 0;
    for (const std::string &name : allowed) {
        if (!built.count(name)) continue;  // its subsystem is not built yet
        ++checked;
        EXPECT_TRUE(exported.count(name)) << "defined but not exported: " << name;
    }
    EXPECT_GT(checked, 50u);
}

TEST(Exports, MultibyteFunctionsOfTheCLibraryAreNotReplaced) {
    const std::set<std::string> allowed = MapGlobals();
    const std::set<std::string> exported = DefinedDynamicSymbols();
    for (const char *name : {"wctomb", "mbtowc", "sleep", "property_get", "__android_log_print",
                             "rmt_oeminfo_read", "rmt_oeminfo_write"}) {
        EXPECT_FALSE(allowed.count(name)) << name;
        EXPECT_FALSE(exported.count(name)) << name;
    }
}

}  // namespace
