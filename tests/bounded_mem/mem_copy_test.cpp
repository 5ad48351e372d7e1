// memcpy_s and its Opt entries: codes, destination state after every
// refusal, no write past destSize, overlap boundaries and the size limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "charger_bounded.h"
#include "tests/bounded_mem/guarded_buffer.h"

namespace {

using bounded_test::GuardedBuffer;
using CopyFn = int (*)(void *, size_t, const void *, size_t);

// One function under test. checksLimit picks the expectations of a CopyCase: code and after when
// true, codeTc and afterTc when false.
struct CopyEntry {
    const char *name;
    CopyFn fn;
    bool checksLimit;  // refuses a destSize above the limit before copying
};

constexpr CopyEntry kCopyEntries[] = {
    {"memcpy_s", memcpy_s, true},
    {"memcpy_sOptAsm", memcpy_sOptAsm, true},
    {"memcpy_sOptTc", memcpy_sOptTc, false},
};

// What the 16-byte block must hold after the call: its old fill, the first count source bytes, or
// zeros over the first destSize bytes.
enum class After { kUntouched, kCopied, kZeroed };

struct CopyCase {
    const char *what;
    bool nullDest;
    bool nullSrc;
    // The size told to the function; the real block has 16 bytes in every row. A row with kLimit
    // here must therefore expect a small write or none, and a kZeroed row needs a destSize of at
    // most 16.
    size_t destSize;
    size_t count;
    int code;     // memcpy_s and memcpy_sOptAsm
    int codeTc;   // memcpy_sOptTc
    After after;  // for the code of the entry under test
    After afterTc;
};

constexpr size_t kLimit = CHARGER_BOUNDED_MAX;

// Rows with two faults fix which code wins: destSize 0 with a null dest gives 34, not 22, and a
// null dest with a null src gives 22, not 150. With destSize kLimit + 1, memcpy_sOptTc copies 4
// bytes and returns 0, but a count of kLimit + 2 makes it return 34 like the others.
constexpr CopyCase kCopyCases[] = {
    {"whole destination", false, false, 16, 16, 0, 0, After::kCopied, After::kCopied},
    {"part of it", false, false, 16, 5, 0, 0, After::kCopied, After::kCopied},
    {"one byte", false, false, 1, 1, 0, 0, After::kCopied, After::kCopied},
    {"count 0", false, false, 16, 0, 0, 0, After::kUntouched, After::kUntouched},
    {"count one above destSize", false, false, 16, 17, 162, 162, After::kZeroed, After::kZeroed},
    {"reset stops at destSize", false, false, 8, 9, 162, 162, After::kZeroed, After::kZeroed},
    {"count above the limit", false, false, 16, kLimit + 1, 162, 162, After::kZeroed,
     After::kZeroed},
    {"null src", false, true, 16, 4, 150, 150, After::kZeroed, After::kZeroed},
    {"null src, count 0", false, true, 16, 0, 150, 150, After::kZeroed, After::kZeroed},
    {"null dest", true, false, 16, 4, 22, 22, After::kUntouched, After::kUntouched},
    {"null dest and src", true, true, 16, 4, 22, 22, After::kUntouched, After::kUntouched},
    {"destSize 0", false, false, 0, 0, 34, 34, After::kUntouched, After::kUntouched},
    {"destSize 0, null dest", true, false, 0, 4, 34, 34, After::kUntouched, After::kUntouched},
    {"destSize at the limit", false, false, kLimit, 4, 0, 0, After::kCopied, After::kCopied},
    {"destSize above the limit", false, false, kLimit + 1, 4, 34, 0, After::kUntouched,
     After::kCopied},
    {"destSize above, count too big", false, false, kLimit + 1, kLimit + 2, 34, 34,
     After::kUntouched, After::kUntouched},
    {"destSize above, null dest", true, false, kLimit + 1, 4, 34, 34, After::kUntouched,
     After::kUntouched},
};

// No byte is 0 or the fill 0xEE, so copied, zeroed and untouched bytes can be told apart.
constexpr unsigned char kSource[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

TEST(MemcpyS, CodesAndDestinationState) {
    for (const CopyEntry &entry : kCopyEntries) {
        for (const CopyCase &c : kCopyCases) {
            SCOPED_TRACE(std::string(entry.name) + ": " + c.what);
            GuardedBuffer<16> buf;
            void *dest = c.nullDest ? nullptr : buf.Bytes();
            const void *src = c.nullSrc ? nullptr : kSource;
            EXPECT_EQ(entry.fn(dest, c.destSize, src, c.count),
                      entry.checksLimit ? c.code : c.codeTc);
            switch (entry.checksLimit ? c.after : c.afterTc) {
                case After::kUntouched:
                    // The range [0, 0) is empty, so the whole block and both guards must still
                    // hold the fill.
                    EXPECT_EQ(buf.FirstChangedOutside(0, 0), buf.kUnchanged);
                    break;
                case After::kCopied:
                    EXPECT_EQ(std::memcmp(buf.Bytes(), kSource, c.count), 0);
                    EXPECT_EQ(buf.FirstChangedOutside(0, c.count), buf.kUnchanged);
                    break;
                case After::kZeroed:
                    // Runs to destSize, not count: with destSize 8 and count 9, bytes 0 to 7 are
                    // zero and byte 8 onwards keeps the fill.
                    for (size_t i = 0; i < c.destSize; ++i) ASSERT_EQ(buf.Bytes()[i], 0) << i;
                    EXPECT_EQ(buf.FirstChangedOutside(0, c.destSize), buf.kUnchanged);
                    break;
            }
        }
    }
}

// Source and destination inside one buffer; dest starts at byte 16 and may
// take 16 bytes. Offsets are of src relative to dest.
struct OverlapCase {
    const char *what;
    ptrdiff_t srcOffset;
    size_t count;
    int code;
};

// With count 8, offset 8 puts src right behind the last byte written, while offset 7 makes the
// blocks share one byte and gives 182. Equal pointers are accepted, but a count of 17 for 16 bytes
// still gives 162.
constexpr OverlapCase kOverlapCases[] = {
    {"src just above dest", 8, 8, 0},
    {"src one byte into dest", 7, 8, 182},
    {"src just below dest", -8, 8, 0},
    {"dest one byte into src", -7, 8, 182},
    {"src far below, whole destination", -16, 16, 0},
    {"src inside dest, large count", 1, 16, 182},
    {"dest equals src", 0, 8, 0},
    {"dest equals src, count above destSize", 0, 17, 162},
};

TEST(MemcpyS, OverlapBoundaries) {
    for (const CopyEntry &entry : kCopyEntries) {
        for (const OverlapCase &c : kOverlapCases) {
            SCOPED_TRACE(std::string(entry.name) + ": " + c.what);
            unsigned char area[64];
            // The values 1 to 64 all differ and none is 0, so a shifted copy and a reset both
            // show.
            for (size_t i = 0; i < sizeof area; ++i) area[i] = static_cast<unsigned char>(i + 1);
            unsigned char before[64];
            std::memcpy(before, area, sizeof area);
            unsigned char *dest = area + 16;
            const unsigned char *src = dest + c.srcOffset;

            ASSERT_EQ(entry.fn(dest, 16, src, c.count), c.code);
            unsigned char expected[64];
            std::memcpy(expected, before, sizeof before);
            if (c.code == 0) {
                // Taken from the snapshot, since the call has already changed area.
                std::memcpy(expected + 16, before + 16 + c.srcOffset, c.count);
            } else {
                std::memset(expected + 16, 0, 16);  // the whole destination, and only it
            }
            // Covers the source too: at offset -7, its bytes 9 to 15 lie in front of dest and must
            // survive the reset.
            EXPECT_EQ(std::memcmp(area, expected, sizeof area), 0);
        }
    }
}

}  // namespace
