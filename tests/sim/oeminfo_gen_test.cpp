// The OEM-record generator of the simulated device, run as the build runs it.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_text.h"
#include "support/scratch_dir.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

using charger_test::FileText;

// Stores the value least significant byte first, whatever the host's byte order: -20 is 0xFFFFFFEC
// and becomes EC FF FF FF. The caller must leave four bytes from offset within the record, since
// the index is not checked.
void PutInt32(std::string &record, size_t offset, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i) record[offset + i] = static_cast<char>(bits >> (8 * i));
}

// Each test gets its own scratch directory and runs the generator as a separate process. The
// fixture never creates "out" itself, so its presence after a run shows that the generator wrote
// something.
class OemInfoGenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = charger_test::MakeScratchDir("oeminfo-gen");
        // A fatal failure here keeps the test body from running; with an empty dir_ the
        // description would land in the current directory.
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { charger_test::RemoveScratchDir(dir_.string()); }

    tools_test::RunResult Generate(std::string_view description) const {
        // The temporary stream is closed at the end of this statement, so the whole description is
        // on disk before the generator starts.
        std::ofstream(dir_ / "records.txt", std::ios::binary) << description;
        return tools_test::Run(OEMINFO_GEN_PATH,
                               {(dir_ / "records.txt").string(), (dir_ / "out").string()});
    }

    fs::path dir_;
};

TEST_F(OemInfoGenTest, WritesEachRecordByteExact) {
    tools_test::RunResult r = Generate(
        "# battery record\n"
        "record 12 260\n"
        "48  text:17 main_sn  \"ABCDEFGHIJKLMNOPQ\"   # fills the field, no terminator\n"
        "68  i32     base     -20\n"
        "76  text:17 aux_sn   \"a \\\"#\\\\ b\"\n"
        "256 i32     changed  2147483647\n"
        "\n"
        "record 164 8\n"
        "4   i32     last     -2147483648\n");
    ASSERT_EQ(r.status, 0) << r.err;

    // Starting from zeros makes the gaps and unused field tails part of the check. The escaped
    // text comes to 7 bytes, so the other 10 of its 17-byte field must stay zero, and the last
    // field fills bytes 256 to 259, right up to the record's end.
    std::string battery(260, '\0');
    battery.replace(48, 17, "ABCDEFGHIJKLMNOPQ");
    PutInt32(battery, 68, -20);
    battery.replace(76, 7, "a \"#\\ b");
    PutInt32(battery, 256, INT32_MAX);
    std::string runtime(8, '\0');
    PutInt32(runtime, 4, INT32_MIN);

    EXPECT_EQ(FileText(dir_ / "out/12"), battery);
    EXPECT_EQ(FileText(dir_ / "out/164"), runtime);
}

TEST_F(OemInfoGenTest, RefusesABadDescriptionAndWritesNothing) {
    struct Case {
        const char *description;
        const char *message;  // after "records.txt:"
    };
    // Each message starts with the line at fault, counted from 1, or 0 when the description is
    // empty. For example, an i32 at offset 5 would end at byte 9 of an 8-byte record.
    const Case cases[] = {
        {"", "0: no record described"},
        {"0 i32 a 1\n", "1: a field before the first record line"},
        {"record 1\n", "1: expected: record ID SIZE"},
        {"record 1 0\n", "1: record size must be"},
        {"record x 4\n", "1: record id must be"},
        {"record 1 4\nrecord 1 8\n", "2: record 1 is already described on line 1"},
        {"record 1 8\n0 i32 a 1\n2 i32 b 1\n", "3: field b overlaps field a"},
        {"record 1 8\n0 i32 a 1\n4 i32 a 1\n", "3: field a is already in record 1"},
        {"record 1 8\n5 i32 a 1\n", "2: field a does not fit in record 1 of 8 bytes"},
        {"record 1 8\n0 i32 a 2147483648\n", "2: an i32 value must be"},
        {"record 1 8\n0 i32 a 1x\n", "2: an i32 value must be"},
        {"record 1 8\n0 text:3 s \"abcd\"\n", "2: text of 4 bytes does not fit text:3"},
        {"record 1 8\n0 text:3 s abc\n", "2: a text value must be in double quotes"},
        {"record 1 8\n0 text:3 s \"abc\n", "2: text without its closing quote"},
        {"record 1 8\n0 text:0 s \"\"\n", "2: text:N needs a size"},
        {"record 1 8\n0 u16 a 1\n", "2: unknown field type 'u16'"},
        {"record 1 8\n0 i32 a\n", "2: expected: OFFSET TYPE NAME VALUE"},
        {"record 1 8\n-1 i32 a 1\n", "2: field offset must be"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        tools_test::RunResult r = Generate(c.description);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(std::string("records.txt:") + c.message), std::string::npos) << r.err;
        // Several cases have good lines before the bad one, so the generator must accept the whole
        // description before it creates any output.
        EXPECT_FALSE(fs::exists(dir_ / "out"));
    }
}

// Looks at the device tree the build staged, not at a scratch run. A missing record fails the test
// too, because file_size throws.
TEST(StagedPhone, OemRecordsHaveTheSizesTheirReadersRequire) {
    const fs::path root = SIM_PHONE_ROOT;
    EXPECT_EQ(fs::file_size(root / "oeminfo/12"), 260u);
    EXPECT_EQ(fs::file_size(root / "oeminfo/164"), 8u);
    EXPECT_FALSE(fs::exists(root / "oeminfo.txt")) << "the description is not part of the device";
}

}  // namespace
