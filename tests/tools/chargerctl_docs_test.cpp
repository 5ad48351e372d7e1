// chargerctl's man page, made from its help text, its bash completion run in
// bash against the built chargerctl, and README's list of the device's folders
// held to the node list.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalog/nodes.h"
#include "catalog/scenes.h"
#include "chargerctl_fixture.h"
#include "support/file_text.h"

namespace {

using namespace chargerctl_test;

using charger_test::FileText;

// A help text as roff writes it: a hyphen is "\-".
std::string AsRoff(std::string text) {
    // The insert moves the hyphen to at + 1, so the search goes on from at + 2; from at + 1 it
    // would find the same hyphen forever. "--root" becomes "\-\-root".
    for (size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 2)) {
        text.insert(at, "\\");
    }
    return text;
}

TEST(ChargerctlManPage, HoldsTheHelpOfEveryCommand) {
    // An empty page stops the test here, since the later check that "Exit status:" is absent would
    // pass on it.
    const std::string page = FileText(CHARGERCTL_MAN_PAGE);
    ASSERT_FALSE(page.empty());
    EXPECT_NE(page.find(".TH CHARGERCTL \"1\""), std::string::npos);
    EXPECT_NE(page.find("chargerctl \\- read and change battery and charger state"),
              std::string::npos);
    // Each command needs a subsection heading spelled in full, such as .SS "Command get:", so a
    // mention of the command elsewhere in the page does not count. A new command has to be added
    // here by hand.
    for (const char *command :
         {"get", "set", "dump", "status", "watch", "check", "capture", "record", "replay",
          "compare", "report", "scenes", "nodes", "plot"}) {
        SCOPED_TRACE(command);
        EXPECT_NE(page.find(".SS \"Command " + std::string(command) + ":\""), std::string::npos);
    }
    for (const char *option :
         {"--root", "--verbose", "--soh-service", "--help-all", "--version", "--json", "--csv",
          "--interval", "--count", "--svg", "--output", "--compact", "--fail-on", "--duration",
          "--max-size", "--into", "--speed", "--loop"}) {
        SCOPED_TRACE(option);
        // The font marks on both sides pin the whole name: "--help-all" is looked for as
        // "\fB\-\-help\-all\fR", and a longer option that merely starts with the same letters does
        // not match.
        EXPECT_NE(page.find("\\fB" + AsRoff(option) + "\\fR"), std::string::npos);
    }
    // The status figures come from the report's own table, units and all.
    EXPECT_NE(page.find("vbat, in V from \u00b5V"), std::string::npos);
    EXPECT_NE(page.find("batt_cur_fcc over batt_rated_fcc, in %"), std::string::npos);
    // The sections of a man page, in their order; the exit statuses one whole
    // section, not a part of OPTIONS.
    size_t last = 0;
    for (const char *section : {".SH OPTIONS", ".SH \"EXIT STATUS\"", ".SH ENVIRONMENT",
                                ".SH FILES", ".SH EXAMPLES", ".SH \"SEE ALSO\""}) {
        SCOPED_TRACE(section);
        // The newlines around the heading make it a line of its own. The ASSERT has to come before
        // the order check: npos is the largest size_t, so a missing section would pass as "greater
        // than last" and then spoil the sections after it.
        const size_t at = page.find(std::string("\n") + section + "\n");
        ASSERT_NE(at, std::string::npos);
        EXPECT_GT(at, last);
        last = at;
    }
    EXPECT_EQ(page.find("Exit status:"), std::string::npos);
    const size_t exits = page.find(".SH \"EXIT STATUS\"");
    // Cuts out the text from this heading up to ENVIRONMENT. The loop above has already shown that
    // both headings exist in this order; with exits at npos, substr would throw.
    const std::string exitSection = page.substr(exits, page.find(".SH ENVIRONMENT") - exits);
    // Each status is the tag line of a .TP entry. The newline before the number keeps "0" from
    // being found in "10".
    for (const char *status : {"\n0\n", "\n5\n", "\n10\n", "\nSIGINT, SIGTERM\n"}) {
        EXPECT_NE(exitSection.find(std::string(".TP") + status), std::string::npos) << status;
    }
    EXPECT_NE(exitSection.find("dies by it"), std::string::npos);
    for (const char *name : {"CHARGER_DEVICE_ROOT", "ANDROID_LOG_TAGS"}) {
        EXPECT_NE(page.find(".TP\n" + std::string(name) + "\n"), std::string::npos) << name;
    }
    EXPECT_NE(page.find(".BR sysfs (5)"), std::string::npos);
}

// The command the completion runs for 'chargerctl scenes': the built chargerctl,
// or a script that starts it through the emulator of a cross build.
std::string CompletedProgram(const std::string &dir) {
    // The command may be a CMake list, its items parted by ';'. A single item is already a program
    // that bash can start and is returned as it is.
    const std::string command = tools_test::CMakeCommand(CHARGERCTL_PATH);
    if (command.find(';') == std::string::npos) return command;
    std::string script = "#!/bin/sh\nexec";
    std::istringstream items(command);
    // Single quotes keep an item with spaces one word. "emu;-L;/lib;/x/chargerctl" becomes exec
    // 'emu' '-L' '/lib' '/x/chargerctl' "$@", so the completion still starts a single path and its
    // own arguments follow the fixed ones.
    for (std::string item; std::getline(items, item, ';');) script += " '" + item + "'";
    const std::string path = dir + "/chargerctl";
    // The stream is a temporary, closed at the end of this statement. The script is therefore
    // complete, and no longer open for writing, before anything runs it.
    std::ofstream(path) << script << " \"$@\"\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// Runs the completion in bash for the words after "chargerctl" (the last one is
// completed) and gives its answers in order.
std::vector<std::string> Complete(const std::string &program,
                                  const std::vector<std::string> &words) {
    // Sets by hand the variables bash fills before it calls a completion function. The program
    // comes first in COMP_WORDS, in the place of the command name, which is why a cross build
    // needs one path there and not a list.
    std::string script = "source '" COMPLETION_SCRIPT "'\nCOMP_WORDS=('" + program + "'";
    // The quotes keep an empty word as an element of its own. That is how a case says that nothing
    // has been typed yet for the next word.
    for (const std::string &w : words) script += " '" + w + "'";
    // COMP_CWORD is the index of the last word: for the program, "get" and "cap" it is 2. The
    // answers are printed one to a line, so an answer with a newline in it would count as two.
    script +=
        ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n_chargerctl\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    // Without the two options, the startup files of whoever runs the test could define other
    // completions or print text of their own.
    tools_test::RunResult r =
        tools_test::RunHost("/bin/bash", {"--norc", "--noprofile", "-c", script});
    EXPECT_EQ(r.status, 0) << r.err;
    // Text on stderr would land in the middle of the line a user is typing, so the completion has
    // to be silent even when it has no answer.
    EXPECT_EQ(r.err, "");
    std::vector<std::string> answers = Lines(r.out);
    // With an empty COMPREPLY, printf still runs its format once and prints one blank line. That
    // single empty string means no answers.
    if (answers == std::vector<std::string>{""}) answers.clear();
    return answers;
}

// Scene names whose read route or write family is not "none", with a prefix.
std::vector<std::string> ScenesBeginning(const std::string &prefix, bool writable) {
    std::vector<std::string> names;
    // The names keep the order of kScenes. The cases compare whole lists, so the completion has to
    // offer scenes in that order too.
    for (const kv::Scene &scene : kv::kScenes) {
        const KvSceneRoute &route = kv::RouteOf(scene);
        const bool fits =
            writable ? route.write != KvWriteFamily::kNoHandler : route.read != KvReadRoute::kNone;
        // rfind from position 0 can only match at the start, and it minds case: "Bat" finds
        // Battery_SN, while "ba" does not.
        if (fits && std::string(scene.name).rfind(prefix, 0) == 0) names.push_back(scene.name);
    }
    return names;
}

TEST_F(ChargerctlTest, BashCompletesCommandsOptionsAndSceneNames) {
    // The path cases complete dir_ + "/ro" and expect "roots" alone, so nothing else in dir_ may
    // begin with "ro". The inner phone2 serves the case that completes one level deeper.
    fs::create_directories(dir_ + "/roots/phone2");
    const std::string program = CompletedProgram(dir_);
    using Words = std::vector<std::string>;
    struct Case {
        Words words;
        Words answers;
    };
    // Answers are compared in order and in full, so a new option changes each "--" case of the
    // commands that take it. "--root" is tried in two forms because bash splits words at "=" by
    // default: once as the three words "--root", "=" and the path, and once joined, where the
    // answer must repeat "--root=".
    const Case cases[] = {
        {{""},
         {"get", "set", "dump", "status", "watch", "check", "capture", "record", "replay",
          "compare", "report", "scenes", "nodes", "plot"}},
        {{"ch"}, {"check"}},
        {{"check", "--"},
         {"--help", "--help-all", "--version", "--root", "--verbose", "--soh-service", "--json",
          "--compact", "--fail-on"}},
        {{"check", "--fail-on", "w"}, {"warning"}},
        {{"check", "--fail-on", "warning", "--j"}, {"--json"}},
        {{"ca"}, {"capture"}},
        {{"re"}, {"record", "replay", "report"}},
        {{"record", dir_ + "/ro"}, {dir_ + "/roots"}},
        {{"record", dir_ + "/roots", "cap"}, {"capacity"}},
        {{"record", "--"},
         {"--help", "--help-all", "--version", "--root", "--verbose", "--soh-service", "--interval",
          "--count", "--duration", "--max-size"}},
        {{"record", dir_ + "/roots", "--duration", ""}, {}},
        {{"replay", dir_ + "/ro"}, {dir_ + "/roots"}},
        {{"replay", dir_ + "/roots", "--into", dir_ + "/ro"}, {dir_ + "/roots"}},
        {{"replay", "--"}, {"--help", "--help-all", "--version", "--into", "--speed", "--loop"}},
        {{"compare", dir_ + "/roots", dir_ + "/ro"}, {dir_ + "/roots"}},
        {{"compare", "--"}, {"--help", "--help-all", "--version", "--json", "--compact"}},
        {{"report", dir_ + "/roots", dir_ + "/ro"}, {dir_ + "/roots"}},
        {{"report", "-o", dir_ + "/ro"}, {dir_ + "/roots"}},
        {{"report", "--"}, {"--help", "--help-all", "--version", "--output"}},
        {{"pl"}, {"plot"}},
        {{"plot", dir_ + "/ro"}, {dir_ + "/roots"}},
        {{"plot", "--"}, {"--help", "--help-all", "--version", "--output"}},
        {{"plot", "-o", dir_ + "/ro"}, {dir_ + "/roots"}},
        {{"watch", "capacity", "--svg", dir_ + "/ro"}, {dir_ + "/roots"}},
        {{"watch", "capacity", "--svg", dir_ + "/roots", "ba"}, ScenesBeginning("ba", false)},
        {{"no"}, {"nodes"}},
        {{"nodes", "--"},
         {"--help", "--help-all", "--version", "--json", "--compact", "--sepolicy", "--domain",
          "--init-rc", "--root"}},
        {{"nodes", "--sepolicy", "--root", dir_ + "/ro"}, {dir_ + "/roots"}},
        {{"nodes", "--sepolicy", "--domain", ""}, {}},  // a name of the caller's own
        {{"nodes", "--sepolicy", "--domain", "d", "--i"}, {"--init-rc"}},
        {{"st"}, {"status"}},
        {{"-v", "--root", root_, "wa"}, {"watch"}},
        {{"get", "cap"}, {"capacity"}},
        {{"get", "Bat"}, {"Battery_SN"}},
        {{"get", "ba"}, ScenesBeginning("ba", false)},
        {{"get", "capacity", "batt_t"}, {"batt_temp", "batt_type"}},
        {{"watch", "--interval", "1", "vb"}, {"vbat"}},
        {{"get", "chr"}, {}},  // chrg_enable has no read route
        {{"set", "chr"}, {"chrg_enable"}},
        {{"set", "ba"}, ScenesBeginning("ba", true)},
        {{"set", "iin", ""}, {}},  // the value is not a scene
        {{"--interval", ""}, {}},
        {{"get", "--"},
         {"--help", "--help-all", "--version", "--root", "--verbose", "--soh-service", "--json",
          "--compact"}},
        {{"watch", "--c"}, {"--compact", "--csv", "--count"}},
        {{"scenes", "--"}, {"--help", "--help-all", "--version", "--json", "--compact"}},
        {{"--root", dir_ + "/ro"}, {dir_ + "/roots"}},
        {{"--root", "=", dir_ + "/roots/ph"}, {dir_ + "/roots/phone2"}},
        {{"--root=" + dir_ + "/ro"}, {"--root=" + dir_ + "/roots"}},
        {{"--", "get", "--j"}, {}},
        {{"capture", dir_ + "/ro"}, {dir_ + "/roots"}},
        {{"capture", dir_ + "/roots", ""}, {}},  // one DIR only
        {{"capture", "--"},
         {"--help", "--help-all", "--version", "--root", "--verbose", "--soh-service"}},
    };
    for (const Case &c : cases) {
        // The quotes make an empty last word visible in a failure message.
        std::string label;
        for (const std::string &w : c.words) label += "'" + w + "' ";
        SCOPED_TRACE(label);
        EXPECT_EQ(Complete(program, c.words), c.answers);
    }
    // Some answers above come from ScenesBeginning itself. An empty result there would agree with
    // a completion that offers nothing, so the prefix must really match a good number of scenes.
    EXPECT_GE(ScenesBeginning("ba", false).size(), 8u);
}

// The prefix of every row of the node list, as the list spells it.
#define KV_ROW_PREFIX(ident, prefix, rest, direction, ...) KV_NODE_PREFIX_##prefix,
// KV_NODE_LIST expands the macro once for each row, and the macro pastes the row's prefix word
// onto KV_NODE_PREFIX_. Rows that share a folder repeat it here; the set in the test below drops
// the repeats.
constexpr const char *kRowPrefixes[] = {KV_NODE_LIST(KV_ROW_PREFIX)};
#undef KV_ROW_PREFIX

// README's SELinux paragraph names the folders of the device's files and
// leaves the files to 'chargerctl nodes': its folders are the node list's
// prefixes, a prefix inside another one's folder counted with that one.
TEST(ChargerctlReadme, SelinuxFoldersAreTheNodeListsPrefixes) {
    std::istringstream readme(FileText(README_PATH));
    std::string paragraph;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        // Each "## " heading opens or closes the section. A "### " heading does not match, so a
        // subsection stays inside it.
        if (line.rfind("## ", 0) == 0) inSection = line == "## On a device";
        if (!inSection) continue;
        if (line.rfind("- SELinux access", 0) == 0) {
            paragraph = line;
        } else if (!paragraph.empty() && line.rfind("  ", 0) == 0) {
            // Lines indented by two spaces continue the list item, and the first other line of the
            // section ends it. The joined text gains spaces at each break, so a folder name has to
            // stand on one line of README to be recognized.
            paragraph += " " + line;
        } else if (!paragraph.empty()) {
            break;
        }
    }
    ASSERT_FALSE(paragraph.empty()) << "no SELinux paragraph under \"## On a device\"";
    EXPECT_NE(paragraph.find("`chargerctl nodes`"), std::string::npos) << paragraph;
    std::set<std::string> named;
    // Takes the quotes in pairs: the next opening quote is looked for after the last closing one.
    // An odd quote fails the test instead of shifting the pairs that follow.
    for (size_t open = paragraph.find('"'); open != std::string::npos;) {
        const size_t close = paragraph.find('"', open + 1);
        ASSERT_NE(close, std::string::npos) << paragraph;
        const std::string quoted = paragraph.substr(open + 1, close - open - 1);
        // Only quoted text that ends in '/' counts as a folder; other quoted words in the
        // paragraph are passed over.
        if (!quoted.empty() && quoted.back() == '/') named.insert(quoted);
        open = paragraph.find('"', close + 1);
    }
    std::set<std::string> prefixes(std::begin(kRowPrefixes), std::end(kRowPrefixes));
    std::set<std::string> folders;
    for (const std::string &p : prefixes) {
        // A string is a prefix of itself, hence q != p. Of "/a/", "/a/b/" and "/a/b/c/" only "/a/"
        // is kept.
        const bool inner = std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string &q) {
            return q != p && p.rfind(q, 0) == 0;
        });
        if (!inner) folders.insert(p);
    }
    // Equal sets check both ways: a folder missing from README fails, and so does one that README
    // names and the node list no longer has.
    EXPECT_EQ(named, folders);
    EXPECT_GE(folders.size(), 10u);
}

}  // namespace
