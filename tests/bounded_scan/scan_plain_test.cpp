// %s, %d and %u written bare take a short way through the scanner. The size
// prefix N is accepted and ignored, so "%Ns", "%Nd" and "%Nu" mean the same
// conversions but go through the full directive decoding: every outcome of
// the short way must match theirs, destinations byte for byte and %n counts
// included.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/bounded_scan/scan_call.h"
#include "tests/bounded_scan/scan_plan.h"

namespace {

constexpr unsigned char kFill = 0xA5;
constexpr size_t kBlock = 32;

struct Outcome {
    int result;
    std::vector<std::vector<unsigned char>> dests;
};

// Runs the format with a destination of kBlock bytes per directive; sized
// destinations state `size` elements (0 and 1 included, to reach the refusals).
Outcome Scan(const std::string &input, const std::string &format, const scan_plan::Plan &plan,
             unsigned size) {
    const int n = static_cast<int>(plan.dests.size());
    Outcome o{0, std::vector<std::vector<unsigned char>>(n, std::vector<unsigned char>(kBlock))};
    scan_call::Dest dests[scan_call::kMaxDests] = {};
    for (int i = 0; i < n; ++i) {
        std::memset(o.dests[i].data(), kFill, kBlock);
        const bool sized = plan.dests[i].kind == scan_plan::Kind::kText ||
                           plan.dests[i].kind == scan_plan::Kind::kChars;
        dests[i] = {o.dests[i].data(), sized, size};
    }
    o.result = scan_call::CallBounded(input.c_str(), format.c_str(), dests, n);
    return o;
}

// The same format with N after every '%' that a bare s, d or u follows.
std::string Decoded(const std::string &format) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        out += format[i];
        if (format[i] == '%' && i + 1 < format.size() && std::strchr("sdu", format[i + 1])) {
            out += 'N';
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            out += format[++i];  // "%%" stays a literal
        }
    }
    return out;
}

TEST(ScanPlainConversions, AgreeWithTheDecodedForm) {
    const char *inputs[] = {
        "lvc 30",
        "1 40 60",
        "abc def",
        "abcdefgh x",
        "  \t lead",
        "x",
        "-",
        "+",
        "-x",
        "-12 +34 56z",
        "4294967295 -1",
        "007 08",
        "99999999999999999999",
        "12",
        "a%b 7",
        "word\v\fnext",
        " 5 ",
        "\xC3\xA9t\xC3\xA9 9",
        "1a2b",
    };
    const char *formats[] = {
        "%s",    "%s %s",    "%s%s",   "%d",     "%d %d %d", "%u %d",  "%d%n",    "%s%n",
        "%s %n", "%d %n%s",  "%u%n%u", "%d%s%d", "%s %d",    "a%%%s",  "%*s%d%n", "%s%c",
        "x%n%s", "%[a-z]%d", "%d,%d",  "%3d%d",  "%hd%d",    " %s %u", "%s%2s%n", "%d%x",
    };
    for (const char *input : inputs) {
        for (const char *format : formats) {
            const scan_plan::Plan plan = scan_plan::PlanFormat(format, scan_call::kMaxDests);
            for (unsigned size : {0u, 1u, 2u, 4u, 8u, 32u}) {
                const Outcome bare = Scan(input, format, plan, size);
                const Outcome decoded = Scan(input, Decoded(format), plan, size);
                const std::string where = std::string("format \"") + format + "\" input \"" +
                                          input + "\" size " + std::to_string(size);
                EXPECT_EQ(bare.result, decoded.result) << where;
                EXPECT_EQ(bare.dests, decoded.dests) << where;
            }
        }
    }
}

// A null destination ends the run the same way on both paths, before and
// after the input has ended.
TEST(ScanPlainConversions, NullDestinationsAgreeWithTheDecodedForm) {
    int value = 0;
    char text[8];
    for (const char *input : {"7", "7 8", "ab", "ab cd", " "}) {
        EXPECT_EQ(sscanf_s(input, "%d %d", &value, nullptr),
                  sscanf_s(input, "%Nd %Nd", &value, nullptr))
            << input;
        EXPECT_EQ(sscanf_s(input, "%s %s", text, 8u, nullptr, 8u),
                  sscanf_s(input, "%Ns %Ns", text, 8u, nullptr, 8u))
            << input;
        EXPECT_EQ(sscanf_s(input, "%u", nullptr), sscanf_s(input, "%Nu", nullptr)) << input;
    }
}

}  // namespace
