// sprintf_s, snprintf_s and snprintf_truncated_s (through their argument-list
// forms): results, the destination after every refusal and truncation, and
// no byte written beyond what the result allows.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "charger_bounded.h"
#include "tests/bounded_format/format_support.h"

namespace {

using format_test::Guarded;

enum class Fn { kSprintf, kSnprintf, kTruncated };

// Largest destSize the functions accept. For count the largest is one less, as the rows with
// kLimit - 1 and kLimit show.
constexpr size_t kLimit = CHARGER_BOUNDED_MAX;
// Recognised by comparing pointers, so it must stay null. It differs from "", which demands that a
// terminator was stored.
constexpr const char *kNothing = nullptr;  // expected text: no byte written
constexpr const char *kNullFormat = nullptr;
constexpr const char *k27 = "abcdefghijklmnopqrstuvwxyz0";  // "hidl " plus this is 32 characters
// With its terminator this fills 32 bytes exactly, the largest text a count of 31 lets through
// whole.
constexpr const char *k31 = "abcdefghijklmnopqrstuvwxyz01234";

// One call and the state it must leave behind. Call reads the fields up to number, and the test
// checks result, text and extent.
struct WrapperCase {
    const char *what;
    Fn fn;
    bool nullDest;
    size_t destSize;
    // Counts characters without the terminator, so a count of 3 may change 4 bytes.
    size_t count;  // snprintf_s only
    const char *format;
    const char *arg;  // the %s argument; nullptr: the int 10 or 12345678 of a %d format
    int number;
    int result;
    const char *text;  // the string at dest afterwards, or kNothing
    // An upper bound, not an exact count. It exposes stray writes even where the string looks
    // right: "ab%" ends as an empty string, but 2 bytes may have changed because "ab" was stored
    // first.
    size_t extent;     // bytes from the start that may have changed
};

// The three functions differ when the text is too long. sprintf_s returns -1 and empties the
// destination. snprintf_s also returns -1 but keeps the first count characters if count is below
// destSize, and empties the destination otherwise. snprintf_truncated_s keeps what fits and
// returns its length, 4 for "hello" in 5 bytes. A null destination or a destSize of 0 or above the
// limit means nothing is written, while a null format or bad directive leaves an empty string.
// Rows with destSize at kLimit need short text, because the real buffer has 64 bytes.
const WrapperCase kCases[] = {
    // sprintf_s
    {"sprintf fits", Fn::kSprintf, false, 32, 0, "%d", nullptr, 10, 2, "10", 3},
    {"sprintf exact fit", Fn::kSprintf, false, 8, 0, "%s", "1234567", 0, 7, "1234567", 8},
    {"sprintf one over empties", Fn::kSprintf, false, 8, 0, "%d", nullptr, 12345678, -1, "", 8},
    {"sprintf %n", Fn::kSprintf, false, 8, 0, "%n", "x", 0, -1, "", 1},
    {"sprintf ends inside a directive", Fn::kSprintf, false, 8, 0, "ab%", "x", 0, -1, "", 2},
    {"sprintf null format", Fn::kSprintf, false, 8, 0, kNullFormat, "x", 0, -1, "", 1},
    {"sprintf null dest", Fn::kSprintf, true, 8, 0, "%s", "x", 0, -1, kNothing, 0},
    {"sprintf destSize 0", Fn::kSprintf, false, 0, 0, "%s", "x", 0, -1, kNothing, 0},
    {"sprintf destSize above limit", Fn::kSprintf, false, kLimit + 1, 0, "%s", "x", 0, -1, kNothing,
     0},
    {"sprintf destSize at limit", Fn::kSprintf, false, kLimit, 0, "%s", "abc", 0, 3, "abc", 4},
    // snprintf_s
    {"snprintf fits", Fn::kSnprintf, false, 32, 31, "%d", nullptr, 10, 2, "10", 3},
    {"snprintf keeps destSize-1 characters", Fn::kSnprintf, false, 32, 31, "hidl %s", k27, 0, -1,
     "hidl abcdefghijklmnopqrstuvwxyz", 32},
    {"snprintf exactly count", Fn::kSnprintf, false, 32, 31, "%s", k31, 0, 31, k31, 32},
    {"snprintf count cuts early", Fn::kSnprintf, false, 32, 3, "%s", "hello", 0, -1, "hel", 4},
    {"snprintf count 0, empty", Fn::kSnprintf, false, 32, 0, "%s", "", 0, 0, "", 1},
    {"snprintf count 0, text", Fn::kSnprintf, false, 32, 0, "%s", "a", 0, -1, "", 1},
    {"snprintf count above destSize fits", Fn::kSnprintf, false, 8, 100, "%s", "abc", 0, 3, "abc",
     4},
    {"snprintf count above destSize, too long", Fn::kSnprintf, false, 4, 100, "%s", "hello", 0, -1,
     "", 4},
    {"snprintf count equal destSize fits", Fn::kSnprintf, false, 6, 6, "%s", "hello", 0, 5, "hello",
     6},
    {"snprintf count equal destSize, no room", Fn::kSnprintf, false, 5, 5, "%s", "hello", 0, -1, "",
     5},
    {"snprintf count at limit", Fn::kSnprintf, false, 64, kLimit - 1, "%s", "abc", 0, 3, "abc", 4},
    {"snprintf count above limit", Fn::kSnprintf, false, 64, kLimit, "%s", "abc", 0, -1, "", 1},
    {"snprintf both at limit", Fn::kSnprintf, false, kLimit, kLimit - 1, "%s", "abc", 0, 3, "abc",
     4},
    {"snprintf bad format", Fn::kSnprintf, false, 32, 31, "%5%", "x", 0, -1, "", 1},
    {"snprintf %n after text", Fn::kSnprintf, false, 32, 31, "ab%n", "x", 0, -1, "", 2},
    {"snprintf %n with count above destSize", Fn::kSnprintf, false, 8, 100, "ab%n", "x", 0, -1, "",
     2},
    {"snprintf null format", Fn::kSnprintf, false, 32, 31, kNullFormat, "x", 0, -1, "", 1},
    {"snprintf null dest", Fn::kSnprintf, true, 32, 31, "%s", "x", 0, -1, kNothing, 0},
    {"snprintf destSize 0", Fn::kSnprintf, false, 0, 0, "%s", "x", 0, -1, kNothing, 0},
    {"snprintf destSize above limit", Fn::kSnprintf, false, kLimit + 1, 4, "%s", "x", 0, -1,
     kNothing, 0},
    // snprintf_truncated_s
    {"truncated fits", Fn::kTruncated, false, 32, 0, "%s", "hello", 0, 5, "hello", 6},
    {"truncated cuts", Fn::kTruncated, false, 5, 0, "%s", "hello", 0, 4, "hell", 5},
    {"truncated exact fit", Fn::kTruncated, false, 6, 0, "%s", "hello", 0, 5, "hello", 6},
    {"truncated size 1", Fn::kTruncated, false, 1, 0, "%s", "x", 0, 0, "", 1},
    {"truncated bad letter", Fn::kTruncated, false, 32, 0, "%n", "x", 0, -1, "", 1},
    {"truncated bad format after a full destination", Fn::kTruncated, false, 5, 0, "hello%n", "x",
     0, -1, "", 5},
    {"truncated null format", Fn::kTruncated, false, 32, 0, kNullFormat, "x", 0, -1, "", 1},
    {"truncated null dest", Fn::kTruncated, true, 32, 0, "%s", "x", 0, -1, kNothing, 0},
    {"truncated destSize 0", Fn::kTruncated, false, 0, 0, "%s", "x", 0, -1, kNothing, 0},
    {"truncated destSize above limit", Fn::kTruncated, false, kLimit + 1, 0, "%s", "x", 0, -1,
     kNothing, 0},
};

// Turns a row into a real variadic call. The int and string calls are written out separately
// because the type of a variadic argument is fixed at compile time.
int Call(const WrapperCase &c, char *dest) {
    char *d = c.nullDest ? nullptr : dest;
    // A null arg selects the int, so this table cannot express a "%s" with a null string.
    bool isInt = c.arg == nullptr;
    switch (c.fn) {
        case Fn::kSprintf:
            return isInt ? sprintf_s(d, c.destSize, c.format, c.number)
                         : sprintf_s(d, c.destSize, c.format, c.arg);
        case Fn::kSnprintf:
            return isInt ? snprintf_s(d, c.destSize, c.count, c.format, c.number)
                         : snprintf_s(d, c.destSize, c.count, c.format, c.arg);
        case Fn::kTruncated:
            return isInt ? snprintf_truncated_s(d, c.destSize, c.format, c.number)
                         : snprintf_truncated_s(d, c.destSize, c.format, c.arg);
    }
    // Reached only if fn holds none of the three enumerators; each case above returns.
    return 0;
}

// The buffer is refilled before each row, so leftovers of one call cannot hide or imitate a write
// of the next. Its 64 bytes must cover the largest extent in the table, now 32.
TEST(BoundedFormatters, ResultsAndDestinationState) {
    Guarded<64> buf;
    for (const WrapperCase &c : kCases) {
        SCOPED_TRACE(c.what);
        buf.Reset();
        EXPECT_EQ(Call(c, buf.Dest()), c.result);
        // With kNothing the buffer still holds only fill bytes and no terminator, so comparing it
        // as a string would run past its end.
        if (c.text != kNothing) {
            EXPECT_STREQ(buf.Dest(), c.text);
        }
        // This also covers the rows with kNothing: their extent of 0 requires every byte, guards
        // included, to be unchanged.
        EXPECT_TRUE(buf.UntouchedFrom(c.extent)) << "wrote beyond " << c.extent << " bytes";
    }
}

// The argument-list forms must leave the caller's list where it was: the
// same list formatted twice gives the same text.
using ListForm = int (*)(char *, const char *, va_list);

// Gives the four functions one signature by fixing their sizes. The 32 must match the arrays in
// FormatTwice, and 31 is the largest count that leaves room for the terminator.
constexpr struct {
    const char *name;
    ListForm form;
} kListForms[] = {
    {"vsprintf_s", [](char *d, const char *f, va_list a) { return vsprintf_s(d, 32, f, a); }},
    {"vsnprintf_s", [](char *d, const char *f, va_list a) { return vsnprintf_s(d, 32, 31, f, a); }},
    {"vsnprintf_truncated_s",
     [](char *d, const char *f, va_list a) { return vsnprintf_truncated_s(d, 32, f, a); }},
    {"SecVsnprintfImpl",
     [](char *d, const char *f, va_list a) { return SecVsnprintfImpl(d, 32, f, a); }},
};

// Formats twice from a single va_start, on purpose. Where va_list is an array type, as on x86-64
// Linux, a callee receives a pointer to the caller's list, so a form that read it directly instead
// of a copy would make the second pass start after the last argument.
std::string FormatTwice(ListForm form, const char *format, ...) {
    char first[32];
    char second[32];
    va_list args;
    va_start(args, format);
    int a = form(first, format, args);
    int b = form(second, format, args);
    va_end(args);
    // Both arrays are uninitialised before the calls and are read only after two successes. The
    // word returned here cannot equal the expected text, so a failing form shows up in the
    // comparison.
    if (a < 0 || b < 0) return "failed";
    return std::string(first) + "|" + second;
}

// The mix of int, pointer and int means a list that had moved on would give the second half other
// values than 7, x and 9.
TEST(BoundedFormatters, ArgumentListIsLeftToTheCaller) {
    for (const auto &f : kListForms) {
        EXPECT_EQ(FormatTwice(f.form, "%d %s %d", 7, "x", 9), "7 x 9|7 x 9") << f.name;
    }
}

}  // namespace
