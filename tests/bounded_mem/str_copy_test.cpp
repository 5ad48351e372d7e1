// strncpy_s, strncat_s and strncpy_error: codes, the destination afterwards
// (a reset is one zero byte at the start), no write past what the result
// needs, overlap boundaries and the size limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "charger_bounded.h"
#include "tests/bounded_mem/guarded_buffer.h"

namespace {

using bounded_test::GuardedBuffer;

constexpr size_t kLimit = CHARGER_BOUNDED_MAX;
constexpr const char *kUntouched = nullptr;  // expected text: no byte written
// The same null value as kUntouched, but for another column: this one is passed as src, the other
// is an expected result.
constexpr const char *kNullSrc = nullptr;
// Seven characters and the terminator fill all 8 bytes of the blocks used here, so every byte has
// a known value before the call.
constexpr const char kPrior[] = "zzzzzzz";  // a terminated string the destination starts with
// Rows that use it must make the function stop within these 4 bytes, through destSize 4 or a count
// of 3 or 4; when count is 100, destSize has to be the bound.
constexpr char kUnterminated[4] = {'w', 'x', 'y', 'z'};  // no terminator anywhere

struct StrCase {
    const char *what;
    bool nullDest;
    // The size told to the function; the real block has 8 bytes. In the kLimit rows it is the
    // short source text that keeps the write inside.
    size_t destSize;
    const char *src;
    size_t count;
    int code;
    const char *text;  // destination string afterwards; kUntouched for none
};

// Checks the code, then that the destination, which held kPrior, holds text
// and that nothing beyond its terminator was written (or nothing at all).
template <size_t N>
void ExpectResult(GuardedBuffer<N> &buf, const StrCase &c, int code) {
    EXPECT_EQ(code, c.code);
    constexpr size_t kPriorBytes = sizeof kPrior;
    if (c.text == kUntouched) {
        EXPECT_EQ(std::memcmp(buf.Chars(), kPrior, kPriorBytes), 0);
        EXPECT_EQ(buf.FirstChangedOutside(0, kPriorBytes), buf.kUnchanged);
        return;
    }
    // For a reset the text is empty, so written is 1 and the 7 bytes behind the zero must still be
    // those of kPrior. An expected text may have at most 7 characters, or the subtraction below
    // wraps around.
    size_t written = std::strlen(c.text) + 1;
    EXPECT_STREQ(buf.Chars(), c.text);
    EXPECT_EQ(buf.FirstChangedOutside(0, kPriorBytes), buf.kUnchanged);
    EXPECT_EQ(std::memcmp(buf.Chars() + written, kPrior + written, kPriorBytes - written), 0)
        << "wrote past the terminator";
}

// A cut at count succeeds, a lack of room does not: of "abcdefghijk" with destSize 8, count 7
// needs 7 + 1 = 8 bytes and gives 0, count 8 needs 9 and gives 162. A count above the limit is
// refused even though "abc" would fit, and destSize 0 wins over a null dest.
constexpr StrCase kCopyCases[] = {
    {"short source", false, 8, "abc", 8, 0, "abc"},
    {"source of destSize - 1 characters", false, 8, "abcdefg", 7, 0, "abcdefg"},
    {"count far above the source", false, 8, "abcdefg", 100, 0, "abcdefg"},
    {"source of destSize characters", false, 8, "abcdefgh", 8, 162, ""},
    {"source of destSize characters, large count", false, 8, "abcdefgh", 100, 162, ""},
    {"long source cut at count", false, 8, "abcdefghijk", 3, 0, "abc"},
    {"long source cut at destSize - 1", false, 8, "abcdefghijk", 7, 0, "abcdefg"},
    {"long source, count equal to destSize", false, 8, "abcdefghijk", 8, 162, ""},
    {"empty source", false, 8, "", 8, 0, ""},
    {"destSize 1, empty source", false, 1, "", 1, 0, ""},
    {"destSize 1, one character", false, 1, "a", 1, 162, ""},
    {"unterminated source read only within destSize", false, 4, kUnterminated, 100, 162, ""},
    {"unterminated source cut at count", false, 8, kUnterminated, 3, 0, "wxy"},
    {"count 0", false, 8, "abc", 0, 0, ""},
    {"null src", false, 8, kNullSrc, 3, 150, ""},
    {"count above the limit", false, 8, "abc", kLimit + 1, 162, ""},
    {"count at the limit", false, 8, "abc", kLimit, 0, "abc"},
    {"destSize at the limit", false, kLimit, "abc", 3, 0, "abc"},
    {"destSize above the limit", false, kLimit + 1, "abc", 3, 34, kUntouched},
    {"destSize 0", false, 0, "abc", 3, 34, kUntouched},
    {"null dest", true, 8, "abc", 3, 22, kUntouched},
    {"null dest, destSize 0", true, 0, "abc", 3, 34, kUntouched},
};

TEST(StrncpyS, CodesAndDestinationState) {
    for (const StrCase &c : kCopyCases) {
        SCOPED_TRACE(c.what);
        GuardedBuffer<8> buf;
        std::memcpy(buf.Chars(), kPrior, sizeof kPrior);
        int code = strncpy_s(c.nullDest ? nullptr : buf.Chars(), c.destSize, c.src, c.count);
        ExpectResult(buf, c, code);
    }
}

// strncpy_error copies nothing: it only classifies, and empties the
// destination where strncpy_s would reset it.
constexpr StrCase kErrorCases[] = {
    {"fits", false, 4, "abc", 5, 0, kUntouched},
    {"source as long as destSize", false, 3, "abc", 5, 162, ""},
    {"count cuts the source short enough", false, 3, "abcdef", 2, 0, kUntouched},
    {"unterminated source", false, 4, kUnterminated, 100, 162, ""},
    {"count 0", false, 4, "abc", 0, 0, ""},
    {"null src", false, 4, kNullSrc, 3, 150, ""},
    {"count above the limit", false, 4, "abc", kLimit + 1, 162, ""},
    {"destSize above the limit", false, kLimit + 1, "abc", 3, 34, kUntouched},
    {"destSize 0", false, 0, "abc", 3, 34, kUntouched},
    {"null dest", true, 4, "abc", 3, 22, kUntouched},
};

// Code 0 leaves kPrior in place, except for count 0, which returns 0 and still empties the
// destination. With destSize 3, "abc" needs 4 bytes and gives 162, while "abcdef" cut at count 2
// needs 3 and gives 0.
TEST(StrncpyError, ClassifiesWithoutCopying) {
    for (const StrCase &c : kErrorCases) {
        SCOPED_TRACE(c.what);
        GuardedBuffer<8> buf;
        std::memcpy(buf.Chars(), kPrior, sizeof kPrior);
        int code = strncpy_error(c.nullDest ? nullptr : buf.Chars(), c.destSize, c.src, c.count);
        ExpectResult(buf, c, code);
    }
}

struct CatCase {
    const char *what;
    bool nullDest;
    const char *prior;  // destination content; nullptr: 8 bytes without terminator
    size_t destSize;
    const char *src;
    size_t count;
    int code;
    const char *text;
};

// Both strings and one terminator must fit: "abc" and "defg" take 3 + 4 + 1 = 8 bytes, while
// "defgh" makes it 9 and gives 162. A destination with no terminator in its 8 bytes gives 150, the
// same code as a null src.
constexpr CatCase kCatCases[] = {
    {"append", false, "ab", 8, "cd", 8, 0, "abcd"},
    {"append cut at count", false, "ab", 8, "cdef", 2, 0, "abcd"},
    {"result of destSize - 1 characters", false, "abc", 8, "defg", 8, 0, "abcdefg"},
    {"result of destSize characters", false, "abc", 8, "defgh", 8, 162, ""},
    {"count cuts the source to fit", false, "abc", 8, "defghij", 4, 0, "abcdefg"},
    {"into an empty destination", false, "", 8, "abc", 3, 0, "abc"},
    {"count 0", false, "ab", 8, "cd", 0, 0, "ab"},
    {"destination without terminator", false, nullptr, 8, "a", 1, 150, ""},
    {"unterminated source read only within count", false, "ab", 8, kUnterminated, 4, 0, "abwxyz"},
    {"null src", false, "ab", 8, kNullSrc, 2, 150, ""},
    {"count above the limit", false, "ab", 8, "cd", kLimit + 1, 162, ""},
    {"destSize at the limit", false, "ab", kLimit, "cd", 2, 0, "abcd"},
    {"destSize above the limit", false, "ab", kLimit + 1, "cd", 2, 34, kUntouched},
    {"destSize 0", false, "ab", 0, "cd", 2, 34, kUntouched},
    {"null dest", true, "ab", 8, "cd", 2, 22, kUntouched},
};

TEST(StrncatS, CodesAndDestinationState) {
    for (const CatCase &c : kCatCases) {
        SCOPED_TRACE(c.what);
        GuardedBuffer<8> buf;
        std::string prior = c.prior ? std::string(c.prior) : std::string(8, 'q');
        // The unterminated content is 8 bytes long and is copied without the string's own
        // terminator, which would land in the guard.
        std::memcpy(buf.Chars(), prior.data(), c.prior ? prior.size() + 1 : prior.size());
        int code = strncat_s(c.nullDest ? nullptr : buf.Chars(), c.destSize, c.src, c.count);
        EXPECT_EQ(code, c.code);
        size_t priorBytes = c.prior ? prior.size() + 1 : prior.size();
        if (c.text == kUntouched) {
            EXPECT_EQ(std::memcmp(buf.Chars(), prior.data(), priorBytes), 0);
            EXPECT_EQ(buf.FirstChangedOutside(0, priorBytes), buf.kUnchanged);
            continue;
        }
        size_t written = std::strlen(c.text) + 1;
        EXPECT_STREQ(buf.Chars(), c.text);
        // The larger of the two is needed: an append to "ab" writes up to byte 5, past the 3 prior
        // bytes, while a reset writes 1 byte and leaves the prior ones behind it.
        EXPECT_EQ(buf.FirstChangedOutside(0, written > priorBytes ? written : priorBytes),
                  buf.kUnchanged);
        // After a refusal, "abc" must read zero, 'b', 'c', zero, which shows that nothing was
        // appended before the reset. An empty prior string has no further bytes to compare.
        if (code != 0 && priorBytes > 1) {
            EXPECT_EQ(std::memcmp(buf.Chars() + 1, prior.data() + 1, priorBytes - 1), 0)
                << "a reset writes one byte only";
        }
    }
}

// Both strings inside one area; offsets are from its start, and the
// destination may take 8 bytes.
struct CpyOverlapCase {
    const char *what;
    size_t destAt;
    size_t srcAt;
    const char *srcText;
    size_t count;
    int code;
    const char *text;  // destination string afterwards
};

// "abc" and its terminator take bytes 0 to 3, so dest at 4 is clear, while dest at 3 shares just
// the terminator and still gives 182. Equal pointers are accepted and the text is still cut:
// "abcdef" with count 3 becomes "abc".
constexpr CpyOverlapCase kCpyOverlap[] = {
    {"src below, terminator just clear", 4, 0, "abc", 8, 0, "abc"},
    {"src below, terminator on dest", 3, 0, "abc", 8, 182, ""},
    {"dest below, terminator just clear", 0, 4, "abc", 8, 0, "abc"},
    {"dest below, terminator on src", 0, 3, "abc", 8, 182, ""},
    {"dest equals src", 0, 0, "abcdef", 3, 0, "abc"},
};

TEST(StrncpyS, OverlapBoundaries) {
    for (const CpyOverlapCase &c : kCpyOverlap) {
        SCOPED_TRACE(c.what);
        char area[32];
        // A nonzero fill, so that a missing terminator makes the text comparison fail.
        std::memset(area, '#', sizeof area);
        std::memcpy(area + c.srcAt, c.srcText, std::strlen(c.srcText) + 1);
        EXPECT_EQ(strncpy_s(area + c.destAt, 8, area + c.srcAt, c.count), c.code);
        EXPECT_STREQ(area + c.destAt, c.text);
    }
}

// As above, with a destination string already in place.
struct OverlapCase {
    const char *what;
    size_t destAt;
    const char *destText;  // nullptr: four bytes 'x' without terminator
    size_t srcAt;
    const char *srcText;
    size_t destSize;
    size_t count;
    int code;
    const char *text;
};

// The whole result counts: "abcd" and its terminator take bytes 0 to 4, so src at 5 is clear and
// src at 4 gives 182. With src below, dest at 2 is refused although count 2 takes just bytes 0 and
// 1. A dest without terminator gives 150, but 182 when src starts at its third byte.
constexpr OverlapCase kCatOverlap[] = {
    {"src above, result terminator just clear", 0, "ab", 5, "cd", 16, 8, 0, "abcd"},
    {"src above, result terminator on src", 0, "ab", 4, "cd", 16, 8, 182, ""},
    {"src below, its end just clear", 3, "ab", 0, "cd", 8, 2, 0, "abcd"},
    {"src below, its end on dest", 2, "ab", 0, "cd", 8, 2, 182, ""},
    {"dest without terminator, src beyond it", 0, nullptr, 4, "cd", 4, 8, 150, ""},
    {"dest without terminator, src inside it", 0, nullptr, 2, "cd", 4, 8, 182, ""},
    {"dest equals src", 0, "ab", 0, "ab", 8, 8, 162, ""},
    {"dest equals src, no terminator", 0, nullptr, 0, "", 4, 8, 150, ""},
};

TEST(StrncatS, OverlapBoundaries) {
    for (const OverlapCase &c : kCatOverlap) {
        SCOPED_TRACE(c.what);
        char area[32];
        // Zeros this time: when src equals a dest of four 'x' bytes, the zero behind them is what
        // ends the source.
        std::memset(area, 0, sizeof area);
        // The source first: a destination written over its end joins the two.
        std::memcpy(area + c.srcAt, c.srcText, std::strlen(c.srcText) + 1);
        if (c.destText) {
            std::memcpy(area + c.destAt, c.destText, std::strlen(c.destText) + 1);
        } else {
            // Four bytes match the destSize of these rows, so no terminator lies within the size
            // given. With src at 2, its "cd" is overwritten as well.
            std::memset(area + c.destAt, 'x', 4);
        }
        EXPECT_EQ(strncat_s(area + c.destAt, c.destSize, area + c.srcAt, c.count), c.code);
        EXPECT_STREQ(area + c.destAt, c.text);
    }
}

}  // namespace
