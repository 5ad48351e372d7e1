// The liboeminfo stand-in: one file per record, replaced atomically.
#include <gtest/gtest.h>
#include <oeminfo.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/device_root_fixture.h"

namespace {

class OemInfoTest : public charger_test::DeviceRootTest {};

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

}  // namespace
