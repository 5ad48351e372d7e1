// SecInputS on file streams: the block buffer and its refills, the byte-order
// mark at the start of a file, push-back, and the file position it leaves.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bounded/input_engine.h"
#include "tests/bounded_scan/scan_call.h"
#include "tests/bounded_scan/scan_plan.h"

namespace {

// Feeds temporary files and a pipe to SecInputS and checks the return value, the stored value and
// the place where the stream is left. Cases() supplies the rows; the table test opens a fresh file
// per row, derives the destination from the format with PlanFormat and passes it through Scan,
// which builds the va_list the engine takes. FileSource runs once per source mode, and a row takes
// part only if its mask names that mode. The remaining tests reuse one record across calls and
// scan a pipe.
int Scan(SecFileStream *stream, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int r = SecInputS(stream, format, ap);
    va_end(ap);
    return r;
}

// The first fill of a file read from its start holds the three bytes probed
// for a byte-order mark and one block behind them.
constexpr size_t kFirstFill = 3 + kScanBlockSize;

// A row's mask has one bit per source mode, at the position given by the mode's number, so kBlock
// | kChars selects both runs.
constexpr int kBlock = 1 << kScanFileBlock;
constexpr int kChars = 1 << kScanFileChars;

struct FileCase {
    const char *name;
    std::string content;
    long start;          // file position before the call
    const char *format;  // one %s, %[ or %c (size 4096), or one integer conversion
    int result;
    // Left empty when there is nothing to compare; the test then skips the check.
    std::string stored;  // the text, or the integer in decimal
    long position;       // file position after the call
    int modes;           // the source modes the case applies to
};

// Positions count from the start of the file, mark included: behind a three-byte mark "42" ends at
// 5, while %n behind such a mark reports 2 for "ab". In the first refill row, kFirstFill - 7
// letters, the space and the digits 123456 use up the first fill exactly, so 789 must come from
// the next one and the position is kFirstFill - 7 + 1 + 9 = kFirstFill + 3.
const std::vector<FileCase> &Cases() {
    // The mark's bytes stand in a literal of their own because a hex escape takes in every hex
    // digit behind it: "\xBF" joined to "42" would be one oversized escape.
    static const std::vector<FileCase> cases = {
        {"pushes back the character that ends a number", "12x", 0, "%d", 1, "12", 2,
         kBlock | kChars},
        {"stops at the end of the file", "abc", 0, "%s", 1, "abc", 3, kBlock | kChars},
        {"empty file", "", 0, "%d", -1, "", 0, kBlock | kChars},
        {"file shorter than a byte-order mark", "5", 0, "%d", 1, "5", 1, kBlock | kChars},
        {"starts where the file stands", "skip 77 8", 5, "%d", 1, "77", 7, kBlock | kChars},
        {"number across the first refill", std::string(kFirstFill - 7, 'a') + " 123456789 tail", 0,
         "%*s %d", 1, "123456789", static_cast<long>(kFirstFill + 3), kBlock | kChars},
        {"field over three blocks", std::string(2500, 'b') + " z", 0, "%s", 1,
         std::string(2500, 'b'), 2500, kBlock | kChars},
        {"ending character first of the next block", std::string(kFirstFill, 'c') + "5", 0, "%[c]",
         1, std::string(kFirstFill, 'c'), static_cast<long>(kFirstFill), kBlock | kChars},
        {"refill of a file read from the middle", "#" + std::string(kScanBlockSize + 5, 'd') + ";",
         1, "%[d]", 1, std::string(kScanBlockSize + 5, 'd'), static_cast<long>(kScanBlockSize + 6),
         kBlock | kChars},
        {"byte-order mark skipped",
         "\xEF\xBB\xBF"
         "42 x",
         0, "%d", 1, "42", 5, kBlock},
        {"byte-order mark only at the file start",
         "x\xEF\xBB\xBF"
         "9 ",
         1, "%s", 1,
         "\xEF\xBB\xBF"
         "9",
         5, kBlock | kChars},
        {"partial byte-order mark is text",
         "\xEF\xBB"
         "7 ",
         0, "%s", 1,
         "\xEF\xBB"
         "7",
         3, kBlock | kChars},
        {"count of consumed characters", "ab cd", 0, "%*s%n", 0, "2", 2, kBlock | kChars},
        {"the end of the file is no character", "abc", 0, "%*s%n", 0, "3", 3, kBlock | kChars},
        {"byte-order mark is not counted",
         "\xEF\xBB\xBF"
         "ab cd",
         0, "%*s%n", 0, "2", 5, kBlock},
        {"failed literal gives its character back", "ab!", 0, "ab%d", 0, "", 2, kBlock | kChars},
        {"a zero byte does not match the format's end", std::string("a\0b", 3), 0, "a%", -2, "", 1,
         kBlock | kChars},
    };
    return cases;
}

class FileSource : public ::testing::TestWithParam<int> {
  protected:
    void TearDown() override {
        // Closes the file of a test that left early at an ASSERT or did not close it itself.
        if (file_ != nullptr) fclose(file_);
    }

    FILE *Open(const std::string &content, long start) {
        file_ = tmpfile();
        EXPECT_NE(file_, nullptr);
        if (file_ == nullptr) return nullptr;
        fwrite(content.data(), 1, content.size(), file_);
        // C allows no read straight after a write on an update stream without a flush or a seek in
        // between.
        fflush(file_);
        fseek(file_, start, SEEK_SET);
        return file_;
    }

    FILE *file_ = nullptr;
};

TEST_P(FileSource, ReadsAndLeavesThePositionBehindTheLastConsumedCharacter) {
    const int mode = GetParam();
    for (const FileCase &c : Cases()) {
        if (!(c.modes & (1 << mode))) continue;
        SCOPED_TRACE(c.name);
        FILE *f = Open(c.content, c.start);
        ASSERT_NE(f, nullptr);
        SecFileStream source = {mode, 0, nullptr, nullptr, f, 0, 0};
        scan_plan::Plan plan = scan_plan::PlanFormat(c.format, 1);
        // The non-zero filler makes the text compare equal only if the call wrote the terminator
        // itself.
        std::vector<char> text(4096, '\x5A');
        // %d fills four of these eight bytes, so the zero start matters: on a little-endian target
        // a non-negative result reads back whole, but a negative one would not.
        long long number = 0;
        scan_call::Dest d[1] = {};
        int n = static_cast<int>(plan.dests.size());
        if (n == 1) {
            bool isText = plan.dests[0].kind == scan_plan::Kind::kText;
            d[0] = {isText ? static_cast<void *>(text.data()) : static_cast<void *>(&number),
                    isText, static_cast<unsigned>(text.size())};
        }
        auto call = [&](auto... args) { return Scan(&source, c.format, args...); };
        EXPECT_EQ(scan_call::Apply<1>(call, d, n), c.result);
        if (n == 1 && !c.stored.empty()) {
            std::string got = d[0].sized ? std::string(text.data()) : std::to_string(number);
            EXPECT_EQ(got, c.stored);
        }
        // In block mode the engine has read ahead, so a right position here means it moved the
        // stream back. This check must precede the fgetc, which advances the position.
        EXPECT_EQ(ftell(f), c.position);
        // The next read of the stream goes on right there.
        int next = fgetc(f);
        // fgetc returns bytes as unsigned char values, hence the cast; a position at the end of
        // the content expects EOF instead.
        int expected = static_cast<size_t>(c.position) < c.content.size()
                           ? static_cast<unsigned char>(c.content[c.position])
                           : EOF;
        EXPECT_EQ(next, expected);
        // The engine's block is gone again.
        EXPECT_EQ(source.block, nullptr);
        fclose(f);
        // Keeps TearDown from closing the same file again.
        file_ = nullptr;
    }
}

TEST_P(FileSource, TheSameRecordServesTheNextCall) {
    FILE *f = Open("12 34 56", 0);
    ASSERT_NE(f, nullptr);
    SecFileStream source = {GetParam(), 0, nullptr, nullptr, f, 0, 0};
    int a = 0, b = 0;
    EXPECT_EQ(Scan(&source, "%d", &a), 1);
    EXPECT_EQ(ftell(f), 2);
    // Resumes at offset 2 with the record as the first call left it, and consumes the rest of the
    // file, so the third call finds only the end and returns -1.
    EXPECT_EQ(Scan(&source, "%d %d", &a, &b), 2);
    EXPECT_EQ(a, 34);
    EXPECT_EQ(b, 56);
    EXPECT_EQ(Scan(&source, "%d", &a), -1);
}

INSTANTIATE_TEST_SUITE_P(Modes, FileSource, ::testing::Values(kScanFileBlock, kScanFileChars),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == kScanFileBlock ? std::string("Block")
                                                                 : std::string("Chars");
                         });

// A stream without a position (a pipe) is read character by character.
TEST(FileSourceWithoutPosition, FallsBackToSingleCharacters) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "12 34", 5), 5);
    // With the write end closed, a reader that wants more than the five bytes sees the end instead
    // of waiting forever.
    close(fds[1]);
    FILE *f = fdopen(fds[0], "r");
    ASSERT_NE(f, nullptr);
    SecFileStream source = {kScanFileBlock, 0, nullptr, nullptr, f, 0, 0};
    int a = 0;
    EXPECT_EQ(Scan(&source, "%d", &a), 1);
    EXPECT_EQ(a, 12);
    // The engine records the fallback in the caller's record.
    EXPECT_EQ(source.mode, kScanFileChars);
    EXPECT_EQ(source.block, nullptr);
    EXPECT_EQ(fgetc(f), ' ');
    fclose(f);
}

}  // namespace
