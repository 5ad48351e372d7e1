// The liblog stand-in: a line's loggability comes first, from
// ANDROID_LOG_TAGS; loggers receive every loggable line; the default logger
// writes logcat-style lines.
#include <android/log.h>
#include <dlfcn.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>

#include "support/discard_line.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

namespace {

// The formats of the lines the formatter test logs; the program's own
// vsnprintf below counts the calls that format one of them.
constexpr char kCountedFormat[] = "counted %s %d\n";
std::atomic<int> gCountedFormats{0};

using VsnprintfFn = int (*)(char *, size_t, const char *, va_list);

}  // namespace

// The stand-in formats through the C library's vsnprintf, which this program
// replaces (it exports its own): each call with a counted format is counted,
// then formatted by the C library's.
extern "C" int vsnprintf(char *buf, size_t size, const char *fmt, va_list ap) {
    static const VsnprintfFn next = reinterpret_cast<VsnprintfFn>(dlsym(RTLD_NEXT, "vsnprintf"));
    if (fmt == kCountedFormat) gCountedFormats.fetch_add(1, std::memory_order_relaxed);
    return next(buf, size, fmt, ap);
}

namespace {

using charger_test::LogCapture;
using charger_test::ScopedEnv;

// Each test sends lines through __android_log_print and checks them at one of two ends: as entries
// held by a LogCapture, or as the text the default logger puts on stderr. DefaultLoggerOutput gets
// that text by pointing descriptor 2 at a temporary file during three fixed log calls, and the
// last test runs it once for each filter string. The installed logger, descriptor 2 and
// ANDROID_LOG_TAGS belong to the whole process, so these tests must not run side by side on
// threads.
TEST(LogStandIn, LoggerReceivesPriorityTagAndExactMessage) {
    LogCapture logs;
    __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s open: %s err\n", "KvPwrRead", "/sys/x");
    __android_log_print(ANDROID_LOG_INFO, "SOH_OPERATION", "%s use default value %s\n", "k", "1");
    auto lines = logs.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
    EXPECT_FALSE(lines[0].tag.has_value());
    EXPECT_EQ(lines[0].message, "KvPwrRead open: /sys/x err\n");
    EXPECT_EQ(lines[1].priority, ANDROID_LOG_INFO);
    EXPECT_EQ(lines[1].tag, "SOH_OPERATION");
    EXPECT_EQ(lines[1].message, "k use default value 1\n");
}

TEST(LogStandIn, LongLinesAreCutAtThePlatformBufferSize) {
    LogCapture logs;
    std::string big(3000, 'x');
    __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s", big.c_str());
    ASSERT_EQ(logs.Lines().size(), 1u);
    // Of 3000 characters 1023 remain: a 1024-byte buffer less its terminator.
    EXPECT_EQ(logs.Lines()[0].message, std::string(1023, 'x'));
}

// Runs the default logger with stderr redirected into a file.
std::string DefaultLoggerOutput(const char *tagsEnv) {
    if (tagsEnv)
        setenv("ANDROID_LOG_TAGS", tagsEnv, 1);
    else
        unsetenv("ANDROID_LOG_TAGS");
    fflush(stderr);
    FILE *capture = tmpfile();
    int saved = dup(2);
    dup2(fileno(capture), 2);
    __android_log_set_logger(nullptr);
    __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s: testScene error\n", "KvCommGetPowerState");
    __android_log_print(ANDROID_LOG_INFO, "SOH_OPERATION", "info line\n");
    __android_log_print(ANDROID_LOG_WARN, "other", "no newline");
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string out;
    rewind(capture);
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), capture)) > 0) out.append(buf, n);
    fclose(capture);
    unsetenv("ANDROID_LOG_TAGS");
    __android_log_set_logger(charger_test::DiscardLine);
    return out;
}

// A line without a tag carries the program's name, and is filtered under it.
TEST(LogStandIn, DefaultLoggerFormatsAndFilters) {
    const std::string program = program_invocation_short_name;
    const std::string untagged = "E/" + program + ": KvCommGetPowerState: testScene error\n";
    const std::string ownSilenced = "*:v " + program + ":s";
    // A null tags leaves the variable unset. With "*:w other:s" the general level w drops the info
    // line and the entry for other drops the warning, so the error alone is left.
    struct Case {
        const char *tags;
        std::string expected;
    } cases[] = {
        {nullptr, untagged + "I/SOH_OPERATION: info line\nW/other: no newline\n"},
        {"*:s", ""},
        {"*:e", untagged},
        {"*:s SOH_OPERATION:i", "I/SOH_OPERATION: info line\n"},
        {"*:w other:s", untagged},
        {ownSilenced.c_str(), "I/SOH_OPERATION: info line\nW/other: no newline\n"},
    };
    ASSERT_FALSE(program.empty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tags ? c.tags : "(unset)");
        EXPECT_EQ(DefaultLoggerOutput(c.tags), c.expected);
    }
}

// A line that ANDROID_LOG_TAGS filters out is never formatted and never
// reaches the logger, whatever logger is set; a loggable one is formatted
// once. The untagged line is filtered under the program's name.
TEST(LogStandIn, FilteredLinesAreNotFormatted) {
    const std::string ownSilenced = std::string("*:v ") + program_invocation_short_name + ":s";
    struct Case {
        const char *tags;  // nullptr: unset
        int prio;
        const char *tag;
        int formatted;  // calls into the formatter, lines the logger receives
    } cases[] = {
        {"*:s", ANDROID_LOG_FATAL, nullptr, 0},
        {"*:s", ANDROID_LOG_ERROR, "SOH_OPERATION", 0},
        {"*:e", ANDROID_LOG_WARN, nullptr, 0},
        {"*:e", ANDROID_LOG_ERROR, nullptr, 1},
        {"*:s SOH_OPERATION:i", ANDROID_LOG_INFO, "SOH_OPERATION", 1},
        {"*:s SOH_OPERATION:i", ANDROID_LOG_ERROR, nullptr, 0},
        {ownSilenced.c_str(), ANDROID_LOG_ERROR, nullptr, 0},
        {ownSilenced.c_str(), ANDROID_LOG_ERROR, "other", 1},
        {nullptr, ANDROID_LOG_VERBOSE, nullptr, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tags ? c.tags : "(unset)") + " prio " + std::to_string(c.prio) +
                     " tag " + (c.tag ? c.tag : "(none)"));
        std::optional<ScopedEnv> tags;
        if (c.tags != nullptr) {
            tags.emplace("ANDROID_LOG_TAGS", c.tags);
        } else {
            unsetenv("ANDROID_LOG_TAGS");
        }
        LogCapture logs;
        gCountedFormats.store(0);
        int rc = __android_log_print(c.prio, c.tag, kCountedFormat, "line", 1);
        EXPECT_EQ(gCountedFormats.load(), c.formatted);
        EXPECT_EQ(logs.Lines().size(), static_cast<size_t>(c.formatted));
        EXPECT_EQ(rc, c.formatted);
        EXPECT_EQ(__android_log_is_loggable(c.prio, c.tag, ANDROID_LOG_VERBOSE), c.formatted);
        if (c.formatted == 1) {
            EXPECT_EQ(logs.Lines()[0].message, "counted line 1\n");
        }
    }
}

// The unformatted write is filtered alike, and a caller's default priority
// holds where ANDROID_LOG_TAGS names neither the tag nor "*".
TEST(LogStandIn, WriteAndDefaultPriorityFollowTheFilter) {
    {
        const ScopedEnv tags("ANDROID_LOG_TAGS", "*:s");
        LogCapture logs;
        EXPECT_EQ(__android_log_write(ANDROID_LOG_FATAL, "t", "dropped\n"), 0);
        EXPECT_TRUE(logs.Lines().empty());
    }
    {
        const ScopedEnv tags("ANDROID_LOG_TAGS", "other:v");
        EXPECT_EQ(__android_log_is_loggable(ANDROID_LOG_INFO, "t", ANDROID_LOG_WARN), 0);
        EXPECT_EQ(__android_log_is_loggable(ANDROID_LOG_WARN, "t", ANDROID_LOG_WARN), 1);
        EXPECT_EQ(__android_log_is_loggable_len(ANDROID_LOG_INFO, "other-tag", 5, ANDROID_LOG_WARN),
                  1);
    }
    unsetenv("ANDROID_LOG_TAGS");
    LogCapture logs;
    EXPECT_EQ(__android_log_write(ANDROID_LOG_INFO, "t", "kept\n"), 1);
    ASSERT_EQ(logs.Lines().size(), 1u);
    EXPECT_EQ(logs.Lines()[0].message, "kept\n");
}

}  // namespace
