// memset_s and its Opt entries: codes, the destination afterwards (a fill
// beyond destSize still fills the destination, with the value), no write
// past destSize, and the size limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "charger_bounded.h"
#include "tests/bounded_mem/guarded_buffer.h"

namespace {

using bounded_test::GuardedBuffer;
using FillFn = int (*)(void *, size_t, int, size_t);

struct FillEntry {
    const char *name;
    FillFn fn;
    bool checksLimit;  // refuses a destSize above the limit before filling
};

constexpr FillEntry kFillEntries[] = {
    {"memset_s", memset_s, true},
    {"memset_sOptAsm", memset_sOptAsm, true},
    {"memset_sOptTc", memset_sOptTc, false},
};

constexpr size_t kLimit = CHARGER_BOUNDED_MAX;
constexpr int kValue = 0x5A;

struct FillCase {
    const char *what;
    bool nullDest;
    size_t destSize;
    size_t count;
    int code;       // memset_s and memset_sOptAsm
    int codeTc;     // memset_sOptTc
    size_t filled;  // leading bytes holding kValue afterwards, for the entry's code
    size_t filledTc;
};

constexpr FillCase kFillCases[] = {
    {"whole destination", false, 16, 16, 0, 0, 16, 16},
    {"part of it", false, 16, 5, 0, 0, 5, 5},
    {"count 0", false, 16, 0, 0, 0, 0, 0},
    {"destSize 0, count 0", false, 0, 0, 0, 0, 0, 0},
    {"destSize 0, count 1", false, 0, 1, 34, 34, 0, 0},
    {"count one above destSize", false, 8, 9, 162, 162, 8, 8},
    {"count above the limit", false, 16, kLimit + 1, 162, 162, 16, 16},
    {"null dest", true, 16, 4, 22, 22, 0, 0},
    {"null dest, destSize 0", true, 0, 0, 34, 34, 0, 0},
    {"null dest, destSize above the limit", true, kLimit + 1, 4, 34, 34, 0, 0},
    {"destSize at the limit", false, kLimit, 4, 0, 0, 4, 4},
    {"destSize above the limit", false, kLimit + 1, 4, 34, 0, 0, 4},
    {"destSize above, count 0", false, kLimit + 1, 0, 34, 0, 0, 0},
    {"destSize above, count too big", false, kLimit + 1, kLimit + 2, 34, 34, 0, 0},
};

TEST(MemsetS, CodesAndDestinationState) {
    for (const FillEntry &entry : kFillEntries) {
        for (const FillCase &c : kFillCases) {
            SCOPED_TRACE(std::string(entry.name) + ": " + c.what);
            GuardedBuffer<16> buf;
            int code = entry.fn(c.nullDest ? nullptr : buf.Bytes(), c.destSize, kValue, c.count);
            EXPECT_EQ(code, entry.checksLimit ? c.code : c.codeTc);
            size_t filled = entry.checksLimit ? c.filled : c.filledTc;
            for (size_t i = 0; i < filled; ++i) ASSERT_EQ(buf.Bytes()[i], kValue) << i;
            EXPECT_EQ(buf.FirstChangedOutside(0, filled), buf.kUnchanged);
        }
    }
}

// The value is used as a byte; the word-store path takes 0 and 0xFF only.
TEST(MemsetS, ValueIsUsedAsAByte) {
    constexpr struct {
        int value;
        unsigned char byte;
    } kValues[] = {{0, 0x00}, {0xFF, 0xFF}, {-1, 0xFF}, {0x100, 0x00}, {0x1A5, 0xA5}, {-256, 0x00}};
    for (const FillEntry &entry : kFillEntries) {
        for (const auto &v : kValues) {
            SCOPED_TRACE(std::string(entry.name) + " value " + std::to_string(v.value));
            GuardedBuffer<16> buf;
            ASSERT_EQ(entry.fn(buf.Bytes(), 16, v.value, 16), 0);
            for (size_t i = 0; i < 16; ++i) ASSERT_EQ(buf.Bytes()[i], v.byte) << i;
            GuardedBuffer<16> over;
            ASSERT_EQ(entry.fn(over.Bytes(), 8, v.value, 9), 162);
            for (size_t i = 0; i < 8; ++i) ASSERT_EQ(over.Bytes()[i], v.byte) << i;
            EXPECT_EQ(over.FirstChangedOutside(0, 8), over.kUnchanged);
        }
    }
}

}  // namespace
