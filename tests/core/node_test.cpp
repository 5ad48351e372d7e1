// The node primitives: bytes moved, failure codes and messages, descriptors.
#include <dirent.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/kv_node.h"
#include "support/device_root_fixture.h"
#include "support/log_lines.h"

namespace {

using charger_test::text::E;
using charger_test::text::Logged;

// Drives the node read, write and conversion primitives through success and failure, and compares
// return codes, moved bytes and exact log lines. The tests share this one path, which the
// DeviceRootTest helpers turn into a normal, missing, unreadable or unwritable node below a test
// root. Most tests walk a table of cases; logs are cleared before a checked call because Lines()
// returns all that has been captured since. The last test repeats success and failure paths and
// compares the number of open descriptors.
constexpr char kNode[] = "/sys/class/power_supply/battery/capacity";

// The count includes "." and ".." and the descriptor opendir itself holds, so with three files
// open it gives 6. Only the difference between two counts means anything. Returns -1 if the folder
// cannot be opened.
int OpenDescriptors() {
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    if (d == nullptr) return -1;
    while (readdir(d) != nullptr) ++n;
    closedir(d);
    return n;
}

class CoreNodeTest : public charger_test::DeviceRootTest {
  protected:
    std::vector<std::string> Lines() { return Logged(Logs()); }
    // Puts kNode between the two parts: "KvPwrRead open: " and " err\n" give the full message for
    // a failed open.
    static std::string Msg(const char *fmtHead, const char *tail) {
        return std::string(fmtHead) + kNode + tail;
    }
};

struct TextRead {
    const char *name;
    std::string node;
    std::string before;  // buffer contents before the read
    // Only this many bytes are compared, so the length of the text sets how far the check reaches.
    std::string after;   // first bytes of the buffer after it
};

// The reads add no terminator: "87\n" read over "abcdefgh" leaves "87\ndefgh". A caller that wants
// a C string must therefore zero the buffer first, and an empty node leaves the old contents in
// place while still returning 0.
TEST_F(CoreNodeTest, TextReadsCopyRawBytesOnly) {
    using ReadFn = int (*)(const char *, char *);
    const std::pair<const char *, ReadFn> readers[] = {{"KvPwrRead", KvPwrRead},
                                                       {"KvPwrReadLongStr", KvPwrReadLongStr}};
    // The change of letter at 1000 makes the cut visible: the first 1024 bytes are 1000 x and 24
    // y, and the other 76 y must not arrive.
    const std::string big = std::string(1000, 'x') + std::string(100, 'y');
    const TextRead cases[] = {
        {"two digits", "87\n", "", std::string("87\n\0", 4)},
        {"shorter than before", "87\n", "abcdefgh", "87\ndefgh"},
        {"empty node", "", "abc", "abc"},
        {"longer than a read", big, "", big.substr(0, 1024) + std::string("\xA5", 1)},
    };
    for (const auto &[name, fn] : readers) {
        for (const TextRead &c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            WriteNode(kNode, c.node);
            // The zero fill supplies the '\0' that the first case expects behind "87\n".
            std::string buf(1100, '\0');
            buf[1024] = '\xA5';  // one past the read size stays untouched
            memcpy(buf.data(), c.before.data(), c.before.size());
            Logs().Clear();
            EXPECT_EQ(fn(kNode, buf.data()), 0);
            EXPECT_EQ(buf.substr(0, c.after.size()), c.after);
            EXPECT_TRUE(Lines().empty());
        }
    }
}

struct ReadFailure {
    const char *primitive;
    std::function<int(const char *path)> call;
    bool checksOut;        // has a null-buffer check of its own
    bool logsReadFailure;  // the integer read fails silently
};

// Code 1 means the open failed; code 2 covers both a failed read and a null argument, so only the
// log tells those two apart.
TEST_F(CoreNodeTest, ReadFailures) {
    char buf[1025] = {};
    // An arbitrary value that no failed call may overwrite; it is checked once after all the
    // cases.
    int32_t value = 77;
    const ReadFailure cases[] = {
        {"KvPwrRead", [&](const char *p) { return KvPwrRead(p, buf); }, true, true},
        {"KvPwrReadLongStr", [&](const char *p) { return KvPwrReadLongStr(p, buf); }, false, true},
        {"KvPwrReadInt", [&](const char *p) { return KvPwrReadInt(p, &value); }, true, false},
    };
    for (const ReadFailure &c : cases) {
        SCOPED_TRACE(c.primitive);
        const std::string name = c.primitive;
        MakeMissing(kNode);
        Logs().Clear();
        EXPECT_EQ(c.call(kNode), 1);
        EXPECT_EQ(Lines(), std::vector<std::string>{E(Msg((name + " open: ").c_str(), " err\n"))});

        // This node opens but its read fails, which gets past the open check and reaches code 2.
        MakeUnreadable(kNode);
        Logs().Clear();
        EXPECT_EQ(c.call(kNode), 2);
        std::vector<std::string> readLine;
        if (c.logsReadFailure) readLine.push_back(E(Msg((name + " read: ").c_str(), " err\n")));
        EXPECT_EQ(Lines(), readLine);

        Logs().Clear();
        EXPECT_EQ(c.call(nullptr), 2);
        EXPECT_EQ(Lines(), std::vector<std::string>{E(name + ": parameters path null\n")});
    }
    EXPECT_EQ(value, 77) << "a failed integer read keeps the old value";
    EXPECT_EQ(buf[0], '\0');

    // With a readable node in place, the null output is the only possible cause of the failures
    // below.
    WriteNode(kNode, "5\n");
    Logs().Clear();
    EXPECT_EQ(KvPwrRead(kNode, nullptr), 2);
    EXPECT_EQ(KvPwrReadInt(kNode, nullptr), 2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{E("KvPwrRead: parameters out null\n"),
                                                 E("KvPwrReadInt: parameters out null\n")}));
}

// Leading blanks and one sign are accepted and parsing stops at the first other character, so "
// \t+12abc" gives 12 and "- 5" gives 0. Text without a number, even an empty node, counts as a
// successful read of 0; callers cannot tell it from a real zero. Values beyond 32 bits stop at the
// nearest limit instead of wrapping.
TEST_F(CoreNodeTest, IntegerReadFollowsAtoiAndClamps) {
    const std::pair<std::string, int32_t> cases[] = {
        {"5\n", 5},
        {"-5\n", -5},
        {" \t+12abc", 12},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        // Only 31 bytes are read: the 7 after the 5 is never seen.
        {std::string(30, '0') + "57", 5},
        {"2147483647\n", INT32_MAX},
        {"2147483648\n", INT32_MAX},
        {"-2147483648\n", INT32_MIN},
        {"-2147483649\n", INT32_MIN},
        {"99999999999999999999999999", INT32_MAX},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        WriteNode(kNode, text);
        // Differs from every expected value, so a call that returns 0 without storing anything is
        // noticed.
        int32_t value = 77;
        EXPECT_EQ(KvPwrReadInt(kNode, &value), 0);
        EXPECT_EQ(value, expected);
    }
}

// The decimal text is written without a newline or a terminator, since the whole content of the
// node is compared.
TEST_F(CoreNodeTest, IntegerWriteBytes) {
    const std::pair<int32_t, const char *> cases[] = {
        {-1, "-1"}, {0, "0"}, {1500, "1500"}, {INT32_MIN, "-2147483648"}};
    for (const auto &[value, bytes] : cases) {
        SCOPED_TRACE(bytes);
        WriteNode(kNode, "");
        EXPECT_EQ(KvPwrWrite(kNode, value), 0);
        EXPECT_EQ(ReadNode(kNode), bytes);
    }
}

// One row per primitive and open mode, because the logged text can depend on the mode:
// KvPwrWriteStr ends its lines in 1 for write-only and in 2 for read-write.
struct WriteFailure {
    const char *primitive;
    std::function<int(const char *path)> call;
    std::string openLine;   // logged after kNode
    std::string writeLine;  // logged after kNode
    std::string nullLine;
};

// Writes use 1 for a failed open, 2 for a null argument and 3 for a failed write. That differs
// from the reads, where a failed transfer is 2.
TEST_F(CoreNodeTest, WriteFailures) {
    const WriteFailure cases[] = {
        {"KvPwrWrite", [](const char *p) { return KvPwrWrite(p, 1); }, " err; 2\n", " err; 2\n",
         "KvPwrWrite: parameters null\n"},
        {"KvPwrWriteStr", [](const char *p) { return KvPwrWriteStr(p, "1", KV_NODE_WRITE_ONLY); },
         " err; 1\n", " err; 1\n", "KvPwrWriteStr: parameters path null\n"},
        {"KvPwrWriteStr", [](const char *p) { return KvPwrWriteStr(p, "1", KV_NODE_READ_WRITE); },
         " err; 2\n", " err; 2\n", "KvPwrWriteStr: parameters path null\n"},
        {"KvPwrWriteBuffer",
         [](const char *p) { return KvPwrWriteBuffer(p, "hidl", "lvc", 1, KV_NODE_READ_WRITE); },
         " error\n", " error\n", "KvPwrWriteBuffer: parameters null\n"},
    };
    for (const WriteFailure &c : cases) {
        // The line ending is part of the trace because two rows share the name KvPwrWriteStr.
        SCOPED_TRACE(std::string(c.primitive) + c.openLine);
        // The buffer primitive writes "open %s" and "write %s", the others "open: %s".
        const bool plain = std::string(c.primitive) == "KvPwrWriteBuffer";
        const std::string head = std::string(c.primitive) + (plain ? " open " : " open: ");
        const std::string writeHead = std::string(c.primitive) + (plain ? " write " : " write: ");
        MakeMissing(kNode);
        Logs().Clear();
        EXPECT_EQ(c.call(kNode), 1);
        EXPECT_EQ(Lines(), std::vector<std::string>{E(Msg(head.c_str(), c.openLine.c_str()))});
        EXPECT_FALSE(NodeExists(kNode)) << "nodes are never created";

        // The open succeeds here and the write fails, so the code must be 3 and the message the
        // one for writing.
        MakeUnwritable(kNode);
        Logs().Clear();
        EXPECT_EQ(c.call(kNode), 3);
        EXPECT_EQ(Lines(),
                  std::vector<std::string>{E(Msg(writeHead.c_str(), c.writeLine.c_str()))});

        Logs().Clear();
        EXPECT_EQ(c.call(nullptr), 2);
        EXPECT_EQ(Lines(), std::vector<std::string>{E(c.nullLine)});
    }
    Logs().Clear();
    // The node is still the unwritable one: getting 2 rather than 3 shows that the arguments are
    // checked before any write is tried.
    EXPECT_EQ(KvPwrWriteStr(kNode, nullptr, KV_NODE_READ_WRITE), 2);
    EXPECT_EQ(KvPwrWriteBuffer(kNode, nullptr, "lvc", 0, KV_NODE_READ_WRITE), 2);
    EXPECT_EQ(KvPwrWriteBuffer(kNode, "hidl", nullptr, 0, KV_NODE_READ_WRITE), 2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{E("KvPwrWriteStr: parameters data null\n"),
                                                 E("KvPwrWriteBuffer: parameters null\n"),
                                                 E("KvPwrWriteBuffer: parameters null\n")}));
}

TEST_F(CoreNodeTest, TextWritesExactBytes) {
    for (int mode : {KV_NODE_WRITE_ONLY, KV_NODE_READ_WRITE}) {
        SCOPED_TRACE(mode);
        WriteNode(kNode, "");
        EXPECT_EQ(KvPwrWriteStr(kNode, "hidl sc 1", mode), 0);
        EXPECT_EQ(ReadNode(kNode), "hidl sc 1");
        WriteNode(kNode, "");
        // An empty string is a valid value, unlike a null pointer, and returns 0.
        EXPECT_EQ(KvPwrWriteStr(kNode, "", mode), 0);
        EXPECT_EQ(ReadNode(kNode), "");
    }
}

struct RecordCase {
    std::string second;
    int32_t number;
    int code;
    // Empty for a refused record: the node must not receive a shortened one.
    std::string written;
};

// The longest record that passes has 5 + 24 + 2 = 31 characters; one more "s" makes 32 and is
// refused with code 3. A long number uses up the same room, yet "hidl lvc -2147483648" needs only
// 20.
TEST_F(CoreNodeTest, RecordWritesAreWholeOrNothing) {
    const std::string w24(24, 's');  // "hidl " + 24 + " 0" is 31 characters
    const RecordCase cases[] = {
        {"lvc", 0, 0, "hidl lvc 0"},
        {"all", -1, 0, "hidl all -1"},
        {"lvc", INT32_MIN, 0, "hidl lvc -2147483648"},
        {w24, 0, 0, "hidl " + w24 + " 0"},
        {w24 + "x", 0, 3, ""},
    };
    for (const RecordCase &c : cases) {
        SCOPED_TRACE(c.second);
        WriteNode(kNode, "");
        Logs().Clear();
        EXPECT_EQ(KvPwrWriteBuffer(kNode, "hidl", c.second.c_str(), c.number, KV_NODE_READ_WRITE),
                  c.code);
        EXPECT_EQ(ReadNode(kNode), c.written);
        std::vector<std::string> lines;
        if (c.code != 0) lines.push_back(E("KvPwrWriteBuffer snprintf error\n"));
        EXPECT_EQ(Lines(), lines);
    }
    // A record that does not fit is refused before the node is opened.
    MakeMissing(kNode);
    Logs().Clear();
    // Had the open come first, the missing node would have given code 1 and an open message. Code
    // 3 is also used for a failed write, so the log line is what identifies this refusal.
    EXPECT_EQ(KvPwrWriteBuffer(kNode, "hidl", (w24 + "x").c_str(), 0, KV_NODE_READ_WRITE), 3);
    EXPECT_EQ(Lines(), std::vector<std::string>{E("KvPwrWriteBuffer snprintf error\n")});
}

struct Conversion {
    const char *text;
    int32_t value;
    int isNumber;
    bool logs;
};

// Only plain digits within the int32_t range convert. Signs, blanks and a trailing newline are
// refused, so node text such as "5\n" must be trimmed first, and 2147483648 is refused rather than
// clamped as in the integer read. Refused text returns 3, the same as a valid "3", so callers must
// look at isNumber. The empty string is a case apart: it returns 0, is no number and logs nothing.
TEST_F(CoreNodeTest, StringToIntReportsNonNumbers) {
    const Conversion cases[] = {
        {"123", 123, 1, false},
        {"0", 0, 1, false},
        {"3", 3, 1, false},
        {"007", 7, 1, false},
        {"2147483647", INT32_MAX, 1, false},
        {"", 0, 0, false},
        {"12a", 3, 0, true},
        {"-5", 3, 0, true},
        {"+5", 3, 0, true},
        {"5 ", 3, 0, true},
        {" 5", 3, 0, true},
        {"5\n", 3, 0, true},
        {"2147483648", 3, 0, true},
        {"99999999999999999999", 3, 0, true},
    };
    for (const Conversion &c : cases) {
        SCOPED_TRACE(c.text);
        Logs().Clear();
        // Neither 0 nor 1, so the check below fails if the call does not set it.
        int isNumber = -1;
        EXPECT_EQ(KvConverseStringToInt(c.text, &isNumber), c.value);
        EXPECT_EQ(isNumber, c.isNumber);
        // The flag is optional: passing null changes neither the value nor the logging.
        EXPECT_EQ(KvConverseStringToInt(c.text, nullptr), c.value);
        std::vector<std::string> lines;
        // Two lines, because the text was converted twice since the logs were cleared.
        if (c.logs) lines.assign(2, E("KvConverseStringToInt: string error\n"));
        EXPECT_EQ(Lines(), lines);
    }
}

TEST_F(CoreNodeTest, EveryPathClosesItsDescriptor) {
    // Taken before any node is touched, as the baseline for the final count.
    const int before = OpenDescriptors();
    ASSERT_GT(before, 0);
    char buf[1025] = {};
    int32_t value = 0;
    // Results are ignored here because the other tests check them. A descriptor lost on one path
    // would add up to three by the end.
    for (int round = 0; round < 3; ++round) {
        MakeUnreadable(kNode);  // opens, read fails
        KvPwrRead(kNode, buf);
        KvPwrReadLongStr(kNode, buf);
        KvPwrReadInt(kNode, &value);
        MakeUnwritable(kNode);  // opens, write fails
        KvPwrWrite(kNode, 1);
        KvPwrWriteStr(kNode, "1", KV_NODE_READ_WRITE);
        // The write-only mode here complements the read-write call above, so both ways of opening
        // are covered.
        KvPwrWriteBuffer(kNode, "hidl", "lvc", 1, KV_NODE_WRITE_ONLY);
        WriteNode(kNode, "1\n");  // success paths
        KvPwrRead(kNode, buf);
        KvPwrReadLongStr(kNode, buf);
        KvPwrReadInt(kNode, &value);
        KvPwrWrite(kNode, 1);
        KvPwrWriteStr(kNode, "1", KV_NODE_READ_WRITE);
        KvPwrWriteBuffer(kNode, "hidl", "lvc", 1, KV_NODE_WRITE_ONLY);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
