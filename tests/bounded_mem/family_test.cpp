// Family-wide promises: the copy and fill functions allocate nothing and log
// nothing on any path, and the version query.
#include <gtest/gtest.h>

#include <cstring>

#include "charger_bounded.h"
#include "support/alloc_counter.h"
#include "support/log_capture.h"

namespace {

// Both buffers sit at file scope so that the lambdas below need no captures. What one call leaves
// in gDest is what the next one finds; no test here looks at its contents.
char gDest[16];
char gSrc[16] = "abcdef";

// One call per path that writes or refuses: success, reset, bad size, overlap.
constexpr struct {
    const char *what;
    // A plain function pointer is enough, because a lambda without captures converts to it, and
    // that lets the table be constexpr.
    int (*call)();
} kCalls[] = {
    {"memcpy_s copies", [] { return memcpy_s(gDest, 16, gSrc, 8); }},
    {"memcpy_s null src", [] { return memcpy_s(gDest, 16, nullptr, 8); }},
    {"memcpy_s overlap", [] { return memcpy_s(gDest, 16, gDest + 1, 8); }},
    {"memcpy_s bad size", [] { return memcpy_s(gDest, 0, gSrc, 8); }},
    {"memcpy_sOptAsm copies", [] { return memcpy_sOptAsm(gDest, 16, gSrc, 8); }},
    {"memcpy_sOptAsm too long", [] { return memcpy_sOptAsm(gDest, 8, gSrc, 9); }},
    {"memcpy_sOptTc copies", [] { return memcpy_sOptTc(gDest, 16, gSrc, 8); }},
    {"memcpy_sOptTc null dest", [] { return memcpy_sOptTc(nullptr, 16, gSrc, 8); }},
    {"memset_s fills", [] { return memset_s(gDest, 16, 1, 16); }},
    {"memset_s too long", [] { return memset_s(gDest, 8, 1, 9); }},
    {"memset_sOptAsm fills", [] { return memset_sOptAsm(gDest, 16, 0, 16); }},
    {"memset_sOptTc bad size", [] { return memset_sOptTc(gDest, 0, 0, 1); }},
    {"strncpy_s copies", [] { return strncpy_s(gDest, 16, gSrc, 16); }},
    {"strncpy_s too long", [] { return strncpy_s(gDest, 4, gSrc, 16); }},
    {"strncpy_s overlap", [] { return strncpy_s(gSrc + 1, 8, gSrc, 8); }},
    {"strncat_s appends", [] { return (gDest[0] = '\0', strncat_s(gDest, 16, gSrc, 4)); }},
    {"strncat_s too long", [] { return strncat_s(gDest, 4, gSrc, 16); }},
    {"strncpy_error", [] { return strncpy_error(gDest, 4, gSrc, 16); }},
};

TEST(BoundedFamily, NoAllocationAndNoLogOnAnyPath) {
    if (!charger_test::AllocCountingAvailable()) GTEST_SKIP() << "allocation counting unavailable";
    for (const auto &c : kCalls) {
        SCOPED_TRACE(c.what);
        // The strncpy_s overlap entry passes gSrc + 1 as its destination, so the text is put back
        // before each round.
        std::strcpy(gSrc, "abcdef");
        charger_test::LogCapture logs;
        // Built last and read right after the call, so the trace string and the set-up of the log
        // capture stay out of the count.
        charger_test::AllocScope allocs;
        c.call();
        EXPECT_EQ(allocs.Count(), 0u);
        EXPECT_TRUE(logs.Lines().empty()) << logs.Dump();
    }
}

TEST(BoundedFamily, VersionQuery) {
    EXPECT_STREQ(GetKvSecureCVersion(nullptr), "Zunra Secure C V100R001C01SPC009B003");
    // Starts at 0, so the check below holds only if the call stored a number. The call above shows
    // that a null pointer still yields the string.
    unsigned short number = 0;
    EXPECT_STREQ(GetKvSecureCVersion(&number), "Zunra Secure C V100R001C01SPC009B003");
    EXPECT_EQ(number, 0x0509);
}

}  // namespace
