// The libcutils stand-in: properties are the key=value lines of the device
// root's "properties" file, read afresh at every call.
#include <cutils/properties.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host_root.h"
#include "support/device_root_fixture.h"
#include "support/file_text.h"

namespace {

namespace fs = std::filesystem;

// The tests put a properties file under the fixture's root, call property_get and property_set on
// it, and compare return values, buffer contents and the file's exact text. Tests with threads,
// killed child processes and planted links also call RootNames, which shows whether a set left a
// temporary file beside the real one. The last test stands outside the fixture because it needs
// the root variable unset.
class PropertiesTest : public charger_test::DeviceRootTest {
  protected:
    // Lists the root's direct entries by bare name. Comparing the whole set with {"properties"}
    // makes a leftover of whatever name fail the test.
    std::set<std::string> RootNames() const {
        std::set<std::string> names;
        for (const fs::directory_entry &e : fs::directory_iterator(Root()))
            names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(PropertiesTest, GetReturnsValueLengthOrDefault) {
    WriteNode("/properties", "# comment\nvendor.soh_service=start\nempty=\nvendor.soh=x\n");
    char value[PROPERTY_VALUE_MAX] = {};
    // The return value is the length of the text put in the buffer. A key with an empty value
    // counts as found, so the second lookup gives 0 and not the default.
    EXPECT_EQ(property_get("vendor.soh_service", value, "dflt"), 5);
    EXPECT_STREQ(value, "start");
    EXPECT_EQ(property_get("empty", value, "dflt"), 0);
    EXPECT_STREQ(value, "");
    EXPECT_EQ(property_get("vendor", value, "dflt"), 4);  // no prefix matches
    EXPECT_STREQ(value, "dflt");
    EXPECT_EQ(property_get("missing", value, nullptr), 0);
    EXPECT_STREQ(value, "");
}

TEST_F(PropertiesTest, LongValuesStopAt91Characters) {
    std::string longValue(200, 'v');
    WriteNode("/properties", "long=" + longValue + "\n");
    // Eight spare bytes follow the size a caller must provide, and the 0x7f fill makes a write
    // into the first of them visible.
    char value[PROPERTY_VALUE_MAX + 8];
    memset(value, 0x7f, sizeof(value));
    EXPECT_EQ(property_get("long", value, nullptr), PROPERTY_VALUE_MAX - 1);
    EXPECT_EQ(std::string(value), std::string(PROPERTY_VALUE_MAX - 1, 'v'));
    EXPECT_EQ(value[PROPERTY_VALUE_MAX], 0x7f);  // nothing beyond the terminator
}

TEST_F(PropertiesTest, ReadAfreshAndSetKeepsOtherKeys) {
    char value[PROPERTY_VALUE_MAX];
    // No file exists yet, and that counts as a missing key, not as a failed read: the default
    // comes back with its length, 4.
    EXPECT_EQ(property_get("a", value, "none"), 4);
    WriteNode("/properties", "a=1\nb=2\n");
    EXPECT_EQ(property_get("a", value, nullptr), 1);
    EXPECT_EQ(property_set("a", "changed"), 0);
    EXPECT_EQ(property_set("c", "3"), 0);
    // A changed key keeps its place in the file and a new key goes to the end.
    EXPECT_EQ(ReadNode("/properties"), "a=changed\nb=2\nc=3\n");
    EXPECT_EQ(property_get("a", value, nullptr), 7);
    EXPECT_STREQ(value, "changed");
}

TEST_F(PropertiesTest, SetRefusesBadInput) {
    EXPECT_EQ(property_set(nullptr, "v"), -1);
    EXPECT_EQ(property_set("k", nullptr), -1);
    EXPECT_EQ(property_set("k=x", "v"), -1);
    EXPECT_EQ(property_set("k", "line\nbreak"), -1);
    // A value of PROPERTY_VALUE_MAX characters would leave no room for the terminator in a
    // reader's buffer.
    EXPECT_EQ(property_set("k", std::string(PROPERTY_VALUE_MAX, 'v').c_str()), -1);
    EXPECT_FALSE(NodeExists("/properties"));
}

// Setters on threads of one process each keep the others' keys, and a
// reader meanwhile always finds the file whole.
TEST_F(PropertiesTest, ConcurrentSettersLoseNoKey) {
    constexpr int kSetters = 8;
    constexpr int kSets = 100;
    WriteNode("/properties", "fixed=1\n");
    std::atomic<int> failedSets{0};
    std::atomic<int> badReads{0};
    std::atomic<int> setting{kSetters};
    std::vector<std::thread> threads;
    for (int t = 0; t < kSetters; ++t) {
        threads.emplace_back([&, t] {
            const std::string key = "key" + std::to_string(t);
            for (int i = 0; i < kSets; ++i) {
                // Failures are counted rather than asserted, so that a setter still reaches the
                // decrement below; without it the reader would loop for ever.
                if (property_set(key.c_str(), std::to_string(i).c_str()) != 0) ++failedSets;
            }
            --setting;
        });
    }
    threads.emplace_back([&] {
        while (setting.load() > 0) {
            char value[PROPERTY_VALUE_MAX] = {};
            // No setter touches this key, so another result means that the reader met a missing or
            // partly written file.
            if (property_get("fixed", value, nullptr) != 1 || strcmp(value, "1") != 0) ++badReads;
        }
    });
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(failedSets.load(), 0);
    EXPECT_EQ(badReads.load(), 0);
    for (int t = 0; t < kSetters; ++t) {
        char value[PROPERTY_VALUE_MAX] = {};
        // The last value of each setter is kSets - 1, which is 99, hence a length of 2.
        EXPECT_EQ(property_get(("key" + std::to_string(t)).c_str(), value, nullptr), 2);
        EXPECT_STREQ(value, "99") << "key" << t;
    }
    EXPECT_EQ(RootNames(), std::set<std::string>{"properties"});
}

// A setter killed while it writes leaves its temporary file, which the next
// set removes.
TEST_F(PropertiesTest, KilledSettersLeaveNothingBehind) {
    // The filler makes every rewrite longer, which gives a kill more chance to land inside one. It
    // also has to survive unchanged, as the last check shows.
    std::string text;
    while (text.size() < 60000) text += "filler" + std::to_string(text.size()) + "=x\n";
    WriteNode("/properties", text);
    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no exit, so the child cannot return into the test runner; only the
            // signal ends it.
            for (int i = 0;; ++i) property_set("k", std::to_string(i).c_str());
        }
        // The delay grows from 2 to 13 milliseconds over the rounds, to stop the child at
        // different points.
        usleep(2000 + round * 1000);
        kill(child, SIGKILL);
        // Once the child is reaped it can no longer write, so the final set works without a rival.
        waitpid(child, nullptr, 0);
    }
    ASSERT_EQ(property_set("k", "last"), 0);
    EXPECT_EQ(RootNames(), std::set<std::string>{"properties"});
    EXPECT_EQ(ReadNode("/properties"), text + "k=last\n");
}

// A link planted at the file's name or at a temporary file's name leads no
// write out of the root: the file is replaced, the temporary link removed.
TEST_F(PropertiesTest, PlantedLinksAreNeitherFollowedNorKept) {
    const std::string outside = Root() + "-outside";
    charger_test::WriteHostFile(outside, "a=1\n");
    const std::string pid = std::to_string(getpid());
    // The second name carries this process's own pid and the third fixed numbers, so both have to
    // be cleared whichever process they seem to belong to.
    for (const std::string &planted :
         {std::string("properties"), "properties.tmp." + pid, std::string("properties.tmp.1.0")}) {
        SCOPED_TRACE(planted);
        ClearProperties();
        // When the link is the properties file itself, a=1 is read through it from the outside
        // file. All three rounds therefore expect the same text.
        if (planted != "properties") WriteNode("/properties", "a=1\n");
        fs::create_symlink(outside, HostPath("/" + planted));
        ASSERT_EQ(property_set("b", "2"), 0);
        EXPECT_FALSE(fs::is_symlink(HostPath("/properties")));
        EXPECT_EQ(ReadNode("/properties"), "a=1\nb=2\n");
        EXPECT_EQ(RootNames(), std::set<std::string>{"properties"});
    }
    EXPECT_EQ(charger_test::FileText(outside), "a=1\n");
    fs::remove(outside);
}

// A file larger than the stand-in reads, /dev/zero above all, is a failed
// read: nothing is looked up in it and nothing is rewritten.
TEST_F(PropertiesTest, OversizedFileIsAFailedRead) {
    // The first line takes 4 bytes, so the text comes to exactly kMaxRootFileSize and is still
    // read; the newline added later is the one byte too many.
    const std::string fits = "a=1\n" + std::string(charger_host::kMaxRootFileSize - 4, '#');
    WriteNode("/properties", fits);
    char value[PROPERTY_VALUE_MAX] = {};
    EXPECT_EQ(property_get("a", value, "d"), 1);
    WriteNode("/properties", fits + "\n");
    for (bool zero : {false, true}) {
        SCOPED_TRACE(zero ? "/dev/zero" : "one byte too many");
        if (zero) {
            ClearProperties();
            fs::create_symlink("/dev/zero", HostPath("/properties"));
        }
        // The old text shows that a failed read empties the buffer, and that the default "d" is
        // not used then.
        strcpy(value, "old");
        EXPECT_EQ(property_get("a", value, "d"), -1);
        EXPECT_STREQ(value, "");
        EXPECT_EQ(property_set("b", "2"), -1);
    }
    // The refused set has not replaced the link with a file of its own.
    EXPECT_TRUE(fs::is_symlink(HostPath("/properties")));
    ClearProperties();
    MakeUnreadable("/properties");
    EXPECT_EQ(property_get("a", value, "d"), -1);
    EXPECT_EQ(property_set("b", "2"), -1);
}

// A FIFO as the properties file is a failed read at once, for the lookup and
// for a setter, which leaves it in place.
TEST_F(PropertiesTest, AFifoIsAFailedReadWithoutBlocking) {
    MakeFifo("/properties");
    // The child's status adds 1 for a wrong lookup and 2 for a wrong set, so 3 would mean that
    // both went wrong.
    EXPECT_EQ(charger_test::ForkedStatus([] {
                  char value[PROPERTY_VALUE_MAX] = "x";
                  const bool got =
                      property_get("vendor.soh_service", value, "stop") == -1 && value[0] == '\0';
                  return (got ? 0 : 1) +
                         (property_set("vendor.soh_service", "start") == -1 ? 0 : 2);
              }),
              0);
    EXPECT_TRUE(fs::is_fifo(HostPath("/properties")));
}

TEST(PropertiesNoRoot, UnsetRootGivesDefaults) {
    unsetenv("CHARGER_DEVICE_ROOT");
    char value[PROPERTY_VALUE_MAX];
    // Without a root a lookup still serves the default, while a set has nowhere to write and
    // fails.
    EXPECT_EQ(property_get("vendor.soh_service", value, "d"), 1);
    EXPECT_STREQ(value, "d");
    EXPECT_EQ(property_set("k", "v"), -1);
}

}  // namespace
