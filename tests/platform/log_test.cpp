// The liblog stand-in: loggers receive every line; the default logger writes
// logcat-style lines filtered by ANDROID_LOG_TAGS.
#include <android/log.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "support/log_capture.h"

namespace {

using charger_test::LogCapture;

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
    // Text still buffered for the real stderr must leave before descriptor 2 changes, or it would
    // land in the capture.
    fflush(stderr);
    FILE *capture = tmpfile();
    int saved = dup(2);
    dup2(fileno(capture), 2);
    __android_log_set_logger(nullptr);
    __android_log_print(ANDROID_LOG_ERROR, nullptr, "%s: testScene error\n", "KvCommGetPowerState");
    __android_log_print(ANDROID_LOG_INFO, "SOH_OPERATION", "info line\n");
    // The expected text ends this line with a newline all the same, while the two calls above gain
    // no second one.
    __android_log_print(ANDROID_LOG_WARN, "other", "no newline");
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string out;
    // The duplicated descriptor shares its file offset with capture, which therefore stands at the
    // end of the logged text.
    rewind(capture);
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), capture)) > 0) out.append(buf, n);
    fclose(capture);
    unsetenv("ANDROID_LOG_TAGS");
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

}  // namespace
