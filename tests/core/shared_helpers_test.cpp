// The helpers the read and write families share: the local-buffer read, the
// node create through the device root and the OEM record description.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/device_root.h"
#include "core/kv_node.h"
#include "core/oem_records.h"
#include "support/device_root_fixture.h"

namespace {

// The empty class gives these tests a suite name of their own; the node, OEM record and log
// helpers come from DeviceRootTest.
class SharedHelpersTest : public charger_test::DeviceRootTest {};

constexpr char kNode[] = "/sys/class/power_supply/battery/cycle_count";

TEST_F(SharedHelpersTest, LocalReadIsZeroFilledAndStaysTerminated) {
    KvLocalText local;
    // Filling the struct with 'x' makes leftovers visible. Had KvReadLocal stored only the three
    // bytes "12\n", an x would follow them and the comparison would fail.
    memset(&local, 'x', sizeof(local));
    WriteNode(kNode, "12\n");
    ASSERT_EQ(KvReadLocal(kNode, &local), 0);
    EXPECT_STREQ(local.text, "12\n");  // what an earlier use left is gone
    EXPECT_EQ(local.text[sizeof(local.text) - 1], '\0');

    // 4096 bytes are more than the buffer takes. The text is cut at KV_NODE_TEXT_SIZE and the byte
    // after it stays zero.
    WriteNode(kNode, std::string(4096, '7'));
    ASSERT_EQ(KvReadLocal(kNode, &local), 0);
    EXPECT_EQ(strlen(local.text), static_cast<size_t>(KV_NODE_TEXT_SIZE));

    MakeMissing(kNode);
    EXPECT_EQ(KvReadLocal(kNode, &local), 1);
    // The two failures have different codes: 1 when the node can't be opened, 2 when it opens but
    // the read fails. The log count below also shows that the successful reads logged nothing.
    MakeUnreadable(kNode);
    EXPECT_EQ(KvReadLocal(kNode, &local), 2);
    ASSERT_EQ(Logs().Lines().size(), 2u);
    EXPECT_EQ(Logs().Lines()[0].message, "KvPwrRead open: " + std::string(kNode) + " err\n");
    EXPECT_EQ(Logs().Lines()[1].message, "KvPwrRead read: " + std::string(kNode) + " err\n");
    EXPECT_EQ(KvReadLocal(kNode, nullptr), 2);
}

constexpr char kMarker[] = "/data/vendor/log/reliability/shipmode_shutdown";
// O_CREAT makes the file but no directories, and without O_TRUNC existing content survives.
// O_NOFOLLOW makes open fail with ELOOP when the last path component is a symbolic link.
constexpr int kMarkerFlags = O_RDWR | O_CREAT | O_NOFOLLOW;

TEST_F(SharedHelpersTest, CreateNodeGoesBelowTheRootWithTheCallersFlagsOnly) {
    EXPECT_LT(KvCreateNode(kMarker, kMarkerFlags, 0644), 0);  // the directory is not made
    EXPECT_EQ(errno, ENOENT);

    WriteNode(kMarker, "kept");
    int fd = KvCreateNode(kMarker, kMarkerFlags, 0644);
    ASSERT_GE(fd, 0);
    // kMarkerFlags has no O_CLOEXEC, so the close-on-exec flag must come from KvCreateNode itself.
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    close(fd);
    EXPECT_EQ(ReadNode(kMarker), "kept");  // no truncation, unlike a node write open

    // The mode argument counts only when open creates the file, so the existing one has to go
    // before the permissions can be checked.
    ASSERT_EQ(unlink(HostPath(kMarker).c_str()), 0);
    fd = KvCreateNode(kMarker, kMarkerFlags, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    struct stat st {};
    ASSERT_EQ(stat(HostPath(kMarker).c_str(), &st), 0);
    // The mask can be read only by setting it: umask returns the former value and leaves 022 in
    // force. A former mask of 022 gives 0644, and 077 would give 0600.
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~static_cast<unsigned>(umask(022)));

    // A planted link is refused, and its target neither made nor touched.
    ASSERT_EQ(unlink(HostPath(kMarker).c_str()), 0);
    const std::string target = Root() + "/elsewhere";
    ASSERT_EQ(symlink(target.c_str(), HostPath(kMarker).c_str()), 0);
    EXPECT_LT(KvCreateNode(kMarker, kMarkerFlags, 0644), 0);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_NE(access(target.c_str(), F_OK), 0);
}

TEST_F(SharedHelpersTest, BatteryRecordFieldsSitAtTheirOffsets) {
    unsigned char stored[kv::kBatteryRecordSize] = {};
    // -20 shows that the sign survives, and the four different bytes of 0x01020304 would expose a
    // wrong byte order or a shifted offset.
    const int32_t mainBase = -20, auxBase = 0x01020304, board = 1;
    memcpy(stored + 68, &mainBase, 4);  // misaligned for an int32 read
    memcpy(stored + 96, &auxBase, 4);
    memcpy(stored + 256, &board, 4);
    memcpy(stored + 48, "MAINSERIAL0123456", 17);
    WriteOemRecord(12, stored, sizeof(stored));

    kv::BatteryRecord record;
    memset(&record, 0xff, sizeof(record));
    ASSERT_EQ(kv::ReadBatteryRecord(&record), 0);
    EXPECT_EQ(memcmp(record.bytes, stored, sizeof(stored)), 0);
    EXPECT_EQ(kv::FieldInt(record, kv::kMainCycleBase), -20);
    EXPECT_EQ(kv::FieldInt(record, kv::kAuxCycleBase), 0x01020304);
    EXPECT_EQ(kv::FieldInt(record, kv::kBoardChangedState), 1);
    // The serial fills its 17 bytes without a terminator, so the string has to be built from
    // offset and size.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(record.bytes) + kv::kMainBatterySn.offset,
                          kv::kMainBatterySn.size),
              "MAINSERIAL0123456");

    kv::SetFieldInt(&record, kv::kFgAux2RepairState, 7);
    ASSERT_EQ(kv::WriteBatteryRecord(record), 0);
    std::string back = ReadOemRecord(12).value_or("");
    ASSERT_EQ(back.size(), sizeof(stored));
    // Setting one byte is enough for the int 7 on a little-endian target, since bytes 253 to 255
    // are already zero.
    stored[252] = 7;  // only the changed field differs
    EXPECT_EQ(memcmp(back.data(), stored, sizeof(stored)), 0);
}

TEST_F(SharedHelpersTest, RecordReadFailureLeavesAZeroedBuffer) {
    kv::BatteryRecord record;
    // The 0xff fill proves that the failed read itself clears the record, so a caller that ignores
    // the result sees zeros and not stale bytes.
    memset(&record, 0xff, sizeof(record));
    EXPECT_NE(kv::ReadBatteryRecord(&record), 0);  // no record 12 stored
    for (unsigned char b : record.bytes) ASSERT_EQ(b, 0);

    const unsigned char shortRecord[8] = {1};
    WriteOemRecord(12, shortRecord, sizeof(shortRecord));  // wrong size
    EXPECT_NE(kv::ReadBatteryRecord(&record), 0);

    kv::BoardRuntimeRecord runtime;
    // The same eight bytes that were refused as record 12 are accepted as record 164. The value 1
    // comes from the leading bytes 01 00 00 00.
    WriteOemRecord(164, shortRecord, sizeof(shortRecord));
    ASSERT_EQ(kv::ReadBoardRuntimeRecord(&runtime), 0);
    EXPECT_EQ(kv::FieldInt(runtime, kv::kBoardRuntime), 1);
}

}  // namespace
