// Integer, character and string conversions allocate nothing; only a
// floating field whose text outgrows its local buffer reaches the heap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/alloc_counter.h"
#include "tests/bounded_scan/scan_call.h"
#include "tests/bounded_scan/scan_plan.h"

namespace {

struct Call {
    std::string input;
    std::string format;
};

// Destinations for every conversion of the format, made before counting starts.
struct Prepared {
    std::vector<std::vector<unsigned char>> blocks;
    // These point into blocks, so a copy of a Prepared would still refer to the blocks of the
    // original.
    scan_call::Dest dests[scan_call::kMaxDests] = {};
    int n = 0;

    explicit Prepared(const std::string &format) {
        scan_plan::Plan plan = scan_plan::PlanFormat(format, scan_call::kMaxDests);
        n = static_cast<int>(plan.dests.size());
        blocks.assign(plan.dests.size(), std::vector<unsigned char>(256));
        for (int i = 0; i < n; ++i) {
            bool sized = plan.dests[i].kind == scan_plan::Kind::kText ||
                         plan.dests[i].kind == scan_plan::Kind::kChars;
            // The 60 counts elements, not bytes: with a 4-byte wchar_t, a %ls destination may take
            // 240 of the 256 bytes.
            dests[i] = {blocks[i].data(), sized, 60};
        }
    }
};

size_t AllocationsOf(const Call &c) {
    // Must be built before the scope opens, because its own vectors come from the heap and would
    // be counted.
    Prepared p(c.format);
    charger_test::AllocScope scope;
    scan_call::CallBounded(c.input.c_str(), c.format.c_str(), p.dests, p.n);
    return scope.Count();
}

TEST(ScanAllocations, NonFloatingConversionsAllocateNothing) {
    if (!charger_test::AllocCountingAvailable()) GTEST_SKIP() << "allocation counting unavailable";
    // The list includes broken-off formats, an empty input and 3000 characters for a 60-element
    // destination, so calls that cannot convert are counted too.
    const std::vector<Call> calls = {
        {"abc def", "%s %s"},
        {"12 34 56", "%d %d %d"},
        {"chrg_enable", "%[^_]"},
        {"-99999999999999999999", "%lld"},
        {"0x1f 010 ff", "%x %i %p"},
        {"abcdefg", "%5c%n"},
        {"h\xC3\xA9llo", "%ls"},
        {"abcdefgh x", "%s %s"},
        {"ab", "%[a-"},
        {"a%b", "a%%%s"},
        {"", "%s"},
        {"x", "%{"},
        {"5 6", "%hhd %hu"},
        {"]a]", "%[]a]%n"},
        {"12", "%*d%n"},
        {std::string(3000, 'z'), "%s"},
    };
    for (const Call &c : calls) EXPECT_EQ(AllocationsOf(c), 0u) << c.format << " on " << c.input;
}

TEST(ScanAllocations, FloatingTextAllocatesOnlyBeyondItsLocalBuffer) {
    if (!charger_test::AllocCountingAvailable()) GTEST_SKIP() << "allocation counting unavailable";
    EXPECT_EQ(AllocationsOf({"1.5 -2e3", "%f %lf"}), 0u);
    // The text has 2 + 400 + 1 = 403 characters. The check asks for at least one allocation, so
    // the number of growth steps stays open. It also shows that the counter sees what the scanner
    // allocates, which gives the zeros expected above their meaning.
    EXPECT_GE(AllocationsOf({"1." + std::string(400, '0') + "1", "%lf"}), 1u);
}

}  // namespace
