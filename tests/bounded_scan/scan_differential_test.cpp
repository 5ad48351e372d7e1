// sscanf_s beside the C library's sscanf on inputs where both follow the same
// rules: every destination sized generously, cases generated systematically.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "tests/bounded_scan/scan_call.h"
#include "tests/bounded_scan/scan_plan.h"

namespace {

// Runs one input and format through the bounded scanner and through the C library, then requires
// the same return value and the same destination bytes. The tests generate pairs of input and
// format and hand each to ExpectSameAsLibc, which calls Run once per scanner and lets Deviates
// excuse the listed differences. Run derives the destinations from the format through PlanFormat,
// so a new format needs no hand-written argument list. Both runs start from identically filled
// buffers, so a byte that one scanner writes and the other leaves alone shows up as a mismatch.
constexpr size_t kDestBytes = 256;
// Must stay small enough that 4-byte elements fit the block: 60 * 4 = 240, within kDestBytes.
constexpr unsigned kDestElements = 60;  // sizes passed for %s, %c and %[ (wide: 240 bytes)

struct Outcome {
    int result;
    std::vector<std::vector<unsigned char>> dests;
};

Outcome Run(bool bounded, const std::string &input, const std::string &format) {
    scan_plan::Plan plan = scan_plan::PlanFormat(format, scan_call::kMaxDests);
    // The 0xA5 fill makes untouched bytes recognisable, including those behind a short result or
    // after a conversion that failed.
    Outcome out{0, std::vector<std::vector<unsigned char>>(
                       plan.dests.size(), std::vector<unsigned char>(kDestBytes, 0xA5))};
    scan_call::Dest d[scan_call::kMaxDests] = {};
    for (size_t i = 0; i < plan.dests.size(); ++i) {
        // Text, set and character destinations are flagged as sized; integers and %n counts are
        // not, although the size value is filled in for them too.
        bool sized = plan.dests[i].kind == scan_plan::Kind::kText ||
                     plan.dests[i].kind == scan_plan::Kind::kChars;
        d[i] = {out.dests[i].data(), sized, kDestElements};
    }
    int n = static_cast<int>(plan.dests.size());
    out.result = bounded ? scan_call::CallBounded(input.c_str(), format.c_str(), d, n)
                         : scan_call::CallLibc(input.c_str(), format.c_str(), d, n);
    return out;
}

// Where the rules part from the C library's, on purpose. Each applies only
// when every destination holds the same bytes as the C library left.
struct Deviation {
    const char *marker;  // the format contains this
    int ours;            // our result ...
    // -2 serves as a wildcard because it is neither a count nor the -1 used for end of input.
    int base;            // ... where the C library gives this (-2: any count of 0 or more)
    const char *rule;
};

// For "%*s %s" on "abc" the first row accepts 0 against -1. For "a%%%s" on "abc def" the 'b' fails
// to match the %%, and the second row accepts -1 against 0.
constexpr Deviation kDeviations[] = {
    {"%*", 0, -1, "a completed suppressed conversion counts: input that then ends gives 0"},
    {"%%", -1, -2, "a %% (or other literal letter) that does not match is a format error"},
};

bool Deviates(const std::string &format, const Outcome &ours, const Outcome &base) {
    // Compares whole blocks, fill included, so a differing return value is never excused once any
    // stored byte differs.
    if (ours.dests != base.dests) return false;
    for (const Deviation &d : kDeviations) {
        bool baseFits = d.base == -2 ? base.result >= 0 : base.result == d.base;
        // The marker may sit anywhere in the format, whether or not it is the directive that
        // stopped the scan, so a row excuses its result pair for every format containing it.
        if (format.find(d.marker) != std::string::npos && ours.result == d.ours && baseFits)
            return true;
    }
    return false;
}

void ExpectSameAsLibc(const std::string &input, const std::string &format) {
    Outcome ours = Run(true, input, format);
    Outcome base = Run(false, input, format);
    if (Deviates(format, ours, base)) return;
    EXPECT_EQ(ours.result, base.result) << "format \"" << format << "\" input \"" << input << "\"";
    // Both outcomes were planned from the same format, so they have equally many destinations and
    // one index serves both.
    for (size_t i = 0; i < ours.dests.size(); ++i) {
        EXPECT_EQ(ours.dests[i], base.dests[i])
            << "destination " << i << " of format \"" << format << "\" input \"" << input << "\"";
    }
}

struct IntegerType {
    const char *prefix;
    int bits;
};

// The rows for l, z and t assume a platform where long, size_t and ptrdiff_t have 64 bits; the
// limits tested below follow from these numbers.
constexpr IntegerType kIntegerTypes[] = {
    {"hh", 8}, {"h", 16}, {"", 32}, {"l", 64}, {"ll", 64}, {"j", 64}, {"z", 64}, {"t", 64},
};

std::string Text(const char *fmt, unsigned long long v) {
    char b[80];
    snprintf(b, sizeof b, fmt, v);
    return b;
}

// Texts of a signed value as %d and %i read them (decimal, hex and octal forms).
std::vector<std::pair<char, std::string>> SignedTexts(long long v) {
    std::string sign = v < 0 ? "-" : "";
    // Subtracting in unsigned arithmetic yields the magnitude even for the smallest long long,
    // whose negation would overflow: it gives 2^63.
    unsigned long long magnitude =
        v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    std::vector<std::pair<char, std::string>> t = {
        {'d', sign + Text("%llu", magnitude)},   {'i', sign + Text("%llu", magnitude)},
        {'i', sign + Text("0x%llx", magnitude)}, {'i', sign + Text("0X%llX", magnitude)},
        {'i', sign + Text("0%llo", magnitude)},
    };
    // Zero and negative values get no '+' form; a negative one already carries its sign.
    if (v > 0) t.push_back({'d', "+" + Text("%llu", magnitude)});
    return t;
}

std::vector<std::pair<char, std::string>> UnsignedTexts(unsigned long long v) {
    return {
        {'u', Text("%llu", v)},  {'u', "+" + Text("%llu", v)}, {'o', Text("%llo", v)},
        {'o', Text("0%llo", v)}, {'x', Text("%llx", v)},       {'x', Text("0x%llx", v)},
        {'X', Text("%llX", v)},  {'X', Text("0X%llX", v)},     {'x', Text("0X%llX", v)},
    };
}

TEST(ScanDifferential, IntegersOfEverySizeAndBaseWithinTheirRange) {
    for (const IntegerType &type : kIntegerTypes) {
        // For 8 bits this gives 127, and min becomes -128. Shifting an unsigned one keeps the
        // 64-bit case defined.
        const long long max = static_cast<long long>((1ULL << (type.bits - 1)) - 1);
        const long long min = -max - 1;
        // Shifting by the full 64 bits would be undefined, so that width takes all ones directly.
        // For 8 bits the result is 255.
        const unsigned long long umax = type.bits == 64 ? ~0ULL : (1ULL << type.bits) - 1;
        std::vector<std::pair<char, std::string>> texts;
        for (long long v : {min, min + 1, -1LL, 0LL, 1LL, 7LL, max - 1, max}) {
            for (auto &t : SignedTexts(v)) texts.push_back(t);
        }
        for (unsigned long long v : {0ULL, 1ULL, 8ULL, umax / 3, umax - 1, umax}) {
            for (auto &t : UnsignedTexts(v)) texts.push_back(t);
        }
        for (const auto &[conversion, text] : texts) {
            // The trailing %n stores how many characters were consumed, so a scanner that gets the
            // value right but stops at the wrong place still fails.
            std::string format = std::string("%") + type.prefix + conversion + "%n";
            // The first form adds leading whitespace to skip and ends the number at a space; the
            // second ends it at 'z', which is no digit in any base used here.
            ExpectSameAsLibc(" \t" + text + " tail", format);
            ExpectSameAsLibc(text + "z", format);
        }
    }
}

// Widths that cut a number, its sign or its base prefix.
TEST(ScanDifferential, IntegerWidths) {
    const char *texts[] = {"12345", "-12345", "+42", "0755", "0", "0x1f", "-0x1f", "077x", "0X7fz"};
    for (const char *text : texts) {
        for (int width : {1, 2, 3, 4, 6}) {
            for (char conversion : {'d', 'i', 'o', 'u', 'x'}) {
                std::string t = text;
                size_t sign = (t[0] == '-' || t[0] == '+') ? 1 : 0;
                bool hexPrefix =
                    t.size() > sign + 1 && t[sign] == '0' && (t[sign + 1] | 0x20) == 'x';
                // With a width, a hex prefix that leaves fewer than one digit ends the run.
                if ((conversion == 'x' || conversion == 'i') && hexPrefix &&
                    width - static_cast<int>(sign) < 3) {
                    // The sign uses up width too: "-0x1f" at width 3 leaves 2 characters, just
                    // "0x", and is skipped, while width 4 leaves "0x1" and is compared. For d, o
                    // and u the prefix has no meaning, so those cases always run.
                    continue;
                }
                // %s picks up whatever the width cut off, so "12345" at width 2 should give 12, a
                // count of 2 and the text "345".
                std::string format = "%" + std::to_string(width) + conversion + "%n%s";
                ExpectSameAsLibc(t + " rest", format);
            }
        }
    }
}

// Crosses every input with every format, so many pairs fail part way, which is intended. With
// "x%n" on "abc" the literal fails before %n, and the count's destination must keep its fill in
// both runs. No input comes near 60 characters, so the stated sizes never limit a result; keep
// that true when adding inputs.
TEST(ScanDifferential, TextSetsLiteralsWhitespaceCountsAndSuppression) {
    const char *inputs[] = {
        "abc def",     "  lead trail", "abc",       "a,b,c",         "x-y_z",  "chrg_enable",
        "12ab 34",     "]a]b",         "tab\there", "multi\n\nline", "%lit 5", "a%b",
        "abcdefghijk", "-5 +6",        "cab-ad",    "  \v\f x",      "z",
    };
    const char *formats[] = {
        "%s",      "%s %s",     "%s%s",      "%3s",      "%1s %2s", "%c",        "%3c",
        "%c%c",    " %c",       "%*s %s",    "%*c%c",    "%[a-c]",  "%[^,]",     "%[^,],%[^,]",
        "%[]a]",   "%[]a]%c",   "%[c-a]",    "%[^_]",    "%[a-z_]", "%2[a-z]",   "%*[a-z]%s",
        "%[^ ]%n", "%s%n %s%n", "ab%s",      "a%%%s",    "%d%s",    "%s %d",     "x%n",
        "%*d%n%s", " %n%s",     "%[-a]",     "%[a-]",    "%[^-]",   "%[a-c]%n",  "%%%s",
        "%*2c%s",  "%n%c",      "%5[^\n]%n", "%[\t ]%s", "lead %s", "%1c%1c%1c", "%*[^,],%c",
    };
    for (const char *input : inputs) {
        for (const char *format : formats) ExpectSameAsLibc(input, format);
    }
}

}  // namespace
