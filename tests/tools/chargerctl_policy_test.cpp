// chargerctl nodes --sepolicy and --init-rc on a copy of the phone whose
// class folders are links into /sys/devices, as on a device (one relative
// link, one absolute), directly and through a capture of it; and the path
// resolution below a root they rest on.
#include <unistd.h>

#include <set>

#include "catalog/nodes.h"
#include "chargerctl_fixture.h"
#include "node_policy.h"

namespace chargerctl_test {
namespace {

// The class folders the linked phone moves into /sys/devices, and where.
struct Move {
    // Both folders are device paths without a trailing slash; RealPath adds the slash it needs.
    const char *classFolder;
    const char *realFolder;
    // An absolute link holds the device's own path, such as /sys/devices/..., without the scratch
    // root. Followed by the host it would leave the copy, so it only works when the program itself
    // resolves links below the root.
    bool absoluteLink;
};
// The battery link is made relative, "../../devices/platform/soc/battery/power_supply/battery" as
// seen from /sys/class/power_supply. The interface link is absolute.
constexpr Move kMoves[] = {
    {"/sys/class/power_supply/battery", "/sys/devices/platform/soc/battery/power_supply/battery",
     false},
    {"/sys/class/kv_power/interface", "/sys/devices/platform/kv_power/interface", true},
};

// A device path as the linked phone's kernel resolves it.
std::string RealPath(std::string path) {
    // Works from the table alone and asks neither the file system nor chargerctl, so the expected
    // paths do not depend on the resolution under test. The slash added to the folder keeps a
    // neighbour such as "battery2" from matching, and substr keeps that slash:
    // ".../battery/capacity" gives realFolder + "/capacity". Other paths come back unchanged.
    for (const Move &move : kMoves) {
        const std::string folder = std::string(move.classFolder) + "/";
        if (path.rfind(folder, 0) == 0) return move.realFolder + path.substr(folder.size() - 1);
    }
    return path;
}

// The result has no trailing slash: "/a/b/c" gives "/a/b". The path must contain a slash.
std::string FolderOf(const std::string &path) { return path.substr(0, path.rfind('/')); }

// True for kCreate as well, so a caller that treats created files apart has to test for kCreate
// first.
bool Writes(KvNodeDirection d) { return d != KvNodeDirection::kRead; }

// The lines of one "# ==== NAME ====" part, comments and blank lines left out.
std::vector<std::string> Part(const std::string &text, const std::string &name) {
    // A part runs from its heading to the next "# ==== " line, whatever that one names. A name
    // without a heading gives an empty list, not a failure.
    std::vector<std::string> lines;
    bool in = false;
    for (const std::string &line : Lines(text)) {
        if (line.rfind("# ==== ", 0) == 0) {
            in = line == "# ==== " + name + " ====";
            continue;
        }
        if (in && !line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

// Turns the plain class folders of the copy into links, so that a node's catalogue path and its
// real path differ, as they do on a device.
class LinkedPhoneTest : public ChargerctlTest {
  protected:
    void SetUp() override {
        ChargerctlTest::SetUp();
        // A failed ASSERT in the base leaves only the base's SetUp. Without this check the moves
        // would go on, and with root_ still empty they would name the host's own /sys.
        if (HasFatalFailure()) return;
        for (const Move &move : kMoves) {
            const fs::path real = root_ + move.realFolder;
            // The order matters: rename needs the parent of the new place to exist, and the link
            // can only be made once the rename has freed the old name.
            fs::create_directories(real.parent_path());
            fs::rename(root_ + move.classFolder, real);
            const fs::path link = root_ + move.classFolder;
            fs::create_directory_symlink(move.absoluteLink ? fs::path(move.realFolder)
                                                           : fs::relative(real, link.parent_path()),
                                         link);
        }
    }
};

// Reads the printed policy into a map from real path to label, then walks the node list and asks
// for a label and a fitting rule for each kernel node. The two sizes are compared at the end, so a
// label for a path outside the list fails as well.
TEST_F(LinkedPhoneTest, EveryNodeIsLabelledOnceAtItsRealPathAndEveryWriteHasARule) {
    const tools_test::RunResult run =
        Chargerctl({"--root", "{root}", "nodes", "--sepolicy", "--domain", "vendor_charger_app"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> genfs = Part(run.out, "genfs_contexts");
    const std::vector<std::string> files = Part(run.out, "file_contexts");
    const std::vector<std::string> te = Part(run.out, "vendor_charger_app.te");
    // genfscon FS PATH CONTEXT, by path; none twice.
    std::map<std::string, std::string> typeOf;
    for (const std::string &line : genfs) {
        const std::vector<std::string> w = Words(line);
        ASSERT_EQ(w.size(), 4u) << line;
        ASSERT_EQ(w[0], "genfscon") << line;
        // genfscon paths start at the mount point of their file system, so the mount point is put
        // back: "sysfs /devices/x" becomes "/sys/devices/x". A file system other than sysfs is
        // read as proc.
        const std::string path = (w[1] == "sysfs" ? "/sys" : "/proc") + w[2];
        EXPECT_TRUE(typeOf.emplace(path, w[3]).second) << "labelled twice: " << path;
    }
    std::set<std::string> fileRegexes;
    for (const std::string &line : files) {
        // The first word of a file_contexts line is its path expression. Part has dropped blank
        // lines, so at(0) finds a word.
        EXPECT_TRUE(fileRegexes.insert(Words(line).at(0)).second) << line;
    }
    size_t sysfsNodes = 0;
    for (const kv::NodeRow &row : kv::kNodeRows) {
        SCOPED_TRACE(row.path);
        const std::string real = RealPath(row.path);
        // Nodes in /sys and /proc are labelled through genfs_contexts, and files elsewhere through
        // file_contexts.
        const bool kernel = real.rfind("/sys/", 0) == 0 || real.rfind("/proc/", 0) == 0;
        if (!kernel) {
            // A file the program creates may not exist yet, so its folder is labelled with all
            // below it: "/data/x/f" expects "/data/x(/.*)?". The expression is compared as text
            // and is not matched against paths.
            const std::string regex =
                row.direction == KvNodeDirection::kCreate ? FolderOf(real) + "(/.*)?" : real;
            EXPECT_EQ(fileRegexes.count(regex), 1u);
            continue;
        }
        // Counts the /proc nodes too, in spite of its name, because typeOf holds both.
        ++sysfsNodes;
        auto label = typeOf.find(real);
        ASSERT_NE(label, typeOf.end()) << "not labelled at " << real;
        // u:object_r:TYPE:s0, with an allow rule for the direction.
        const std::string type = label->second.substr(11, label->second.size() - 14);
        // The type is what is left of the context without the 11 characters of "u:object_r:" and
        // the 3 of ":s0", 14 in all. The ":file {" right after it keeps a type from matching a
        // longer one that begins the same way.
        const std::string rulePrefix = "allow vendor_charger_app " + type + ":file {";
        auto rule = std::find_if(te.begin(), te.end(),
                                 [&](const std::string &l) { return l.rfind(rulePrefix, 0) == 0; });
        ASSERT_NE(rule, te.end()) << "no rule for " << type;
        // The check goes both ways: a node that is only read must not be given write. Only the
        // first rule for a type is looked at, so nodes that share a type must also share their
        // direction. The spaces make the permission a whole word.
        EXPECT_EQ(rule->find(" write ") != std::string::npos, Writes(row.direction)) << *rule;
        EXPECT_EQ(rule->find(" read ") != std::string::npos,
                  row.direction != KvNodeDirection::kWrite)
            << *rule;
    }
    EXPECT_EQ(typeOf.size(), sysfsNodes);  // one line per node: no two share a real path here
    // Two paths written out in full, one behind the relative link and one behind the absolute
    // link, so that a wrong row in kMoves cannot hide a wrong label.
    EXPECT_EQ(typeOf.count("/sys/devices/platform/soc/battery/power_supply/battery/capacity"), 1u);
    EXPECT_EQ(typeOf.count("/sys/devices/platform/kv_power/interface/enable_charger"), 1u);
    EXPECT_EQ(Part(run.out, "property_contexts"),
              (std::vector<std::string>{
                  "vendor.soh_service    u:object_r:vendor_soh_prop:s0 exact string",
                  "vendor.soh_board_status    u:object_r:vendor_soh_prop:s0 exact string"}));
    EXPECT_EQ(Part(run.out, "service_contexts"),
              (std::vector<std::string>{"soh.service    u:object_r:soh_service:s0"}));
}

// Sorts the init lines into sets by command and compares those with sets built from the node list,
// so a node left out and a node too many both fail.
TEST_F(LinkedPhoneTest, InitLinesNameEveryWrittenNodeAndOnlyThose) {
    const tools_test::RunResult run = Chargerctl({"--root", "{root}", "nodes", "--init-rc"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> chowned, chmodded, made;
    std::string section;
    for (const std::string &line : Lines(run.out)) {
        const std::vector<std::string> w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        if (w[0] == "on") {
            // The trigger holds for the lines after it until the next "on". A chown or mkdir
            // before the first trigger finds section empty and fails.
            section = w.at(1);
        } else if (w[0] == "chown") {
            ASSERT_EQ(w.size(), 4u) << line;
            EXPECT_EQ(section, "boot") << line;
            EXPECT_EQ(w[1] + " " + w[2], "system system") << line;
            // insert reports false for a path already in the set, which catches a node that is
            // given to system twice.
            EXPECT_TRUE(chowned.insert(w[3]).second) << line;
        } else if (w[0] == "chmod") {
            ASSERT_EQ(w.size(), 3u) << line;
            EXPECT_TRUE(chmodded.insert(w[2]).second) << line;
        } else if (w[0] == "mkdir") {
            EXPECT_EQ(section, "post-fs-data") << line;
            made.insert(w.at(1));
        } else {
            // A new kind of init command fails here until it gets a branch of its own.
            ADD_FAILURE() << "unexpected line: " << line;
        }
    }
    std::set<std::string> written, createdIn;
    for (const kv::NodeRow &row : kv::kNodeRows) {
        // kCreate comes first because Writes is true for it too. A created file may not be there
        // at boot to take an owner or a mode, so its folder is expected in a mkdir line instead.
        if (row.direction == KvNodeDirection::kCreate) {
            createdIn.insert(FolderOf(RealPath(row.path)));
        } else if (Writes(row.direction)) {
            written.insert(RealPath(row.path));
        }
    }
    EXPECT_EQ(chowned, written);
    EXPECT_EQ(chmodded, written);
    EXPECT_EQ(made, createdIn);
    // The modes follow the direction: 0220 lets owner and group write but not read, 0660 lets them
    // do both. The newline ends the path, so a longer name does not match.
    EXPECT_NE(run.out.find("chmod 0220 /sys/devices/platform/kv_power/interface/enable_charger\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("chmod 0660 /sys/devices/platform/kv_power/interface/eeprom_rt\n"),
              std::string::npos);
}

// A capture made on the device is enough off it: its manifest holds each
// node's real path, so the policy from the capture labels what the policy
// made on the device labels.
TEST_F(LinkedPhoneTest, ACaptureGivesThePolicyOfTheDevice) {
    // The capture lies inside dir_, so TearDown removes it together with the phone's copy.
    const std::string capture = dir_ + "/capture";
    const tools_test::RunResult captured = Chargerctl({"--root", "{root}", "capture", capture});
    ASSERT_EQ(captured.status, 0) << captured.err;
    Json::Value manifest;
    ASSERT_TRUE(ParseStrictJson(charger_test::FileText(capture + "/capture.json"), manifest));
    size_t resolved = 0;
    for (const Json::Value &item : manifest["items"]) {
        // Other kinds of item, and nodes without a resolved path, are passed over. The count below
        // keeps the loop from passing on a manifest that resolved nothing.
        if (item["kind"].asString() != "node" || !item.isMember("resolved_path")) continue;
        EXPECT_EQ(item["resolved_path"].asString(), RealPath(item["path"].asString()));
        ++resolved;
    }
    EXPECT_GE(resolved, 60u);
    for (const char *form : {"--sepolicy", "--init-rc"}) {
        SCOPED_TRACE(form);
        // The two runs differ only in their root: the linked phone, then the capture. Without
        // --domain the rules are printed under the name chargerctl, hence the part "chargerctl.te"
        // below.
        const tools_test::RunResult device = Chargerctl({"--root", "{root}", "nodes", form});
        const tools_test::RunResult replay = Chargerctl({"--root", capture, "nodes", form});
        ASSERT_EQ(device.status, 0) << device.err;
        ASSERT_EQ(replay.status, 0) << replay.err;
        for (const char *part : {"genfs_contexts", "file_contexts", "chargerctl.te"}) {
            EXPECT_EQ(Part(replay.out, part), Part(device.out, part)) << part;
        }
        // A line with '#' anywhere in it is dropped, not just one that starts with it. The
        // comments differ by design, since the replayed output names its manifest.
        std::vector<std::string> deviceLines, replayLines;  // the init lines, no comments
        for (const std::string &l : Lines(device.out)) {
            if (l.find('#') == std::string::npos) deviceLines.push_back(l);
        }
        for (const std::string &l : Lines(replay.out)) {
            if (l.find('#') == std::string::npos) replayLines.push_back(l);
        }
        EXPECT_EQ(replayLines, deviceLines);
        // Shows that the paths came from the manifest and not from a search of the capture's
        // folders.
        EXPECT_NE(replay.out.find("from the capture manifest " + capture + "/capture.json"),
                  std::string::npos);
    }
}

TEST_F(ChargerctlTest, PolicyOptionsAndRootsAreChecked) {
    // Two bad roots: a folder whose capture.json breaks off in the middle of the JSON, and below
    // it a plain file where a folder is needed.
    fs::create_directories(dir_ + "/broken");
    { std::ofstream(dir_ + "/broken/capture.json") << "{\"items\": ["; }
    { std::ofstream(dir_ + "/file") << "x"; }
    // Wrong options end with status 2 and unusable roots with 4. "9lives" starts with a digit, and
    // "a;allow" holds a ';' that would end a policy statement if it were printed as a name.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char *error;
    } cases[] = {
        {{"nodes", "--domain", "d"}, 2, "option --domain needs --sepolicy"},
        {{"nodes", "--sepolicy", "--domain", "9lives"}, 2, "option --domain needs an SELinux"},
        {{"nodes", "--sepolicy", "--domain", "a;allow"}, 2, "option --domain needs an SELinux"},
        {{"nodes", "--json", "--sepolicy"}, 2, "exclude each other"},
        {{"nodes", "--sepolicy", "--init-rc"}, 2, "exclude each other"},
        {{"get", "--init-rc", "capacity"}, 2, "option --init-rc applies to nodes only"},
        {{"--root", dir_ + "/file", "nodes", "--sepolicy"}, 4, "is not a directory"},
        {{"--root", dir_ + "/broken", "nodes", "--init-rc"}, 4, "not a capture manifest"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.at(c.args.size() - 1));
        const tools_test::RunResult run = Chargerctl(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        // Nothing may reach stdout on an error, so output sent to a file cannot pass for a short
        // but valid policy.
        EXPECT_EQ(run.out, "");
    }
}

// The resolution itself, below a root with links of every kind.
TEST(ResolveBelowRoot, FollowsLinksAsTheKernelDoesWithinTheRoot) {
    const std::string root = charger_test::MakeScratchDir("resolve");
    // With an empty root, the folders and links below would be made in the host's own tree.
    ASSERT_FALSE(root.empty());
    fs::create_directories(root + "/sys/devices/bat/power_supply/battery");
    { std::ofstream(root + "/sys/devices/bat/power_supply/battery/capacity") << "87\n"; }
    fs::create_directories(root + "/sys/class/power_supply");
    // A relative target counts from the folder that holds the link: from /sys/class/power_supply,
    // "../.." leads to /sys.
    fs::create_directory_symlink("../../devices/bat/power_supply/battery",
                                 root + "/sys/class/power_supply/battery");
    // An absolute target starts again at the given root, not at the host's.
    fs::create_directory_symlink("/sys/devices/bat", root + "/absolute");
    // Climbs further than the root is deep. ".." at the root stays there, as it does at "/", so
    // the link ends at /sys/class below the root.
    fs::create_directory_symlink("../../../../sys/class", root + "/escape");
    // The link names itself, so following it would not end; the expected result is an empty path.
    fs::create_symlink("loop", root + "/loop");
    struct Case {
        const char *path;
        const char *resolved;
        // Says whether the whole path exists. Where a part is missing, the links before it are
        // still followed and the rest is added as written: "battery/none/more" keeps "none/more"
        // behind the real folder. A loop and a path without a leading '/' give an empty result and
        // false.
        bool complete;
    } cases[] = {
        {"/sys/class/power_supply/battery/capacity",
         "/sys/devices/bat/power_supply/battery/capacity", true},
        {"/sys/class/power_supply/battery/../battery/capacity",
         "/sys/devices/bat/power_supply/battery/capacity", true},
        {"/absolute/power_supply/battery", "/sys/devices/bat/power_supply/battery", true},
        {"/escape/power_supply/battery/capacity", "/sys/devices/bat/power_supply/battery/capacity",
         true},
        {"/sys/class/power_supply/battery/none/more",
         "/sys/devices/bat/power_supply/battery/none/more", false},
        {"/sys/class/power_supply/usb/online", "/sys/class/power_supply/usb/online", false},
        {"/loop/x", "", false},
        {"sys/class", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // Starts as the opposite of the expected value, so a call that leaves it unset fails.
        bool complete = !c.complete;
        EXPECT_EQ(chargerctl::ResolveBelowRoot(root, c.path, &complete), c.resolved);
        EXPECT_EQ(complete, c.complete);
    }
    charger_test::RemoveScratchDir(root);
}

}  // namespace
}  // namespace chargerctl_test
