// sscanf_s and the input engine against their contracts: results, what each
// destination holds afterwards, and that nothing is written past the size
// the call states (every destination sits in front of guard bytes).
#include <gtest/gtest.h>
#include <locale.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "bounded/input_engine.h"
#include "charger_bounded.h"

namespace {

// Not zero, so a stray terminator shows up as a change.
constexpr unsigned char kGuard = 0xA5;
// Some text rows state sizes far beyond this area; they stay inside it because their input is
// short.
constexpr size_t kArea = 64;

// Exact bytes, terminators included.
struct Bytes {
    // The length is carried separately because expected bytes may hold zeros in any place.
    const char *p;
    size_t n;
};
// sizeof(s) - 1 leaves out the literal's own terminator, so a terminator the scanner must write is
// spelled out: B("abc\0") is four bytes, while B("ab") for a %c field is two and expects none.
#define B(s) \
    Bytes { s, sizeof(s) - 1 }
// The null pointer is the mark that tests look for. It differs from B("\0"), which expects the
// first byte to have been cleared.
constexpr Bytes kUntouched{nullptr, 0};

struct Area {
    unsigned char bytes[kArea];
    Area() { memset(bytes, kGuard, sizeof bytes); }
    // Bytes from `from` on that still hold the guard pattern.
    bool GuardFrom(size_t from) const {
        for (size_t i = from; i < kArea; ++i) {
            if (bytes[i] != kGuard) return false;
        }
        return true;
    }
};

std::string Show(const char *input, const char *format) {
    return std::string("input \"") + input + "\" format \"" + format + "\"";
}

// One integer conversion: bytes is how many bytes the value takes (0: none stored).
struct IntegerCase {
    const char *input;
    const char *format;
    // Fields assigned, or -1: "-" gives -1 because the input ends before a digit, "-x" gives 0
    // because a wrong character follows.
    int result;
    size_t bytes;
    // Bit pattern of the expected value; bits above the stored width are masked off before
    // comparing.
    uint64_t stored;
};

constexpr uint64_t kAll = ~0ULL;
// The bit pattern of the most negative 64-bit value; one less is the largest positive one.
constexpr uint64_t kMin64 = 1ULL << 63;
constexpr uint64_t kMax64 = kMin64 - 1;

// Narrow destinations keep the low bits: 300 in one byte is 300 - 256 = 44, and 70000 in two is
// 70000 - 65536 = 4464. Values beyond 64 bits are clamped first, so a hugely negative %d stores
// the low half of kMin64, which is 0, and a hugely positive one the low half of kMax64, all ones.
// Plain truncation does not explain every row: -4294967301 with %u expects 0xFFFFFFFF, not
// 0xFFFFFFFB. Widths count the sign and the 0x prefix, so "%3x" on "0x12" reads just the digit 1.
constexpr IntegerCase kIntegerCases[] = {
    // Signs, bases and widths.
    {"-", "%d", -1, 0, 0},
    {"-x", "%d", 0, 0, 0},
    {"-5", "%1d", 0, 0, 0},
    {"-5", "%2d", 1, 4, static_cast<uint32_t>(-5)},
    {"+7", "%d", 1, 4, 7},
    {"12345", "%3d", 1, 4, 123},
    {"0x1f", "%x", 1, 4, 31},
    {"0X1F", "%X", 1, 4, 31},
    {"0xg", "%x", 0, 0, 0},
    {"0x", "%x", -1, 0, 0},
    {"010", "%i", 1, 4, 8},
    {"0x10", "%i", 1, 4, 16},
    {"-0x10", "%i", 1, 4, static_cast<uint32_t>(-16)},
    {"19", "%i", 1, 4, 19},
    {"0", "%i", 1, 4, 0},
    {"0x10", "%p", 1, 8, 0},
    {"ffffffffffffffff", "%p", 1, 8, kAll},
    {"1F", "%hp", 1, 8, 31},
    {"0x12", "%3x", 1, 4, 1},
    {"0x12", "%2x", 0, 0, 0},
    {"17", "%O", 1, 4, 15},
    {"18", "%o", 1, 4, 1},
    {"42", "%D", 1, 4, 42},
    {"42", "%U", 1, 4, 42},
    // Size prefixes.
    {"300", "%hhd", 1, 1, 44},
    {"300", "%hhhd", 1, 1, 44},
    {"70000", "%hd", 1, 2, 4464},
    {"5", "%ld", 1, 8, 5},
    {"5", "%lu", 1, 8, 5},
    {"5", "%jd", 1, 8, 5},
    {"5", "%zd", 1, 8, 5},
    {"5", "%td", 1, 8, 5},
    {"5", "%qd", 1, 8, 5},
    {"5", "%Ld", 1, 8, 5},
    {"5", "%I64d", 1, 8, 5},
    {"5", "%I32d", 1, 4, 5},
    {"5", "%Id", 1, 8, 5},
    {"0x10", "%I", 1, 8, 16},
    {"5", "%wd", 1, 4, 5},
    {"5", "%Fd", 1, 4, 5},
    {"5", "%Nd", 1, 4, 5},
    {"5", "%hld", 1, 8, 5},
    // 64-bit destinations: every row of their clamping table.
    {"-99999999999999999999", "%lld", 1, 8, kMin64},
    {"-9223372036854775809", "%lld", 1, 8, kMin64},
    {"-9223372036854775808", "%lld", 1, 8, kMin64},
    {"-9223372036854775807", "%lld", 1, 8, kMin64 + 1},
    {"-99999999999999999999", "%llu", 1, 8, kAll},
    {"-18446744073709551615", "%llu", 1, 8, 1},
    {"-1", "%llu", 1, 8, kAll},
    {"99999999999999999999", "%lld", 1, 8, kMax64},
    {"9223372036854775808", "%lld", 1, 8, kMax64},
    {"9223372036854775807", "%lld", 1, 8, kMax64},
    {"18446744073709551616", "%llu", 1, 8, kAll},
    {"18446744073709551620", "%llu", 1, 8, kAll},
    {"18446744073709551615", "%llu", 1, 8, kAll},
    {"18446744073709551614", "%llu", 1, 8, kAll - 1},
    {"10000000000000000", "%llx", 1, 8, kAll},
    {"fffffffffffffffe", "%llx", 1, 8, kAll - 1},
    {"2000000000000000000000", "%llo", 1, 8, kAll},
    {"1777777777777777777776", "%llo", 1, 8, kAll - 1},
    // int destinations.
    {"-99999999999999999999", "%d", 1, 4, 0},
    {"-9223372036854775809", "%d", 1, 4, 0},
    {"-4294967297", "%d", 1, 4, 0xFFFFFFFF},
    {"-99999999999999999999", "%u", 1, 4, 0xFFFFFFFF},
    {"-4294967301", "%u", 1, 4, 0xFFFFFFFF},
    {"-4294967296", "%u", 1, 4, 0},
    {"-1", "%u", 1, 4, 0xFFFFFFFF},
    {"99999999999999999999", "%d", 1, 4, 0xFFFFFFFF},
    {"9223372036854775808", "%d", 1, 4, 0xFFFFFFFF},
    {"4294967296", "%d", 1, 4, 0},
    {"99999999999999999999", "%u", 1, 4, 0xFFFFFFFF},
    {"4294967296", "%u", 1, 4, 0},
    {"10000000000000000", "%x", 1, 4, 0xFFFFFFFF},
    // short and char destinations.
    {"-99999999999999999999", "%hd", 1, 2, 0},
    {"-9223372036854775809", "%hd", 1, 2, 0},
    {"-70000", "%hd", 1, 2, static_cast<uint16_t>(-70000)},
    {"-99999999999999999999", "%hu", 1, 2, 0xFFFF},
    {"-1", "%hhu", 1, 1, 0xFF},
    {"99999999999999999999", "%hd", 1, 2, 0xFFFF},
    {"9223372036854775808", "%hd", 1, 2, 0xFFFF},
    {"99999999999999999999", "%hhu", 1, 1, 0xFF},
    {"65536", "%hu", 1, 2, 0},
    // %n: characters consumed, in the width of its prefix; not counted.
    {"abc", "%*s%n", 0, 4, 3},
    {"ab cd", "%*s%hhn", 0, 1, 2},
    {"ab cd", "%*s%hn", 0, 2, 2},
    {"ab cd", "%*s%lln", 0, 8, 2},
    {"ab cd", "%*s%ln", 0, 8, 2},
    {"12 ", "%*d%n", 0, 4, 2},
    {"ab", "%n", 0, 4, 0},
};

// Each row gets a fresh area, so a byte that lost the guard pattern was written by that row's
// call. Rows that store nothing have bytes 0, which makes the last check cover the whole area.
TEST(ScanIntegers, StoreTheClampedValueInTheWidthOfTheirPrefix) {
    for (const IntegerCase &c : kIntegerCases) {
        Area area;
        EXPECT_EQ(sscanf_s(c.input, c.format, area.bytes), c.result) << Show(c.input, c.format);
        uint64_t stored = 0;
        // The copied bytes land in the low end of stored, which relies on a little-endian machine.
        memcpy(&stored, area.bytes, c.bytes);
        // Shifting a 64-bit value by 64 is undefined, so eight bytes take kAll directly. Two bytes
        // give 0xFFFF, and none gives 0, which makes both sides of the comparison 0.
        uint64_t mask = c.bytes >= 8 ? kAll : (1ULL << (8 * c.bytes)) - 1;
        EXPECT_EQ(stored, c.stored & mask) << Show(c.input, c.format);
        EXPECT_TRUE(area.GuardFrom(c.bytes))
            << "written beyond the value: " << Show(c.input, c.format);
    }
}

// One %s, %c or %[ with its size.
struct TextCase {
    const char *input;
    const char *format;
    // Unsigned because the scanner reads an unsigned int from the argument list.
    unsigned size;
    int result;
    Bytes stored;  // kUntouched: nothing written
};

// A backward or one-letter range is taken as plain characters: "%[c-a]" accepts 'c', '-' and 'a'
// but stops at 'b'. After a finished range a '-' is plain too, so "%[a-c-e]" takes "cab-a" out of
// "cab-ad". A field with its terminator must fit: "chrg" passes with size 5 and fails with 4,
// leaving the first byte cleared. %c writes no terminator, so size 1 holds one character. Sizes of
// 0 or from 0x80000000 up are refused without touching the destination, while 0x7FFFFFFF is
// accepted.
constexpr TextCase kTextCases[] = {
    {"abcd", "%[a-c]", 16, 1, B("abc\0")},
    {"ab,c", "%[^,]", 16, 1, B("ab\0")},
    {"]a]", "%[]a]", 16, 1, B("]a]\0")},
    {"ab]", "%[^]]", 16, 1, B("ab\0")},
    {"c-ab", "%[c-a]", 16, 1, B("c-a\0")},
    {"a-b", "%[a-a]", 16, 1, B("a-\0")},
    {"cab-ad", "%[a-c-e]", 16, 1, B("cab-a\0")},
    {"-a-b", "%[-a]", 16, 1, B("-a-\0")},
    {"a-b", "%[a-]", 16, 1, B("a-\0")},
    {"\xF0\x80x", "%[\x80-\xFF]", 16, 1, B("\xF0\x80\0")},
    {"ab", "%[a-", 16, 0, B("\0")},
    {"ab", "%[^]", 16, 0, B("\0")},
    {"123", "%[a-z]", 16, 0, kUntouched},
    {"x", "%{", 16, 0, kUntouched},
    {"chrg_enable", "%[^_]", 16, 1, B("chrg\0")},
    {"chrg_enable", "%[^_]", 5, 1, B("chrg\0")},
    {"chrg_enable", "%[^_]", 4, 0, B("\0")},
    {"ab", "%3c", 16, 1, B("ab")},
    {"abc", "%c", 1, 1, B("a")},
    {"   abc", "%c", 4, 1, B(" ")},
    {"abc", "%2c", 1, 0, B("\0")},
    {"a", "%s", 1, 0, B("\0")},
    {"abc", "%3s", 4, 1, B("abc\0")},
    {"abcd", "%3s", 3, 0, B("\0")},
    {"abcdefg", "%5s", 16, 1, B("abcde\0")},
    {"a\tb", "%s", 8, 1, B("a\0")},
    {"  \n\v\f\rab", "%s", 8, 1, B("ab\0")},
    {"abc", "%0s", 8, 0, kUntouched},
    {"ab", "%s", 0, 0, kUntouched},
    {"ab", "%s", 0x80000000u, 0, kUntouched},
    {"ab", "%s", 0xFFFFFFFFu, 0, kUntouched},
    {"ab", "%s", 0x7FFFFFFFu, 1, B("ab\0")},
    {"ab", "%hS", 8, 1, B("ab\0")},
    {"ab", "%hC", 8, 1, B("a")},
};

TEST(ScanText, StoresWithinTheStatedSize) {
    for (const TextCase &c : kTextCases) {
        Area area;
        EXPECT_EQ(sscanf_s(c.input, c.format, area.bytes, c.size), c.result)
            << Show(c.input, c.format);
        if (c.stored.p == nullptr) {
            EXPECT_TRUE(area.GuardFrom(0)) << "touched: " << Show(c.input, c.format);
            continue;
        }
        // Compared by length, not as C strings, so that the terminator and any zero byte count as
        // well.
        EXPECT_EQ(std::string(reinterpret_cast<char *>(area.bytes), c.stored.n),
                  std::string(c.stored.p, c.stored.n))
            << Show(c.input, c.format);
        // The stated size can be 0x7FFFFFFF, so it is cut to the real area before serving as an
        // index.
        size_t limit = c.size < kArea ? c.size : kArea;
        // Bytes behind a cleared first element may keep what was read; never beyond the size.
        EXPECT_TRUE(area.GuardFrom(c.result == 1 ? c.stored.n : limit)) << Show(c.input, c.format);
    }
}

TEST(ScanText, SuppressedFieldsTakeNoArguments) {
    Area a;
    // The one pointer and size belong to the second %s. If the suppressed field took arguments,
    // "keep" would have no destination left.
    EXPECT_EQ(sscanf_s("skip keep", "%*s %s", a.bytes, 8u), 1);
    EXPECT_STREQ(reinterpret_cast<char *>(a.bytes), "keep");
    // A suppressed field is not counted, so a match here and the mismatch below both return 0.
    EXPECT_EQ(sscanf_s("abc", "%*[a-z]"), 0);
    EXPECT_EQ(sscanf_s("123", "%*[a-z]"), 0);
}

TEST(ScanFields, SeveralFieldsAndWhereTheyStop) {
    Area a, b, c;
    EXPECT_EQ(sscanf_s("abc def", "%s %s", a.bytes, 8u, b.bytes, 8u), 2);
    EXPECT_STREQ(reinterpret_cast<char *>(a.bytes), "abc");
    EXPECT_STREQ(reinterpret_cast<char *>(b.bytes), "def");

    Area d, e;
    // Eight letters and a terminator need nine bytes. The first field fails, is cleared at its
    // first byte and ends the scan, so the second destination keeps its guard bytes.
    EXPECT_EQ(sscanf_s("abcdefgh x", "%s %s", d.bytes, 8u, e.bytes, 8u), 0);
    EXPECT_EQ(d.bytes[0], 0);
    EXPECT_TRUE(d.GuardFrom(8));
    EXPECT_TRUE(e.GuardFrom(0));

    // The -7 marks show which variables the scan left alone: the input ends after one number, so
    // the other two must keep it.
    int v[3] = {-7, -7, -7};
    EXPECT_EQ(sscanf_s("12", "%d %d %d", &v[0], &v[1], &v[2]), 1);
    EXPECT_EQ(v[0], 12);
    EXPECT_EQ(v[1], -7);
    EXPECT_EQ(v[2], -7);

    EXPECT_EQ(sscanf_s("x", "%d", &v[0]), 0);
    // Blanks alone count as input that ran out, hence -1, whereas the wrong character above gives
    // 0.
    EXPECT_EQ(sscanf_s(" ", "%d", &v[0]), -1);
    EXPECT_EQ(sscanf_s("5 x", "%d %d", &v[0], &v[1]), 1);
    // The ',' does not match the ';' of the format, so the scan stops after one field.
    EXPECT_EQ(sscanf_s("5,6", "%d;%d", &v[0], &v[1]), 1);

    int count = -1;
    // The width stops the field at five of seven letters; %n then reports 5 and adds nothing to
    // the result.
    EXPECT_EQ(sscanf_s("abcdefg", "%5s%n", a.bytes, 16u, &count), 1);
    EXPECT_STREQ(reinterpret_cast<char *>(a.bytes), "abcde");
    EXPECT_EQ(count, 5);

    // After the input ends only a directly following %n is carried out.
    count = -1;
    // Starting from -1 tells a skipped %n apart from one that stored 0. The blank in the second
    // format is enough to keep %n from running.
    EXPECT_EQ(sscanf_s("12", "%d%n", &v[0], &count), 1);
    EXPECT_EQ(count, 2);
    count = -1;
    EXPECT_EQ(sscanf_s("12", "%d %n", &v[0], &count), 1);
    EXPECT_EQ(count, -1);
}

// Input, format and expected result of calls that store nothing.
struct ResultCase {
    const char *input;
    const char *format;
    int result;
};

// 'a' after '%' is no conversion here but a literal letter, so "%a" matches "a" with 0 and fails
// on "b" with -1. Plain text differs in that a wrong character gives 0 ("abd" against "abc"),
// while input that is too short gives -1 ("ab"). Width 214748370 is refused with -1, and a width
// of 0 reads nothing.
constexpr ResultCase kResultCases[] = {
    {"a", "%a", 0},    {"b", "%a", -1},          {"  %", "%%", 0},          {"x", "%%", -1},
    {"abc", "abc", 0}, {"abd", "abc", 0},        {"ab", "abc", -1},         {"x", "%{", 0},
    {"5", "%0d", 0},   {"5", "%214748370d", -1}, {"5", "%2147483690d", -1}, {"x", "%", -1},
    {"x", "%5", -1},   {"   ", " ", -1},         {"a", "%*c", 0},           {"a", "%*c%*c", 0},
};

TEST(ScanFields, LiteralsFormatErrorsAndTheEndOfTheInput) {
    for (const ResultCase &c : kResultCases) {
        // A destination (and size) in case the format does convert after all.
        Area sink;
        EXPECT_EQ(sscanf_s(c.input, c.format, sink.bytes, 8u), c.result) << Show(c.input, c.format);
    }
    int v = 0;
    // The largest width accepted; one more is refused in the table above.
    EXPECT_EQ(sscanf_s("5", "%214748369d", &v), 1);
    EXPECT_EQ(v, 5);
}

TEST(ScanFailures, NullArgumentsAndSizes) {
    int a = -7, b = -7;
    Area s;
    // Neither call with a null string may reach the destination, which the check for -7 confirms.
    EXPECT_EQ(sscanf_s(nullptr, "%d", &a), -1);
    EXPECT_EQ(sscanf_s("5", nullptr), -1);
    EXPECT_EQ(a, -7);
    // A null destination ends the scan with -1 while input remains...
    EXPECT_EQ(sscanf_s("5 6 x", "%d %d", &a, nullptr), -1);
    // The field before the null destination was already stored and stays stored, although the call
    // returns -1.
    EXPECT_EQ(a, 5);
    EXPECT_EQ(sscanf_s("abc", "%s", nullptr, 4u), -1);
    EXPECT_EQ(sscanf_s("1.5 x", "%f", nullptr), -1);
    EXPECT_EQ(sscanf_s("x", "%n", nullptr), -1);
    // ...and gives the fields assigned so far once the input has run out.
    EXPECT_EQ(sscanf_s("6", "%d%n", &b, nullptr), 1);
    EXPECT_EQ(b, 6);
    // A size of 0 or above the limit ends the scan without -1.
    EXPECT_EQ(sscanf_s("5 abc", "%d %s", &a, s.bytes, 0u), 1);
    EXPECT_TRUE(s.GuardFrom(0));
    // Empty input.
    EXPECT_EQ(sscanf_s("", "%d", &a), -1);
    // Even with nothing to read, the string destination ends up as an empty string: its first byte
    // is cleared and the rest left alone.
    EXPECT_EQ(sscanf_s("", "%s", s.bytes, 8u), -1);
    EXPECT_EQ(s.bytes[0], 0);
    EXPECT_TRUE(s.GuardFrom(1));
}

// SecInputS with its own argument list.
int Scan(SecFileStream *stream, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    // The engine takes a va_list, so this wrapper lets the tests pass destinations as ordinary
    // arguments.
    int r = SecInputS(stream, format, ap);
    va_end(ap);
    return r;
}

// SecInputS on a string record: its own results before vsscanf_s folds them.
struct EngineCase {
    const char *text;
    const char *format;
    bool nullSecond;  // the second destination is null
    int result;
};

// The engine returns -2 where a format error or a null destination cuts a run short; sscanf_s
// reports the same kind of failure as -1, as "5 6 x" with a null second destination shows. With "1
// 2" the input has run out by the time the null is met, so the one field already assigned is
// returned instead.
constexpr EngineCase kEngineCases[] = {
    {"1 2 x", "%d %d", true, -2},  // null destination while input remains
    {"1 2", "%d %d", true, 1},     // ... and once the input has run out
    {"1 x", "%d %a", false, -2},   // literal letter that does not match
    {"1 x", "%d %214748370d", false, -2},
    {"x", "%d", false, 0},
    {"  ", "%d", false, -1},  // the input ran out before anything was done
    {"1", "%d%n", false, 1},
};

TEST(ScanEngine, ResultsOfARun) {
    for (const EngineCase &c : kEngineCases) {
        // A copy per row, because the record takes a pointer to writable characters.
        std::string text = c.text;
        // A string record needs its kind, the number of characters and the text; the other fields
        // stay null or 0.
        SecFileStream source = {
            kScanString, static_cast<int>(text.size()), text.data(), nullptr, nullptr, 0, 0};
        // Both destinations are passed for every format; arguments that a format does not use are
        // ignored.
        int first = 0, second = 0;
        EXPECT_EQ(Scan(&source, c.format, &first, c.nullSecond ? nullptr : &second), c.result)
            << Show(c.text, c.format);
    }
}

// A record is refused when it is null, is of the file kind without a file, or is of the string
// kind with null text, even if its count says 3.
TEST(ScanEngine, UnusableRecordsAndFormats) {
    SecFileStream noFile = {kScanFileBlock, 0, nullptr, nullptr, nullptr, 0, 0};
    SecFileStream noText = {kScanString, 3, nullptr, nullptr, nullptr, 0, 0};
    EXPECT_EQ(Scan(nullptr, "%d"), -1);
    EXPECT_EQ(Scan(&noFile, "%d"), -1);
    EXPECT_EQ(Scan(&noText, "%d"), -1);
    char text[] = "7";
    SecFileStream ok = {kScanString, 1, text, nullptr, nullptr, 0, 0};
    EXPECT_EQ(Scan(&ok, nullptr), -1);
    int v = 0;
    // The same record that was just refused for its null format now yields 7, so the refused call
    // took no input from it.
    EXPECT_EQ(Scan(&ok, "%d", &v), 1);
    EXPECT_EQ(v, 7);
}

// Floating fields: bytes 4 float, 8 double, 16 long double; 0 nothing stored.
struct FloatCase {
    const char *input;
    const char *format;
    int result;
    size_t bytes;
    // One column in the widest type serves all three widths; the test narrows it to the stored
    // type before comparing.
    long double value;
};

// An exponent without digits is dropped, so "1.5e" gives 1.5 and "1e+" gives 1. The width cuts the
// text before conversion: "%3lf" sees just "1e-" of "1e-2" and gives 1, while "%5lf" takes all of
// "15e-1" and gives 1.5. A lone "." at the end of the input is -1, but ".x" is 0. 1e40 is beyond
// the range of float and becomes infinity.
constexpr FloatCase kFloatCases[] = {
    {"1.5e", "%f", 1, 4, 1.5L},
    {".5", "%f", 1, 4, 0.5L},
    {".", "%f", -1, 0, 0},
    {".x", "%f", 0, 0, 0},
    {"e5", "%f", 0, 0, 0},
    {"-", "%f", -1, 0, 0},
    {"-x", "%f", 0, 0, 0},
    {"12345", "%4f", 1, 4, 1234.0L},
    {"-1.5", "%3f", 1, 4, -1.0L},
    {"-1.25e-2", "%lf", 1, 8, -0.0125L},
    {"+2.5E+1x", "%lf", 1, 8, 25.0L},
    {"1e5", "%e", 1, 4, 100000.0L},
    {"1e5", "%g", 1, 4, 100000.0L},
    {"2E1", "%E", 1, 4, 20.0L},
    {"2", "%G", 1, 4, 2.0L},
    {"1e+", "%lf", 1, 8, 1.0L},
    {"1.5", "%hf", 1, 4, 1.5L},
    {"3.25", "%Lf", 1, 16, 3.25L},
    {"3.25", "%llf", 1, 16, 3.25L},
    {"1e-2", "%3lf", 1, 8, 1.0L},
    {"15e-1", "%5lf", 1, 8, 1.5L},
    {"1e40", "%f", 1, 4, static_cast<long double>(HUGE_VALF)},
};

TEST(ScanFloats, GatherTheTextAndConvertIt) {
    for (const FloatCase &c : kFloatCases) {
        Area area;
        EXPECT_EQ(sscanf_s(c.input, c.format, area.bytes), c.result) << Show(c.input, c.format);
        if (c.bytes == 4) {
            float f;
            memcpy(&f, area.bytes, sizeof f);
            EXPECT_EQ(f, static_cast<float>(c.value)) << Show(c.input, c.format);
        } else if (c.bytes == 8) {
            double d;
            memcpy(&d, area.bytes, sizeof d);
            EXPECT_EQ(d, static_cast<double>(c.value)) << Show(c.input, c.format);
        } else if (c.bytes == 16) {
            long double l;
            memcpy(&l, area.bytes, sizeof l);
            EXPECT_EQ(l, c.value) << Show(c.input, c.format);
        }
        EXPECT_TRUE(area.GuardFrom(c.bytes)) << Show(c.input, c.format);
    }
}

TEST(ScanFloats, LongTextGrowsBeyondTheLocalBuffer) {
    // The text has 2 + 2000 + 4 = 2006 characters. The exponent stands at the very end, so a text
    // cut off at a buffer's end would convert to about 1 instead of 0.001; the digit after the
    // zeros is too small to change the double.
    std::string text = "1." + std::string(2000, '0') + "1e-3";
    double d = 0;
    int count = 0;
    EXPECT_EQ(sscanf_s(text.c_str(), "%lf%n", &d, &count), 1);
    EXPECT_EQ(d, 0.001);
    EXPECT_EQ(count, static_cast<int>(text.size()));
}

TEST(ScanFloats, TextGrowthAndItsLimit) {
    // A new record uses its built-in buffer: text points to local and allocated is null until the
    // first growth.
    FloatText ft;
    ft.capacity = kScanFloatLocal;
    ft.used = 0;
    ft.text = ft.local;
    ft.allocated = nullptr;
    // Adding as many characters as the capacity forces one growth, to twice the capacity plus one,
    // and the characters gathered so far must move along.
    for (size_t i = 0; i < kScanFloatLocal; ++i) ASSERT_EQ(SecUpdateFloatString('7', &ft), 0);
    EXPECT_EQ(ft.capacity, 2 * kScanFloatLocal + 1);
    ASSERT_NE(ft.allocated, nullptr);
    EXPECT_EQ(ft.text, ft.allocated);
    EXPECT_EQ(std::string(ft.text, ft.used), std::string(kScanFloatLocal, '7'));
    EXPECT_EQ(std::string(ft.local, sizeof ft.local), std::string(sizeof ft.local, '\0'));  // wiped
    // The grown buffer came from the heap and belongs to whoever holds the record, so the test
    // frees it.
    free(ft.allocated);

    // A text whose next capacity would pass the limit cannot grow; the memory
    // of a buffer this large stays untouched but for its last page.
    const size_t big = (kScanFloatMax - 1) / 2 + 1;
    char *block = static_cast<char *>(malloc(big));
    ASSERT_NE(block, nullptr);
    FloatText full;
    full.capacity = big;
    // One place is left, so the next character asks for growth.
    full.used = big - 1;
    full.text = block;
    full.allocated = block;
    EXPECT_EQ(SecUpdateFloatString('1', &full), -1);
    // A refused growth must leave the record as it was: the block is neither released nor
    // replaced, so freeing it once below is correct.
    EXPECT_EQ(full.capacity, big);
    EXPECT_EQ(full.text, block);
    free(block);
}

// Expected state after decoding everything between '%' and the conversion letter. When result is
// -1 the remaining columns are fillers that the test does not read.
struct DecodeCase {
    const char *text;  // after the '%'
    int result;
    int width;
    int widthGiven;
    int sizeClass;
    int is64;
    int elementKind;
    int suppress;
    // The character the text pointer must rest on afterwards.
    char letter;
};

constexpr DecodeCase kDecodeCases[] = {
    {"d", 0, 0, 0, 1, 0, -1, 0, 'd'},
    {"12d", 0, 12, 1, 1, 0, -1, 0, 'd'},
    {"1h2d", 0, 12, 1, 0, 0, -1, 0, 'd'},
    {"*5s", 0, 5, 1, 1, 0, -1, 1, 's'},
    {"hhd", 0, 0, 0, -1, 0, -1, 0, 'd'},
    {"hhhhd", 0, 0, 0, -1, 0, -1, 0, 'd'},
    {"hd", 0, 0, 0, 0, 0, -1, 0, 'd'},
    {"ld", 0, 0, 0, 2, 1, 1, 0, 'd'},
    {"lld", 0, 0, 0, 3, 1, -1, 0, 'd'},
    {"Lf", 0, 0, 0, 3, 1, -1, 0, 'f'},
    {"jd", 0, 0, 0, 3, 1, -1, 0, 'd'},
    {"zu", 0, 0, 0, 3, 1, -1, 0, 'u'},
    {"wc", 0, 0, 0, 1, 0, 1, 0, 'c'},
    {"FNd", 0, 0, 0, 1, 0, -1, 0, 'd'},
    {"I64d", 0, 0, 0, 1, 1, -1, 0, 'd'},
    {"I32d", 0, 0, 0, 1, 0, -1, 0, 'd'},
    {"Ix", 0, 0, 0, 1, 1, -1, 0, 'x'},
    {"Iz", 0, 0, 0, 1, 1, -1, 0, 'I'},
    {"S", 0, 0, 0, 1, 0, 1, 0, 'S'},
    {"C", 0, 0, 0, 1, 0, 1, 0, 'C'},
    {"hS", 0, 0, 0, 0, 0, -1, 0, 'S'},
    {"l[", 0, 0, 0, 2, 1, 1, 0, '['},
    {"214748369d", 0, 214748369, 1, 1, 0, -1, 0, 'd'},
    {"214748370d", -1, 0, 0, 0, 0, 0, 0, 0},
    {"999999999999d", -1, 0, 0, 0, 0, 0, 0, 0},
};

TEST(ScanDirectives, DecodeWidthPrefixesAndSuppression) {
    for (const DecodeCase &c : kDecodeCases) {
        ScanDirective conv = {};
        // The decoder expects the default class to be set beforehand; rows without a prefix check
        // that it is still 1.
        conv.sizeClass = 1;
        const unsigned char *p = reinterpret_cast<const unsigned char *>(c.text);
        ASSERT_EQ(SecDecodeScanFlag(&p, &conv), c.result) << c.text;
        if (c.result != 0) continue;
        EXPECT_EQ(conv.width, c.width) << c.text;
        EXPECT_EQ(conv.widthGiven, c.widthGiven) << c.text;
        EXPECT_EQ(conv.sizeClass, c.sizeClass) << c.text;
        EXPECT_EQ(conv.is64, c.is64) << c.text;
        EXPECT_EQ(conv.elementKind, c.elementKind) << c.text;
        EXPECT_EQ(conv.suppress, c.suppress) << c.text;
        EXPECT_EQ(*p, static_cast<unsigned char>(c.letter)) << c.text;
    }
}

// One digit step: the accumulator before, the digit character, and after.
struct DigitCase {
    void (*step)(ScanDirective *);
    bool wide;  // the step works on value64
    uint64_t before;
    char digit;
    uint64_t after;
    int overflow;
};

// The rows sit on both sides of 2^64. For hex, (2^60 - 1) * 16 + 15 is exactly kAll, while 2^60 *
// 16 wraps to 0 and notes overflow. For decimal, 0x1999999999999999 * 10 + 5 is kAll and adding 6
// wraps to 0; 0x199999999999999A * 10 is 2^64 + 4, which leaves 4.
const DigitCase kDigitCases[] = {
    {SecDecodeNumberHex, false, (1ULL << 60) - 1, 'f', kAll, 0},
    {SecDecodeNumberHex, false, 1ULL << 60, '0', 0, 1},
    {SecDecodeNumber64Hex, true, (1ULL << 60) - 1, 'F', kAll, 0},
    {SecDecodeNumber64Hex, true, 1ULL << 60, '1', 1, 1},
    {SecDecodeNumberOctal, false, (1ULL << 61) - 1, '7', kAll, 0},
    {SecDecodeNumberOctal, false, 1ULL << 61, '0', 0, 1},
    {SecDecodeNumber64Octal, true, 1ULL << 61, '2', 2, 1},
    {SecDecodeNumberDecimal, false, 0x1999999999999999ULL, '5', kAll, 0},
    {SecDecodeNumberDecimal, false, 0x1999999999999999ULL, '6', 0, 1},
    {SecDecodeNumber64Decimal, true, 0x199999999999999AULL, '0', 4, 1},
    {SecDecodeNumber64Decimal, true, 12, '3', 123, 0},
};

TEST(ScanDirectives, DigitStepsNoteOverflow) {
    for (const DigitCase &c : kDigitCases) {
        // Starts zeroed, so the accumulator that the step does not use must still be 0 at the end.
        ScanDirective conv = {};
        (c.wide ? conv.value64 : conv.value) = c.before;
        conv.ch = c.digit;
        c.step(&conv);
        EXPECT_EQ(c.wide ? conv.value64 : conv.value, c.after) << c.before << " " << c.digit;
        EXPECT_EQ(c.wide ? conv.value : conv.value64, 0u) << "the other accumulator is untouched";
        EXPECT_EQ(conv.overflow, c.overflow) << c.before << " " << c.digit;
    }
}

// Calls SecClearDestBuf with its own argument list.
void Clear(const char *buffer, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    SecClearDestBuf(buffer, format, ap);
    va_end(ap);
}

struct ClearCase {
    const char *buffer;
    const char *format;
    unsigned size;
    size_t cleared;  // bytes zeroed at the start: 0, 1, or 4 for a wide destination
};

// An empty or null buffer clears the first %s, %c or set destination, and a buffer with text does
// so for %s alone. Nothing is cleared for an unclosed set, a suppressed or numeric field, a size
// of 0 or a refused width. Wide fields clear one whole element, four bytes.
constexpr ClearCase kClearCases[] = {
    {"", "x%s", 8, 1},   {"", "%c", 8, 1},       {"", "%S", 8, 4},          {"", "%ls", 8, 4},
    {"", "%[a]", 8, 1},  {"", "%[^]]", 8, 1},    {nullptr, "%3c", 8, 1},    {"abc", "%s", 8, 1},
    {"abc", "%c", 8, 0}, {"abc", "%[a]", 8, 0},  {"", "%[]", 8, 0},         {"", "%[^]", 8, 0},
    {"", "%[a", 8, 0},   {"", "%*s", 8, 0},      {"", "%{", 8, 0},          {"", "%d", 8, 0},
    {"", "%s", 0, 0},    {"", "no field", 8, 0}, {"", "%214748370s", 8, 0}, {"", "%%s", 8, 0},
};

TEST(ScanClearing, EmptiesOnlyTheFirstStringDestination) {
    for (const ClearCase &c : kClearCases) {
        Area area;
        Clear(c.buffer, c.format, area.bytes, c.size);
        // Building a std::string from a null pointer is undefined, hence the substitute text.
        std::string where = std::string("buffer \"") + (c.buffer ? c.buffer : "(null)") +
                            "\" format \"" + c.format + "\"";
        for (size_t i = 0; i < c.cleared; ++i) EXPECT_EQ(area.bytes[i], 0) << where;
        EXPECT_TRUE(area.GuardFrom(c.cleared)) << where;
    }
    Clear("", "%s", nullptr, 8u);  // a null destination is left alone
    // These two calls have no result to compare; they pass by returning.
    Clear("", nullptr);
}

// Wide destinations in a UTF-8 locale, and in the C locale.
class WideScan : public ::testing::Test {
  protected:
    void SetUp() override {
        // Kept as a string because a later setlocale call may overwrite the text this pointer
        // refers to.
        saved_ = setlocale(LC_CTYPE, nullptr);
        // The locale's name is spelled differently between systems, so both forms are tried before
        // skipping.
        if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr && setlocale(LC_CTYPE, "C.utf8") == nullptr) {
            GTEST_SKIP() << "no UTF-8 locale";
        }
    }
    // Runs after a skipped test as well, so later tests find the earlier locale again.
    void TearDown() override { setlocale(LC_CTYPE, saved_.c_str()); }

  private:
    std::string saved_;
};

struct WideCase {
    const char *input;
    const char *format;
    unsigned size;
    int result;
    const wchar_t *stored;  // with its terminator where one is written; null: untouched
    size_t elements;
};

// Sizes count elements, not bytes: "h\xC3\xA9llo" is six bytes but five characters plus a
// terminator. A character beyond 16 bits takes one element. An invalid sequence is stored as '?'.
// The size limit lies at the same place in bytes as for narrow text: 0x20000000 elements of four
// bytes are 0x80000000 and refused, one element fewer is accepted.
const WideCase kWideCases[] = {
    {"h\xC3\xA9llo", "%ls", 8, 1, L"h\u00E9llo", 6},
    {"h\xC3\xA9llo", "%S", 8, 1, L"h\u00E9llo", 6},
    {"\xE2\x82\xAC x", "%lc", 1, 1, L"\u20AC", 1},
    {"\xE2\x82\xAC x", "%C", 1, 1, L"\u20AC", 1},
    {"ab", "%wc", 2, 1, L"a", 1},
    {"\xF0\x9F\x98\x80!", "%ls", 4, 1, L"\U0001F600!", 3},
    {"h\xC3\xA9x1", "%l[a-z\xC3]", 8, 1, L"h\u00E9x", 4},
    {"\xC3(", "%ls", 8, 1, L"?", 2},
    {"abc", "%ls", 3, 0, L"", 1},
    {"ab", "%ls", 0x20000000u, 0, nullptr, 0},
    {"ab", "%ls", 0x1FFFFFFFu, 1, L"ab", 3},
};

TEST_F(WideScan, StoresThirtyTwoBitCharacters) {
    for (const WideCase &c : kWideCases) {
        wchar_t area[16];
        // The fill pattern equals none of the expected characters, so each element that was
        // written can be told from one left alone.
        wmemset(area, static_cast<wchar_t>(0x5A5A5A5A), 16);
        EXPECT_EQ(sscanf_s(c.input, c.format, area, c.size), c.result) << Show(c.input, c.format);
        for (size_t i = 0; i < c.elements; ++i)
            EXPECT_EQ(area[i], c.stored[i]) << Show(c.input, c.format) << " at " << i;
        // A cleared field may keep what was read, but never beyond its size.
        size_t guardFrom = c.result == 1 ? c.elements : c.stored != nullptr ? c.size : 0;
        for (size_t i = guardFrom; i < 16; ++i) {
            EXPECT_EQ(area[i], static_cast<wchar_t>(0x5A5A5A5A))
                << Show(c.input, c.format) << " at " << i;
        }
    }
}

// In this locale the two bytes of one UTF-8 character are converted separately, so they give two
// question marks where a UTF-8 locale gives one letter.
TEST(WideScanCLocale, BytesAboveAsciiBecomeQuestionMarks) {
    std::string saved = setlocale(LC_CTYPE, nullptr);
    setlocale(LC_CTYPE, "C");
    wchar_t area[8] = {};
    EXPECT_EQ(sscanf_s("\xC3\xA9z", "%ls", area, 8u), 1);
    EXPECT_EQ(std::wstring(area), L"??z");
    // The checks above do not end the test when they fail, so this restore is reached either way.
    setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
