// The liboeminfo stand-in: one file per record, replaced atomically.
#include <gtest/gtest.h>
#include <oeminfo.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/device_root_fixture.h"

namespace {

namespace fs = std::filesystem;

class OemInfoTest : public charger_test::DeviceRootTest {
  protected:
    // The names in the record folder.
    std::set<std::string> RecordFolder() const {
        std::set<std::string> names;
        for (const fs::directory_entry &e : fs::directory_iterator(HostPath("/oeminfo")))
            names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(OemInfoTest, WriteThenReadRoundTrips) {
    std::vector<unsigned char> record(260);
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<unsigned char>(i * 7);
    ASSERT_EQ(rmt_oeminfo_write(12, 260, record.data()), 0);
    EXPECT_EQ(ReadOemRecord(12), std::string(record.begin(), record.end()));
    std::vector<unsigned char> back(260, 0);
    ASSERT_EQ(rmt_oeminfo_read(12, 260, back.data()), 0);
    EXPECT_EQ(back, record);
}

TEST_F(OemInfoTest, MissingOrMissizedRecordsFailAndLeaveTheBuffer) {
    unsigned char buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<unsigned char> before(buf, buf + 8);
    EXPECT_NE(rmt_oeminfo_read(164, 8, buf), 0);
    WriteOemRecord(164, "short", 5);
    EXPECT_NE(rmt_oeminfo_read(164, 8, buf), 0);
    WriteOemRecord(164, "ninebytes", 9);
    EXPECT_NE(rmt_oeminfo_read(164, 8, buf), 0);
    EXPECT_EQ(std::vector<unsigned char>(buf, buf + 8), before);
    EXPECT_NE(rmt_oeminfo_read(164, 8, nullptr), 0);
    EXPECT_NE(rmt_oeminfo_write(164, 0, buf), 0);
    EXPECT_NE(rmt_oeminfo_write(-1, 8, buf), 0);
}

TEST(OemInfoNoRoot, FailsWithoutADeviceRoot) {
    unsetenv("CHARGER_DEVICE_ROOT");
    unsigned char buf[8] = {};
    EXPECT_NE(rmt_oeminfo_read(164, 8, buf), 0);
    EXPECT_NE(rmt_oeminfo_write(164, 8, buf), 0);
}

// A writer killed at an arbitrary moment leaves the old record or the new
// one, never a mix of both.
TEST_F(OemInfoTest, KilledWriterNeverLeavesATornRecord) {
    constexpr int kSize = 1 << 20;  // large, so that kills land inside a write
    const std::string a(kSize, 'A');
    const std::string b(kSize, 'B');
    ASSERT_EQ(rmt_oeminfo_write(12, kSize, a.data()), 0);
    for (int round = 0; round < 8; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) rmt_oeminfo_write(12, kSize, (i % 2 ? a : b).data());
        }
        usleep(2000 + round * 3000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::string stored(kSize, '\0');
        ASSERT_EQ(rmt_oeminfo_read(12, kSize, stored.data()), 0) << "round " << round;
        EXPECT_TRUE(stored == a || stored == b) << "torn record in round " << round;
    }
}

// Threads of one process writing one record each replace it whole, and
// readers meanwhile always find a whole record.
TEST_F(OemInfoTest, ThreadsOfOneProcessWriteOneRecord) {
    constexpr int kWriters = 8;
    constexpr int kWrites = 150;
    constexpr int kSize = 260;
    ASSERT_EQ(rmt_oeminfo_write(12, kSize, std::string(kSize, 'a').data()), 0);
    std::atomic<int> failedWrites{0};
    std::atomic<int> failedReads{0};
    std::atomic<int> tornReads{0};
    std::atomic<int> writing{kWriters};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            const std::string record(kSize, static_cast<char>('a' + w));
            for (int i = 0; i < kWrites; ++i) {
                if (rmt_oeminfo_write(12, kSize, record.data()) != 0) ++failedWrites;
            }
            --writing;
        });
    }
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&] {
            while (writing.load() > 0) {
                std::string stored(kSize, '\0');
                if (rmt_oeminfo_read(12, kSize, stored.data()) != 0) {
                    ++failedReads;
                } else if (stored.find_first_not_of(stored[0]) != std::string::npos ||
                           stored[0] < 'a' || stored[0] >= 'a' + kWriters) {
                    ++tornReads;
                }
            }
        });
    }
    for (std::thread &t : threads) t.join();
    EXPECT_EQ(failedWrites.load(), 0);
    EXPECT_EQ(failedReads.load(), 0);
    EXPECT_EQ(tornReads.load(), 0);
    EXPECT_EQ(RecordFolder(), std::set<std::string>{"12"});
}

// A writer killed in the middle of a write leaves its temporary file; the
// next write removes it, so kills never pile files up in the folder.
TEST_F(OemInfoTest, KilledWritersLeaveNothingBehind) {
    constexpr int kSize = 1 << 20;
    const std::string a(kSize, 'A');
    ASSERT_EQ(rmt_oeminfo_write(12, kSize, a.data()), 0);
    ASSERT_EQ(rmt_oeminfo_write(164, 8, "runtime1"), 0);
    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) rmt_oeminfo_write(12, kSize, a.data());
        }
        usleep(2000 + round * 1000);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    ASSERT_EQ(rmt_oeminfo_write(12, kSize, a.data()), 0);
    EXPECT_EQ(RecordFolder(), (std::set<std::string>{"12", "164"}));
}

// A symbolic link planted where the stand-in writes leads no write out of
// the folder: a link at the record's name is replaced by the record, one at
// a temporary file's name is removed, and a record folder that is a link is
// refused.
TEST_F(OemInfoTest, PlantedLinksAreNeitherFollowedNorKept) {
    const std::string outside = Root() + "-outside";
    charger_test::WriteHostFile(outside + "/file", "kept");
    const std::string pid = std::to_string(getpid());
    for (const std::string &planted :
         {std::string("12"), "12.tmp." + pid, std::string("12.tmp.1.0")}) {
        SCOPED_TRACE(planted);
        MakeMissing("/oeminfo");
        fs::create_directories(HostPath("/oeminfo"));
        fs::create_symlink(outside + "/file", HostPath("/oeminfo/" + planted));
        ASSERT_EQ(rmt_oeminfo_write(12, 8, "record12"), 0);
        EXPECT_EQ(ReadOemRecord(12), "record12");
        EXPECT_FALSE(fs::is_symlink(HostPath("/oeminfo/12")));
        EXPECT_EQ(RecordFolder(), std::set<std::string>{"12"});
    }
    MakeMissing("/oeminfo");
    fs::create_directory_symlink(outside, HostPath("/oeminfo"));
    EXPECT_NE(rmt_oeminfo_write(12, 8, "record12"), 0);
    std::set<std::string> there;
    for (const fs::directory_entry &e : fs::directory_iterator(outside))
        there.insert(e.path().filename().string());
    EXPECT_EQ(there, std::set<std::string>{"file"});
    std::optional<std::string> file = ReadNode("/oeminfo/file");  // through the link
    EXPECT_EQ(file, "kept");
    fs::remove_all(outside);
}

// A FIFO in a record's place is a failed read at once, not a wait for a
// writer that never comes.
TEST_F(OemInfoTest, AFifoRecordFailsWithoutBlocking) {
    MakeFifo("/oeminfo/12");
    EXPECT_EQ(charger_test::ForkedStatus([] {
                  unsigned char record[260] = {};
                  return rmt_oeminfo_read(12, sizeof(record), record) == -1 ? 0 : 1;
              }),
              0);
}

}  // namespace
