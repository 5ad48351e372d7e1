// SecVsnprintfImpl where it departs from ISO C or decides a limit: the
// directive grammar, the '0' flag rules, size prefixes, width and precision
// bounds, "(null)" and "(nil)", wide text, truncation and skipped floating
// conversions.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>

#include "charger_bounded.h"
#include "tests/bounded_format/format_support.h"

namespace {

using format_test::Engine;
using format_test::Guarded;

constexpr int kCut = -2;  // the output did not fit
// Any negative result other than kCut is held to the failure rule in ExpectRows: the destination
// must be an empty string.
constexpr int kFail = -1;

struct EngineCase {
    const char *call;
    // Made by ROW from a lambda that captures nothing, so the format and arguments of a row must
    // be literals or namespace-scope constants.
    int (*run)(char *dest);
    // Passed to the engine and also used as the extent of the guard check, so it must not exceed
    // the 1100 bytes of Buffer.
    size_t size;
    int result;
    std::string text;  // the output; for kCut the stored size-1 characters
};

// One row: size, result, expected text, then the format and its arguments.
#define ROW(size, result, text, ...)                                                           \
    {                                                                                          \
#__VA_ARGS__, [](char *d) { return Engine(d, size, __VA_ARGS__); }, size, result, text \
    }

using Buffer = Guarded<1100>;

// Runs each row on a freshly filled buffer. The branch follows the result actually returned, so a
// row with a wrong result still gets its destination checked by the rules for that result.
void ExpectRows(const EngineCase *rows, size_t n) {
    Buffer buf;
    for (size_t i = 0; i < n; ++i) {
        const EngineCase &c = rows[i];
        SCOPED_TRACE(c.call);
        buf.Reset();
        int got = c.run(buf.Dest());
        EXPECT_EQ(got, c.result);
        // The text is compared by length, not as a C string, because "%c" with 0 stores a NUL that
        // counts as one character of output.
        if (got >= 0) {
            EXPECT_EQ(std::string(buf.Dest(), static_cast<size_t>(got)), c.text);
            EXPECT_EQ(buf.Dest()[got], '\0');
        } else if (got == kCut) {
            EXPECT_EQ(std::string(buf.Dest()), c.text);
            EXPECT_EQ(buf.Dest()[c.size - 1], '\0');
        } else {
            // After a failure only the first byte is pinned; characters stored before the bad
            // directive may remain behind it.
            EXPECT_EQ(buf.Dest()[0], '\0');
        }
        // The extent is the full size rather than result + 1, so the engine may use any byte
        // inside the size, but none before or after it.
        EXPECT_TRUE(buf.UntouchedFrom(c.size)) << "wrote past the size";
    }
}

// Takes the row count from the array type, so it cannot disagree with the table. The two-argument
// call inside picks the pointer overload.
template <size_t N>
void ExpectRows(const EngineCase (&rows)[N]) {
    ExpectRows(rows, N);
}

// "%%" is accepted only bare: a flag, width, precision or size in between fails. A format that
// ends inside a directive fails too, and "ab%" loses the "ab" already produced. Bytes above 0x7f
// pass as plain text but fail as a conversion letter. The trailing 0 in rows without a conversion
// is a surplus argument that nothing reads.
TEST(OutputEngine, DirectiveGrammar) {
    static const EngineCase rows[] = {
        ROW(32, 1, "%", "%%", 0),
        ROW(32, 5, "a%b%c", "a%%b%%c", 0),
        ROW(32, kFail, "", "%5%", 0),
        ROW(32, kFail, "", "%-%", 0),
        ROW(32, kFail, "", "%.%", 0),
        ROW(32, kFail, "", "%l%", 0),
        ROW(32, kFail, "", "ab%", 0),
        ROW(32, kFail, "", "%-5", 0),
        ROW(32, kFail, "", "%l", 0),
        ROW(32, kFail, "", "%.", 0),
        ROW(32, kFail, "", "%n", 0),
        ROW(32, kFail, "", "%a", 1.0),
        ROW(32, kFail, "", "%A", 1.0),
        ROW(32, kFail, "", "%5*d", 1, 2),
        ROW(32, kFail, "", "%.5*d", 1, 2),
        ROW(32, kFail, "", "%.*.d", 1, 2),
        ROW(32, kFail, "", "%l5d", 1),
        ROW(32, kFail, "", "%5-d", 1),
        ROW(32, kFail, "", "%.-1d", 1),
        ROW(32, kFail, "", "x%\x80", 1),
        ROW(32, 4,
            "a\x80\xff"
            "b",
            "a\x80\xff"
            "b",
            0),
        ROW(32, 0, "", "", 0),
    };
    ExpectRows(rows);
}

// For integers '-' or a precision switches '0' off: "%08.3d" of 5 gives five spaces and "005".
// Precision 0 with value 0 prints no digits, yet a '+' stays, and '#' with 'o' still gives "0".
// "%#.5o" of 255 is 00377, with no extra zero because the padding already supplies one. Precision
// is capped at 512 digits, so "%.600d" returns 512.
TEST(OutputEngine, IntegerFlagsAndZeroRules) {
    static const EngineCase rows[] = {
        ROW(32, 5, "-0042", "%05d", -42),
        ROW(32, 5, "-42  ", "%-05d", -42),
        ROW(32, 2, "+5", "%+d", 5),
        ROW(32, 2, " 5", "% d", 5),
        ROW(32, 2, "+5", "%+ d", 5),
        ROW(32, 1, "5", "%+u", 5),
        ROW(32, 0, "", "%.0d", 0),
        ROW(32, 1, "+", "%+.0d", 0),
        ROW(32, 3, "   ", "%3.0d", 0),
        ROW(32, 1, "0", "%#o", 0),
        ROW(32, 1, "0", "%#.0o", 0),
        ROW(32, 4, "0377", "%#o", 255),
        ROW(32, 5, "00377", "%#.5o", 255),
        ROW(32, 1, "0", "%#x", 0),
        ROW(32, 4, "0xff", "%#x", 255),
        ROW(32, 4, "0XFF", "%#X", 255),
        ROW(32, 8, "0x0000ff", "%#08x", 255),
        ROW(32, 8, "     005", "%08.3d", 5),
        ROW(32, 11, "-2147483648", "%d", INT_MIN),
        ROW(32, 20, "-9223372036854775808", "%lld", LLONG_MIN),
        ROW(32, 20, "18446744073709551615", "%llu", ULLONG_MAX),
        ROW(32, 10, "4294967295", "%u", -1),
        ROW(1024, 512, std::string(511, '0') + "1", "%.600d", 1),
        ROW(1024, 512, std::string(512, '0'), "%.512x", 0),
    };
    ExpectRows(rows);
}

TEST(OutputEngine, SizePrefixes) {
    static const EngineCase rows[] = {
        ROW(32, 3, "-56", "%hhd", 200),
        ROW(32, 3, "200", "%hhu", 200),
        ROW(32, 2, "ff", "%hhx", 0x1ff),
        ROW(32, 4, "4464", "%hu", 70000),
        ROW(32, 6, "-32768", "%hd", 32768),
        ROW(32, 4, "-1 2", "%I32d %d", -1, 2),
        ROW(32, 22, "-9223372036854775808 2", "%I64d %d", LLONG_MIN, 2),
        ROW(32, 21, "9223372036854775807 2", "%Id %d", LLONG_MAX, 2),
        ROW(32, 16, "ffffffffffffffff", "%Ix", -1LL),
        ROW(32, 19, "9223372036854775807", "%qd", LLONG_MAX),
        ROW(32, 19, "9223372036854775807", "%Ld", LLONG_MAX),
        ROW(32, 19, "9223372036854775807", "%Zu", LLONG_MAX),
        ROW(32, 2, "-1", "%Nd", -1),
        ROW(32, 2, "-1", "%wd", -1),
        ROW(32, 2, "Iq", "%Iq", 0),
        ROW(32, 4, "I6d1", "%5I6d%d", 1),
        ROW(32, 2, "I7", "%I%d", 7),
        ROW(32, 1, "I", "%I", 0),
    };
    ExpectRows(rows);
}

// Each limit is pinned from both sides: 214748369 passes and 214748370 fails when written in the
// format, while for '*' the last accepted value is 214748360. A positive '*' width is the
// exception, since even INT_MAX is taken and merely cut. Digits after '*' continue the number:
// "%*5d" with 1 means width 1 * 10 + 5 = 15. A negative '*' precision counts as none, and digits
// after it do not change that.
TEST(OutputEngine, WidthAndPrecisionBounds) {
    static const EngineCase rows[] = {
        ROW(16, kCut, std::string(15, ' '), "%214748369d", 1),
        ROW(16, kFail, "", "%214748370d", 1),
        ROW(1024, 512, std::string(511, '0') + "1", "%.214748369d", 1),
        ROW(16, kFail, "", "%.214748370d", 1),
        ROW(32, 5, "42   ", "%*d", -5, 42),
        ROW(16, kCut, std::string("1").append(14, ' '), "%*d", -214748360, 1),
        ROW(16, kFail, "", "%*d", -214748361, 1),
        ROW(16, kFail, "", "%*d", INT_MIN, 1),
        ROW(16, kCut, std::string(15, ' '), "%*d", INT_MAX, 1),
        ROW(1024, 512, std::string(511, '0') + "1", "%.*d", 214748360, 1),
        ROW(16, kFail, "", "%.*d", 214748361, 1),
        ROW(32, 2, "42", "%.*d", -3, 42),
        ROW(32, 15, std::string(14, ' ') + "7", "%*5d", 1, 7),
        ROW(32, 2, "42", "%.*5d", -1, 42),
        ROW(32, 2, "42", "%.*1234567890123d", -1, 42),
        ROW(32, 3, "abc", "%.*3s", 0, "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"),
    };
    ExpectRows(rows);
}

// Has no terminator, so "%.2s" passes only if the engine stops at the precision instead of
// searching for the end of the string first.
const char kUnterminated[3] = {'a', 'b', 'c'};
// Typed null pointers, so that the variadic call passes the pointer type that "%s" or "%ls" reads.
const char *const kNullText = nullptr;
const wchar_t *const kNullWide = nullptr;

// "(null)" obeys the precision like any other text, so "%.3s" gives "(nu", and '0' pads text with
// spaces. 'S' and 'C' are wide unless h makes them narrow, while ll leaves 's' narrow. A wide
// character that cannot be converted fails the whole call. The last rows rely on the C locale
// being active.
TEST(OutputEngine, CharactersAndStrings) {
    static const EngineCase rows[] = {
        ROW(32, 6, "(null)", "%s", kNullText),
        ROW(32, 3, "(nu", "%.3s", kNullText),
        ROW(32, 0, "", "%.0s", kNullText),
        ROW(32, 5, "   ab", "%05s", "ab"),
        ROW(32, 5, "    x", "%05c", 'x'),
        ROW(32, 4, "x  |", "%-3c|", 'x'),
        ROW(32, 1, std::string(1, '\0'), "%c", 0),
        ROW(32, 2, "ab", "%.2s", kUnterminated),
        ROW(32, 3, "a b", "%c%hc%c", 'a', ' ', 'b'),
        ROW(32, 4, "wide", "%ls", L"wide"),
        ROW(32, 4, "Wide", "%S", L"Wide"),
        ROW(32, 6, "narrow", "%hS", "narrow"),
        ROW(32, 2, "hh", "%hhS", L"hh"),  // hh is no short: S stays wide
        ROW(32, 2, "ws", "%ws", L"ws"),
        ROW(32, 3, "ABc", "%lc%C%hC", L'A', L'B', 'c'),
        ROW(32, 1, "w", "%wc", L'w'),
        ROW(32, 6, "(null)", "%ls", kNullWide),
        ROW(32, 3, "(nu", "%.3ls", kNullWide),
        ROW(32, 0, "", "%.0ls", L"abc"),
        ROW(32, 5, "   ab", "%05ls", L"ab"),
        ROW(32, 3, "abc", "%lls", "abc"),
        // Outside the C locale's characters.
        ROW(32, kFail, "", "%lc", 0x100),
        ROW(32, kFail, "", "%ls", L"a\u0100"),
        ROW(32, kFail, "", "%5ls", L"\u0100"),
    };
    ExpectRows(rows);
}

// "(nil)" is padded with spaces even under '0', whereas an address takes zeros after the prefix:
// "%010p" of 0xabc is "0x" and eight digits. Precision and '+' have no effect. The UINTPTR_MAX row
// expects 64-bit pointers.
TEST(OutputEngine, Pointers) {
    static const EngineCase rows[] = {
        ROW(32, 5, "(nil)", "%p", nullptr),
        ROW(32, 10, "     (nil)", "%010p", nullptr),
        ROW(32, 6, "0x1234", "%p", reinterpret_cast<void *>(0x1234)),
        ROW(32, 10, "0x00000abc", "%010p", reinterpret_cast<void *>(0xabc)),
        ROW(32, 5, "0xabc", "%.8p", reinterpret_cast<void *>(0xabc)),
        ROW(32, 5, "0xabc", "%+p", reinterpret_cast<void *>(0xabc)),
        ROW(32, 9, "0xabc   |", "%-8p|", reinterpret_cast<void *>(0xabc)),
        ROW(32, 18, "0xffffffffffffffff", "%p", reinterpret_cast<void *>(UINTPTR_MAX)),
    };
    ExpectRows(rows);
}

// The terminator needs a byte of its own, so "abcd" in 4 bytes is a cut and keeps "abc". That
// shortage shows only at the end of the run: with size 4 "abcd" still fits and "%n" is reached,
// with size 3 the 'd' already overflows. Signs, prefixes and padding are cut like any other
// character.
TEST(OutputEngine, TruncationAndFailure) {
    static const EngineCase rows[] = {
        ROW(5, kCut, "hell", "hello", 0),
        ROW(6, 5, "hello", "hello", 0),
        ROW(1, 0, "", "", 0),
        ROW(1, kCut, "", "a", 0),
        ROW(4, kCut, "abc", "abcd", 0),
        // A bad directive after a full destination is a failure, not a cut;
        // a cut ends the run before the bad directive is reached.
        ROW(4, kFail, "", "abcd%n", 0),
        ROW(3, kCut, "ab", "abcd%n", 0),
        ROW(8, kCut, "1234567", "%d", 123456789),
        ROW(4, kCut, "-12", "%d", -1234),
        ROW(4, kCut, "   ", "%10d", 1),
        ROW(4, kCut, "1  ", "%-6d|", 1),
        ROW(4, kCut, "-00", "%06d", -1),
        ROW(4, kCut, "0xf", "%#x", 0xfff),
        ROW(8, kCut, "abcdefg", "%s", "abcdefghijklmnopqrstuvwxyz"),
        ROW(4, kCut, "abc", "%ls", L"abcdef"),
        ROW(4, kCut, "1.5", "%f", 1.5),
        ROW(4, kCut, "ab%", "ab%%cd", 0),
    };
    ExpectRows(rows);
}

// A floating directive with an excessive width or precision adds nothing, and the run goes on:
// "a%.214748012fb%d" leaves "a", "b" and the 7. This differs from integers, where such a width
// fails or is cut. L and q read a long double, ll and I64 a plain double.
TEST(OutputEngine, FloatingConversions) {
    static const EngineCase rows[] = {
        ROW(32, 3, "ab7", "a%.214748012fb%d", 1.0, 7),
        ROW(32, 3, "ab7", "a%.214743389Lfb%d", 1.0L, 7),
        ROW(32, 3, "ab7", "a%*fb%d", INT_MAX, 1.0, 7),
        ROW(32, 7, "2.5   |", "%*.*f|", -6, 1, 2.5),
        ROW(32, 5, "1e+02", "%.0g", 100.0),
        ROW(32, 8, "1.500000", "%Lf", 1.5L),
        ROW(32, 8, "1.500000", "%qf", 1.5L),
        ROW(32, 10, "1.500000 7", "%llf %d", 1.5, 7),
        ROW(32, 10, "1.500000 7", "%I64f %d", 1.5, 7),
        ROW(32, 7, "+01.500", "%+07.3f", 1.5),
    };
    ExpectRows(rows);
}

// In a UTF-8 locale wide text becomes multibyte text; width and precision
// count wide characters.
class Utf8Locale : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *now = std::setlocale(LC_CTYPE, nullptr);
        // Copied into a string because the next setlocale call may overwrite the returned buffer.
        // It is saved before the possible skip, since TearDown runs after a skipped SetUp too.
        saved_ = now != nullptr ? now : "C";
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    }
    // The locale is process-wide; left at UTF-8, it would let the "%lc" of 0x100 in
    // CharactersAndStrings succeed.
    void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }

  private:
    std::string saved_;
};

// The result counts bytes although width counts wide characters: "%3ls|" gives two spaces, a
// two-byte character and the bar, 5 in all. A cut may fall inside a multibyte character, as in the
// row that keeps "a\xe2". The surrogate 0xd800 has no conversion and fails.
TEST_F(Utf8Locale, WideTextIsConverted) {
    static const EngineCase rows[] = {
        ROW(32, 2, "\xc3\xa9", "%ls", L"\u00e9"),    ROW(32, 5, "  \xc3\xa9|", "%3ls|", L"\u00e9"),
        ROW(32, 2, "\xc3\xa9", "%.1ls", L"\u00e9a"), ROW(32, 3, "\xe2\x82\xac", "%lc", 0x20ac),
        ROW(3, kCut, "a\xe2", "a%lc", 0x20ac),       ROW(32, kFail, "", "%lc", 0xd800),
    };
    ExpectRows(rows);
}

}  // namespace
