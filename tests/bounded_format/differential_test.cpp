// snprintf_s beside the C library's snprintf for every conversion that
// follows ISO C: each subset of the flags, widths, precisions and size
// prefixes, with values at the limits of their types. Excluded, because our
// rules differ: integer precisions above 512 (they count as 512), a null
// string under a precision below 6 (we cut "(null)"), and '+', ' ' and a
// precision with %p (a pointer gets neither a sign nor a precision). The
// non-floating part of the sweep also shows that formatting allocates nothing.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "charger_bounded.h"
#include "support/alloc_counter.h"

namespace {

// Formats the same arguments with two functions and compares return value and bytes.
// AddConversions multiplies flags, widths, precisions and conversions into format pairs, which
// Pairs builds once and keeps; Sweep joins each pair with the values of its argument type and
// hands both to a visitor. SweepStars and SweepMixed feed visitors of the same shape from small
// hand-written tables. The visitor decides what is tested: Compare checks full outputs,
// CompareCuts checks short destinations, and a counting one checks allocations. Differences gather
// in a Mismatches object, so a test makes one expectation at its end.
struct FormatPair {
    std::string ours;  // as given to snprintf_s
    std::string base;  // the same conversion spelled for the C library
    // Sweep reads it to leave out null texts that a short precision would cut.
    int precision;     // -1: none
};

// The order matters: IsInteger, IsText and IsFloating compare enumerators, so integers must come
// first, floating types last, and everything else between kInt64 and kDouble.
enum class Arg {
    kInt8,
    kInt16,
    kInt32,
    kInt64,
    kChar,
    kWideChar,
    kText,
    kWideText,
    kPointer,
    kDouble,
    kLongDouble
};

// arg selects both the value table and the C++ type passed through the variadic call. It must
// agree with the conversion in pair, since neither formatting function can check what it is given.
struct TypedPair {
    FormatPair pair;
    Arg arg;
};

constexpr char kAllFlags[] = "-+ #0";

// Every subset of the flags of "-+ #0" that are in allowed.
std::vector<std::string> FlagSets(const char *allowed) {
    std::vector<std::string> sets;
    // Each bit of mask stands for one character of kAllFlags, so 32 and 5 must follow its length.
    // Mask 9 has bits 0 and 3 and gives "-#". Mask 2 gives "+", which is dropped when allowed is
    // "-#0"; that leaves 8 sets, the empty one included.
    for (unsigned mask = 0; mask < 32; ++mask) {
        std::string s;
        for (unsigned b = 0; b < 5; ++b) {
            if ((mask & (1u << b)) != 0) s += kAllFlags[b];
        }
        if (s.find_first_not_of(allowed) == std::string::npos) sets.push_back(s);
    }
    return sets;
}

// text goes into the format and value is what it means; "." and ".0" are two spellings of 0.
struct Precision {
    const char *text;
    int value;
};

// {size prefix and letter for us, the same for the C library, argument}.
struct Conversion {
    std::string ours;
    std::string base;
    Arg arg;
};

// flags x widths x precisions x conversions.
void AddConversions(std::vector<TypedPair> &out, const char *flags,
                    std::vector<const char *> widths, std::vector<Precision> precisions,
                    std::vector<Conversion> conversions) {
    for (const std::string &f : FlagSets(flags)) {
        for (const char *w : widths) {
            for (const Precision &p : precisions) {
                for (const Conversion &c : conversions) {
                    // Both formats share everything up to the size prefix. Flag "-", width "6",
                    // precision ".1" and the conversion Id give "%-6.1Id" for us and "%-6.1lld"
                    // for the C library.
                    std::string head = "%" + f + w + p.text;
                    out.push_back({{head + c.ours, head + c.base, p.value}, c.arg});
                }
            }
        }
    }
}

std::vector<Conversion> IntegerConversions() {
    // Prefixes outside ISO C are paired with the ISO spelling of the same size, such as I64 with
    // ll and I32 with none. The kInt64 rows pass a long long for l, j, z and t as well, which
    // relies on those types being 64 bits wide.
    constexpr struct {
        const char *ours;
        const char *base;
        Arg arg;
    } kSizes[] = {
        {"hh", "hh", Arg::kInt8},   {"h", "h", Arg::kInt16},   {"", "", Arg::kInt32},
        {"l", "l", Arg::kInt64},    {"ll", "ll", Arg::kInt64}, {"q", "ll", Arg::kInt64},
        {"L", "ll", Arg::kInt64},   {"j", "j", Arg::kInt64},   {"z", "z", Arg::kInt64},
        {"Z", "z", Arg::kInt64},    {"t", "t", Arg::kInt64},   {"I", "ll", Arg::kInt64},
        {"I64", "ll", Arg::kInt64}, {"I32", "", Arg::kInt32},  {"w", "", Arg::kInt32},
        {"N", "", Arg::kInt32},
    };
    std::vector<Conversion> out;
    for (const auto &s : kSizes) {
        // A std::string is walked here because a loop over the bare literal would also visit its
        // terminating zero.
        for (char letter : std::string("diouxX")) {
            out.push_back(
                {s.ours + std::string(1, letter), s.base + std::string(1, letter), s.arg});
        }
    }
    return out;
}

// The whole sweep, floating conversions last.
const std::vector<TypedPair> &Pairs() {
    // The list is built on the first call and shared afterwards. The integer part alone has 32
    // flag sets x 4 widths x 7 precisions x 96 conversions = 86016 pairs.
    static const std::vector<TypedPair> pairs = [] {
        std::vector<TypedPair> v;
        AddConversions(
            v, kAllFlags, {"", "1", "6", "25"},
            {{"", -1}, {".", 0}, {".0", 0}, {".1", 1}, {".6", 6}, {".30", 30}, {".512", 512}},
            IntegerConversions());
        // An h prefix makes even the capital C narrow, so hC is compared with c while a bare C is
        // compared with lc. The text conversions below treat S the same way.
        AddConversions(v, kAllFlags, {"", "1", "6"}, {{"", -1}},
                       {{"c", "c", Arg::kChar},
                        {"hc", "c", Arg::kChar},
                        {"hC", "c", Arg::kChar},
                        {"lc", "lc", Arg::kWideChar},
                        {"wc", "lc", Arg::kWideChar},
                        {"C", "lc", Arg::kWideChar}});
        AddConversions(v, kAllFlags, {"", "1", "6", "25"},
                       {{"", -1}, {".0", 0}, {".1", 1}, {".6", 6}, {".30", 30}},
                       {{"s", "s", Arg::kText},
                        {"hs", "s", Arg::kText},
                        {"hS", "s", Arg::kText},
                        {"ls", "ls", Arg::kWideText},
                        {"ws", "ls", Arg::kWideText},
                        {"S", "ls", Arg::kWideText}});
        AddConversions(v, "-#0", {"", "1", "6", "25"}, {{"", -1}}, {{"p", "p", Arg::kPointer}});
        std::vector<Conversion> doubles;
        std::vector<Conversion> longDoubles;
        for (const std::string letter : {"e", "E", "f", "F", "g", "G"}) {
            doubles.push_back({letter, letter, Arg::kDouble});
            // An l prefix changes nothing for a floating conversion, so the argument stays a
            // double; only L takes a long double.
            doubles.push_back({"l" + letter, "l" + letter, Arg::kDouble});
            longDoubles.push_back({"L" + letter, "L" + letter, Arg::kLongDouble});
        }
        AddConversions(v, kAllFlags, {"", "1", "12", "40"},
                       {{"", -1}, {".0", 0}, {".1", 1}, {".6", 6}, {".17", 17}, {".600", 600}},
                       doubles);
        AddConversions(v, kAllFlags, {"", "1", "12", "40"},
                       {{"", -1}, {".0", 0}, {".1", 1}, {".6", 6}, {".21", 21}}, longDoubles);
        return v;
    }();
    return pairs;
}

// These strings must stand before kTexts and kWideTexts, which store their c_str() pointers:
// objects in one source file are initialized in order. With 100 characters they exceed every width
// and precision used for texts in the sweep.
const std::string kLong100(100, 'x');
const std::wstring kWideLong100(100, L'y');

// The tables for hh and h hold ints because a variadic call promotes smaller types anyway. The
// values past the type's range show that the prefix narrows the argument: 256 prints as 0 under
// %hhu, and 255 as -1 under %hhd.
constexpr int kInt8Values[] = {SCHAR_MIN, SCHAR_MIN + 1, -2,        -1,        0,
                               1,         SCHAR_MAX - 1, SCHAR_MAX, UCHAR_MAX, UCHAR_MAX + 1};
constexpr int kInt16Values[] = {SHRT_MIN, SHRT_MIN + 1, -2,       -1,        0,
                                1,        SHRT_MAX - 1, SHRT_MAX, USHRT_MAX, USHRT_MAX + 1};
// Type limits, and the numbers around a change in the count of digits.
constexpr int kInt32Values[] = {INT_MIN,   INT_MIN + 1, -1000000000, -10,    -2,  -1,   0,
                                1,         9,           10,          99,     100, 9999, 10000,
                                999999999, 1000000000,  INT_MAX - 1, INT_MAX};
// Includes values that need more than 32 bits, such as UINT_MAX + 1, whose low 32 bits are all
// zero, and the step from 18 to 19 digits at 1000000000000000000.
constexpr long long kInt64Values[] = {LLONG_MIN,
                                      LLONG_MIN + 1,
                                      INT_MIN - 1LL,
                                      -2,
                                      -1,
                                      0,
                                      1,
                                      UINT_MAX + 1LL,
                                      999999999999999999LL,
                                      1000000000000000000LL,
                                      LLONG_MAX - 1,
                                      LLONG_MAX};
// The 0 puts a zero byte into the output, which is why Compare uses lengths and memcmp instead of
// strcmp.
constexpr int kCharValues[] = {0, 'a', ' ', '~', 0xff};
// Where the locale cannot encode 0x100 the C library returns -1, and snprintf_s has to return the
// same.
constexpr int kWideCharValues[] = {0, 'a', '~', 0x7f, 0x100};
const char *const kTexts[] = {"", "a", "hello world", kLong100.c_str(), nullptr};
const wchar_t *const kWideTexts[] = {L"",     L"a",        L"hello world", kWideLong100.c_str(),
                                     nullptr, L"caf\u00e9"};
// ISO C leaves the look of %p to the implementation, so the expected text, that of a null pointer
// included, is whatever the linked C library prints.
const void *const kPointers[] = {
    nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(0x1234),
    reinterpret_cast<void *>(0xdeadbeefcafeULL), reinterpret_cast<void *>(UINTPTR_MAX)};
// Negative zero, infinities and NaN can stand here because texts are compared, not numbers: NaN
// would be unequal to itself. 4.9e-324 is the smallest positive double and DBL_MIN the smallest
// normal one.
constexpr double kDoubles[] = {0.0,      -0.0,    1.0,     -1.5,     0.1,      123456.789, 1e-300,
                               4.9e-324, DBL_MIN, DBL_MAX, -DBL_MAX, INFINITY, -INFINITY,  NAN};
constexpr long double kLongDoubles[] = {0.0L,     -0.0L,    1.0L,      -1.5L,   0.1L,     1e-300L,
                                        LDBL_MIN, LDBL_MAX, -LDBL_MAX, DBL_MAX, INFINITY, NAN};

bool IsInteger(Arg a) { return a <= Arg::kInt64; }
// Covers characters and pointers besides texts, so the three filters together reach every Arg
// without overlap.
bool IsText(Arg a) { return a > Arg::kInt64 && a < Arg::kDouble; }
bool IsFloating(Arg a) { return a >= Arg::kDouble; }
bool IsNotFloating(Arg a) { return !IsFloating(a); }

// Calls visit(pair, value) for every pair whose argument passes the filter
// and every value of that argument.
template <class Visit>
void Sweep(bool (*filter)(Arg), Visit &&visit) {
    for (const TypedPair &t : Pairs()) {
        if (!filter(t.arg)) continue;
        const FormatPair &s = t.pair;
        switch (t.arg) {
            case Arg::kInt8:
                for (int v : kInt8Values) visit(s, v);
                break;
            case Arg::kInt16:
                for (int v : kInt16Values) visit(s, v);
                break;
            case Arg::kInt32:
                for (int v : kInt32Values) visit(s, v);
                break;
            case Arg::kInt64:
                for (long long v : kInt64Values) visit(s, v);
                break;
            case Arg::kChar:
                for (int v : kCharValues) visit(s, v);
                break;
            case Arg::kWideChar:
                for (int v : kWideCharValues) visit(s, v);
                break;
            case Arg::kText:
                for (const char *v : kTexts) {
                    // 6 is the length of "(null)". A precision of -1 means none and does not skip
                    // the value, so null is visited without a precision and with .6 and .30, but
                    // not with .0 or .1.
                    if (v == nullptr && s.precision >= 0 && s.precision < 6) continue;
                    visit(s, v);
                }
                break;
            case Arg::kWideText:
                for (const wchar_t *v : kWideTexts) {
                    if (v == nullptr && s.precision >= 0 && s.precision < 6) continue;
                    visit(s, v);
                }
                break;
            case Arg::kPointer:
                for (const void *v : kPointers) visit(s, v);
                break;
            case Arg::kDouble:
                for (double v : kDoubles) visit(s, v);
                break;
            case Arg::kLongDouble:
                for (long double v : kLongDoubles) {
                    // The C library takes milliseconds for the 4933 digits of %Lf of the
                    // largest long double; a few such calls are checked on their own.
                    bool fixed = s.ours.back() == 'f' || s.ours.back() == 'F';
                    // fabs catches both signs of the largest value. LongestFloatingTexts formats
                    // these two instead.
                    if (fixed && std::fabs(v) == LDBL_MAX) continue;
                    visit(s, v);
                }
                break;
        }
    }
}

// Turns an argument into text for a mismatch line. This template serves the integer types,
// characters appearing as their numbers; for double and long double the plain overloads win. All
// of them must be declared before Compare, because lookup for built-in types does not find later
// overloads.
template <class T>
requires std::is_arithmetic_v<T> std::string Show(T v) { return std::to_string(v); }
std::string Show(double v) {
    char b[64];
    // Hexadecimal notation shows the exact value, where std::to_string would print 1e-300 as
    // 0.000000.
    std::snprintf(b, sizeof b, "%a", v);
    return b;
}
std::string Show(long double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%La", v);
    return b;
}
std::string Show(const char *v) { return v ? "\"" + std::string(v) + "\"" : "(char *)0"; }
std::string Show(const wchar_t *v) {
    if (v == nullptr) return "(wchar_t *)0";
    std::string s = "L\"";
    // Characters outside ASCII become '?', so the report itself needs no wide conversion.
    for (; *v != 0; ++v) s += *v < 0x80 ? static_cast<char>(*v) : '?';
    return s + "\"";
}
std::string Show(const void *v) {
    char b[32];
    std::snprintf(b, sizeof b, "%p", v);
    return b;
}

// Keeps the first 20 lines but counts all, so a fault that hits thousands of pairs gives a
// readable report with the true total.
class Mismatches {
  public:
    void Add(std::string line) {
        if (lines_.size() < 20) lines_.push_back(std::move(line));
        ++total_;
    }
    size_t Total() const { return total_; }
    std::string Dump() const {
        std::string s;
        for (const std::string &l : lines_) s += l + "\n";
        return s;
    }

  private:
    std::vector<std::string> lines_;
    size_t total_ = 0;
};

// The largest need comes from LongestFloatingTexts: -LDBL_MAX under "%.600Lf" takes a sign, 4933
// digits, a point and 600 decimals, 5535 characters in all.
constexpr size_t kOut = 8192;  // holds every output of the sweep

template <class... A>
void Compare(Mismatches &m, const FormatPair &s, A... args) {
    char ours[kOut];
    char base[kOut];
    int n = snprintf_s(ours, kOut, kOut - 1, s.ours.c_str(), args...);
    int b = std::snprintf(base, kOut, s.base.c_str(), args...);
    // The return values must agree first, so one length serves both buffers. With 0 or a shared
    // error there are no bytes to compare, and the buffers are not read.
    if (n == b && (n <= 0 || std::memcmp(ours, base, static_cast<size_t>(n)) == 0)) return;
    std::string line = "\"" + s.ours + "\" (\"" + s.base + "\") with";
    ((line += " " + Show(args)), ...);
    // The explicit length keeps zero bytes in the report, and a negative result prints as empty
    // brackets.
    line += ": ours " + std::to_string(n) + " [" + (n >= 0 ? std::string(ours, n) : "") +
            "], C library " + std::to_string(b) + " [" + (b >= 0 ? std::string(base, b) : "") + "]";
    m.Add(line);
}

void ExpectSweepMatches(bool (*filter)(Arg)) {
    Mismatches m;
    // The generic lambda is compiled once per value type, so each argument reaches the variadic
    // calls with the type its table gave it.
    Sweep(filter, [&m](const FormatPair &s, auto v) { Compare(m, s, v); });
    EXPECT_EQ(m.Total(), 0u) << m.Dump();
}

TEST(FormatDifferential, Integers) { ExpectSweepMatches(IsInteger); }
TEST(FormatDifferential, CharactersStringsAndPointers) { ExpectSweepMatches(IsText); }
TEST(FormatDifferential, Floating) { ExpectSweepMatches(IsFloating); }

// The longest floating texts there are: they must fit the text block.
TEST(FormatDifferential, LongestFloatingTexts) {
    Mismatches m;
    // With "%-4980.1Lf|" the largest value takes 4933 + 2 = 4935 characters, so 45 blanks must
    // follow before the bar.
    for (const char *f : {"%Lf", "%+.3LF", "%#.0Lf", "%-4980.1Lf|", "%.600Lf"}) {
        Compare(m, FormatPair{f, f, -1}, LDBL_MAX);
        Compare(m, FormatPair{f, f, -1}, -LDBL_MAX);
    }
    // The smallest double has more than 600 significant digits, so "%.600e" has to produce real
    // digits to its end, not filler zeros.
    for (const char *f : {"%f", "%+.600F", "%#.0f", "%-400.1f|", "%.600e", "%.600g"}) {
        Compare(m, FormatPair{f, f, -1}, -DBL_MAX);
        Compare(m, FormatPair{f, f, -1}, 4.9e-324);
    }
    EXPECT_EQ(m.Total(), 0u) << m.Dump();
}

// '*' widths and precisions, negative ones included.
constexpr int kStarWidths[] = {-30, -1, 0, 1, 7, 30};
// A negative '*' precision counts as none given, and a negative '*' width means the '-' flag with
// the positive width: -30 pads on the right to 30 characters.
constexpr int kStarPrecisions[] = {-5, -1, 0, 1, 8, 512};

const FormatPair kWidthOnly[] = {
    {"%*d", "%*d", -1}, {"%-*x", "%-*x", -1}, {"%0*lld", "%0*lld", -1}, {"%*s", "%*s", -1}};
const FormatPair kPrecisionOnly[] = {{"%.*d", "%.*d", 0}, {"%.*s", "%.*s", 0}, {"%.*e", "%.*e", 0}};
const FormatPair kBoth[] = {{"%*.*d", "%*.*d", 0},   {"%-*.*o", "%-*.*o", 0},
                            {"%0*.*i", "%0*.*i", 0}, {"%+*.*u", "%+*.*u", 0},
                            {"%-*.*s", "%-*.*s", 0}, {"%*.*f", "%*.*f", 0},
                            {"%0*.*g", "%0*.*g", 0}};

template <class Visit>
void SweepStars(bool withFloats, Visit &&visit) {
    // Picks the value type from the format's last letter and from "ll", then passes width and
    // precision ahead of the value, as variadic formatting expects: "%*.*f" with 7 and 1 becomes
    // visit(s, 7, 1, -1.5). A new format in the tables must fit one of these branches.
    auto values = [&visit, withFloats](const FormatPair &s, auto... stars) {
        char last = s.ours.back();
        if (last == 's') {
            // No null text here, because the precisions 0 and 1 would cut "(null)".
            for (const char *t : {"", "abc", "hello world"}) visit(s, stars..., t);
        } else if (last == 'e' || last == 'f' || last == 'g') {
            if (!withFloats) return;
            for (double d : {0.0, -1.5, 1234.5678, 1e-7}) visit(s, stars..., d);
        } else if (s.ours.find("ll") != std::string::npos) {
            for (long long v : {LLONG_MIN, -1LL, 0LL, LLONG_MAX}) visit(s, stars..., v);
        } else {
            for (int v : {INT_MIN, -1, 0, 1, INT_MAX}) visit(s, stars..., v);
        }
    };
    for (const FormatPair &s : kWidthOnly) {
        for (int w : kStarWidths) values(s, w);
    }
    for (const FormatPair &s : kPrecisionOnly) {
        for (int p : kStarPrecisions) values(s, p);
    }
    for (const FormatPair &s : kBoth) {
        for (int w : kStarWidths) {
            for (int p : kStarPrecisions) values(s, w, p);
        }
    }
}

TEST(FormatDifferential, StarWidthsAndPrecisions) {
    Mismatches m;
    SweepStars(true, [&m](const FormatPair &s, auto... a) { Compare(m, s, a...); });
    EXPECT_EQ(m.Total(), 0u) << m.Dump();
}

// Formats of several conversions among plain text, as the charger code uses
// them, and some mixed ones.
const FormatPair kMixed[] = {
    {"hidl %s %d", "hidl %s %d", -1},
    {"%s %s %d", "%s %s %d", -1},
    {"type=%s,errcode=%d,info=%d", "type=%s,errcode=%d,info=%d", -1},
    {"%5d|%-5s|%05x|%%|%c", "%5d|%-5s|%05x|%%|%c", -1},
    {"[%lld] %hhu %#o %p", "[%lld] %hhu %#o %p", -1},
    {"%ls=%lc;%S", "%ls=%lc;%S", -1},
    {"%I64d/%I32u/%Zu", "%lld/%u/%zu", -1},
    {"plain text only, no directive at all, a little longer than a line",
     "plain text only, no directive at all, a little longer than a line", -1},
};

template <class Visit>
void SweepMixed(Visit &&visit) {
    // Each call must match the directives of the kMixed entry with its index, in number and type,
    // so changing or reordering the table means changing this list too.
    const FormatPair *k = kMixed;
    visit(k[0], "sc", 1);
    visit(k[1], "buck", "mainsc", -7);
    visit(k[2], "lvc", 12, -3);
    // Gives "   42|ab   |000ff|%|z".
    visit(k[3], 42, "ab", 255, 'z');
    // The hh prefix reduces 300 to 44, and "%#o" prints 8 as 010.
    visit(k[4], LLONG_MIN, 300, 8, reinterpret_cast<void *>(0xbeef));
    visit(k[5], L"key", L'v', L"wide");
    // 4000000000 exceeds INT_MAX, so reading it as signed would show.
    visit(k[6], -5LL, 4000000000u, size_t{7});
    // The format has no directive; a surplus argument is ignored.
    visit(k[7], 0);
}

TEST(FormatDifferential, MixedFormats) {
    Mismatches m;
    SweepMixed([&m](const FormatPair &s, auto... a) { Compare(m, s, a...); });
    EXPECT_EQ(m.Total(), 0u) << m.Dump();
}

// Every destination size around the output's length: the truncating form
// keeps what snprintf keeps and reports destSize - 1; snprintf_s with
// count destSize - 1 keeps the same and reports -1.
template <class... A>
void CompareCuts(Mismatches &m, const FormatPair &s, A... args) {
    // With a null destination of size 0, snprintf only measures the full length.
    int len = std::snprintf(nullptr, 0, s.base.c_str(), args...);
    // Runs from room for the terminator alone to one byte more than needed. The buffers hold 256
    // bytes, so a format used here may produce at most 254 characters.
    for (int size = 1; size <= len + 2; ++size) {
        char base[256];
        char cut[256];
        char counted[256];
        std::snprintf(base, size, s.base.c_str(), args...);
        int t = snprintf_truncated_s(cut, size, s.ours.c_str(), args...);
        int c = snprintf_s(counted, size, size - 1, s.ours.c_str(), args...);
        // The terminator needs a byte of its own. For "hidl sc 1", 9 characters, size 5 keeps
        // "hidl" and the results are 4 and -1; from size 10 on both return 9.
        int fits = len < size;
        bool ok = t == (fits ? len : size - 1) && c == (fits ? len : -1) &&
                  std::strcmp(cut, base) == 0 && std::strcmp(counted, base) == 0;
        if (!ok) {
            m.Add("\"" + s.ours + "\" size " + std::to_string(size) + ": truncated " +
                  std::to_string(t) + " [" + cut + "], snprintf_s " + std::to_string(c) + " [" +
                  counted + "], C library [" + base + "]");
        }
    }
}

TEST(FormatDifferential, EveryDestinationSize) {
    Mismatches m;
    SweepMixed([&m](const FormatPair &s, auto... a) { CompareCuts(m, s, a...); });
    // These four place the cut inside leading blanks, trailing blanks, a 0x prefix with zero
    // padding, and a signed exponent form such as -1.235e+04.
    CompareCuts(m, FormatPair{"%25s|", "%25s|", -1}, "abc");
    CompareCuts(m, FormatPair{"%-10d|", "%-10d|", -1}, -42);
    CompareCuts(m, FormatPair{"%#012x", "%#012x", -1}, 0xabcdef);
    CompareCuts(m, FormatPair{"%+.3e", "%+.3e", -1}, -12345.678);
    EXPECT_EQ(m.Total(), 0u) << m.Dump();
}

TEST(FormatAllocation, NonFloatingFormatsAllocateNothing) {
    if (!charger_test::AllocCountingAvailable()) GTEST_SKIP() << "allocation counting unavailable";
    size_t calls = 0;
    Pairs();  // built before counting starts
    // Runs while allocations are counted, so it must not build strings or record mismatches; the
    // output goes to a stack buffer and only the calls are tallied.
    auto call = [&calls](const FormatPair &s, auto... a) {
        char d[kOut];
        snprintf_s(d, kOut, kOut - 1, s.ours.c_str(), a...);
        ++calls;
    };
    charger_test::AllocScope allocs;
    Sweep(IsNotFloating, call);
    // Floating formats are left out here, as by the filter above, since the expectation covers
    // only the others.
    SweepStars(false, call);
    SweepMixed(call);
    EXPECT_EQ(allocs.Count(), 0u);
    // Guards against an empty sweep, which would pass the check above trivially. The integer pairs
    // alone, with at least 10 values each, give more than 860000 calls.
    EXPECT_GT(calls, 100000u);
}

}  // namespace
