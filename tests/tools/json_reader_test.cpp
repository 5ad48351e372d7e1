// The JSON reader of replay, compare and report reads files that a user
// hands it: hostile texts get a clear refusal (false, "offset N: " and the
// reason), never a crash or a runaway tree; the texts a manifest holds, at
// the edges of the limits, are read.
#include "tools/json_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using chargerctl::JsonValue;
using chargerctl::ParseJson;

// Feeds JSON texts to ParseJson and checks both sides of its limits. The first test walks a table
// of refused texts and matches the error's opening and its reason, leaving the offset's number
// open. The second parses accepted texts into one shared value and reads the results back, so the
// depth and count limits are pinned from both sides: 64 nested arrays pass and 65 fail, 1048576
// values pass and one more fails. The texts are generated at run time by repeating small parts,
// some up to 64 MiB.
std::string Repeat(std::string_view part, size_t times) {
    std::string text;
    // The final length is known, so a large text is filled without regrowth: the array of zeros
    // appends its two-byte part 33554432 times.
    text.reserve(part.size() * times);
    for (size_t i = 0; i < times; ++i) text += part;
    return text;
}

constexpr size_t k64MiB = size_t{64} << 20;

// The text is a std::string, not a char pointer, because some cases hold NUL bytes that would end
// a C string early.
struct Hostile {
    const char *name;
    std::string text;
    const char *reason;
};

TEST(JsonReaderTest, RefusesHostileTextsClearly) {
    using namespace std::string_literals;
    // The s suffix on the NUL cases keeps the bytes after the NUL. Five entries are about 64 MiB
    // each, and a vector copies its initializer list, so both sets are in memory while it is
    // built. In the array of objects each nine-byte part adds two values, an object and the empty
    // array inside it.
    const std::vector<Hostile> cases = {
        {"deep arrays", Repeat("[", 100000), "nested too deep"},
        {"deep objects", Repeat("{\"a\":", 100000), "nested too deep"},
        {"one level too deep", Repeat("[", 65) + "7" + Repeat("]", 65), "nested too deep"},
        {"a number past a double", "1e400", "a number out of range"},
        {"a negative one", "[-1e400]", "a number out of range"},
        {"a million digits", Repeat("9", 1000000), "a number out of range"},
        {"a leading zero", "01", "not a JSON value"},
        {"no digits after the point", "1.", "without digits after its point"},
        {"no exponent digits", "1e+", "without digits in its exponent"},
        {"a bare sign", "-", "not a JSON value"},
        {"an unterminated string", "\"abc", "a string is not closed"},
        {"an escape at the end", "\"abc\\", "a string is not closed"},
        {"an unterminated name", "{\"a", "a string is not closed"},
        {"a short \\u escape", "[\"\\u12", "a \\u escape without four hex digits"},
        {"a \\u escape not hex", "\"\\u12G4\"", "a \\u escape without four hex digits"},
        {"an unknown escape", "\"\\x41\"", "an unknown escape in a string"},
        {"a lone high surrogate", "\"\\ud800\"", "a lone surrogate"},
        {"a high surrogate and a letter", "\"\\ud800\\u0041\"", "a lone surrogate"},
        {"a lone low surrogate", "\"\\udc00\"", "a lone surrogate"},
        {"a byte that starts nothing", "\"\xff\"", "a string that is not UTF-8"},
        {"a lone continuation byte", "\"\x80\"", "a string that is not UTF-8"},
        {"an overlong slash", "\"\xc0\xaf\"", "a string that is not UTF-8"},
        {"an overlong of three bytes", "\"\xe0\x80\xaf\"", "a string that is not UTF-8"},
        {"a surrogate in UTF-8", "\"\xed\xa0\x80\"", "a string that is not UTF-8"},
        {"past U+10FFFF", "\"\xf4\x90\x80\x80\"", "a string that is not UTF-8"},
        {"a sequence cut short", "\"\xe2\x82\"", "a string that is not UTF-8"},
        {"a sequence cut by the end", "\"\xe2\x82", "a string that is not UTF-8"},
        {"a NUL inside a string", "\"a\0b\""s, "a control character inside a string"},
        {"a NUL after the value", "{}\0"s, "text after the value"},
        {"a NUL alone", "\0"s, "not a JSON value"},
        {"a member named twice", "{\"a\": 1, \"a\": 2}", "a member named twice"},
        {"no comma", "[1 2]", "no comma between two items of an array"},
        {"an array not closed", "[1, 2", "an array is not closed"},
        {"an object not closed", "{\"a\": 1", "an object is not closed"},
        {"nothing", "", "the text ends where a value is due"},
        {"64 MiB of blanks", std::string(k64MiB, ' '), "the text ends where a value is due"},
        {"a 64 MiB string not closed", "\"" + std::string(k64MiB, 'a'), "a string is not closed"},
        {"a 64 MiB array of zeros", "[" + Repeat("0,", k64MiB / 2) + "0]",
         "more than 1048576 values"},
        {"a 64 MiB array of objects", "[" + Repeat("{\"a\":[]},", k64MiB / 9) + "0]",
         "more than 1048576 values"},
        {"64 MiB of opening brackets", std::string(k64MiB, '['), "nested too deep"},
    };
    for (const Hostile &c : cases) {
        SCOPED_TRACE(c.name);
        // Value and error are new for each case, so a message left by the case before cannot
        // satisfy the checks below.
        JsonValue value;
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, value, error));
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(error.rfind("offset ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// What a manifest may hold, at the edges of the limits, is read, and read right.
TEST(JsonReaderTest, ReadsTextsAtTheLimits) {
    using namespace std::string_literals;
    // The later parses reuse this value, so a pointer into it, such as inner below, is good only
    // until the next ParseJson.
    JsonValue value;
    std::string error;

    ASSERT_TRUE(ParseJson(Repeat("[", 64) + "7" + Repeat("]", 64), value, error)) << error;
    const JsonValue *inner = &value;
    // Each step checks the kind before it takes the first item. After 64 steps inner has passed
    // the innermost array and stands on the 7, which adds no level of its own.
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(inner->IsArray());
        inner = &inner->Items().at(0);
    }
    EXPECT_EQ(inner->Number(), 7);

    ASSERT_TRUE(ParseJson("[1e308, -0, 0.5e-3, 123456789012]", value, error)) << error;
    EXPECT_EQ(value.Items().at(0).Number(), 1e308);
    // Exact equality works because 0.5e-3 and 0.0005 are the same decimal number, and correct
    // rounding gives both the same double.
    EXPECT_EQ(value.Items().at(2).Number(), 0.0005);
    // This number does not fit in 32 bits, yet a double holds it exactly.
    EXPECT_EQ(value.Items().at(3).Number(), 123456789012.0);

    // Every kind of UTF-8 sequence, as bytes and as escapes; a NUL by escape.
    ASSERT_TRUE(
        ParseJson("{\"s\": \"A\xc2\xb0\xe2\x82\xac\xf0\x9f\x94\x8b\xf4\x8f\xbf\xbf\", "
                  "\"e\": \"\\u00b0\\u20ac\\ud83d\\udd0b\\u0000\"}",
                  value, error))
        << error;
    EXPECT_EQ(value["s"].String(), "A\xc2\xb0\xe2\x82\xac\xf0\x9f\x94\x8b\xf4\x8f\xbf\xbf");
    // The two surrogate escapes must join into one four-byte sequence, not two of three bytes. The
    // s suffix keeps the final NUL in the expected text.
    EXPECT_EQ(value["e"].String(), "\xc2\xb0\xe2\x82\xac\xf0\x9f\x94\x8b\0"s);

    // A string of 64 MiB, and as many values as the limit lets in.
    const std::string big(k64MiB, 'x');
    ASSERT_TRUE(ParseJson("{\"big\": \"" + big + "\"}", value, error)) << error;
    EXPECT_EQ(value["big"].String().size(), k64MiB);
    // The array itself counts as a value: 1048574 repeats and the last 1 make 1048575 items, and
    // with the array 1048576, exactly the limit.
    ASSERT_TRUE(ParseJson("[" + Repeat("1,", (1 << 20) - 2) + "1]", value, error)) << error;
    EXPECT_EQ(value.Items().size(), size_t{(1 << 20) - 1});
    // One more item makes 1048577 values with the array, the smallest count refused.
    EXPECT_FALSE(ParseJson("[" + Repeat("1,", (1 << 20) - 1) + "1]", value, error));
    EXPECT_NE(error.find("more than 1048576 values"), std::string::npos) << error;
}

}  // namespace
