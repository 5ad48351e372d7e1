// The table and JSON forms of value text: every byte stays visible, nothing merges.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text_forms.h"

namespace {

using namespace std::string_view_literals;

// The table form doubles a backslash, so the typed text \x01 and the byte 0x01 stay different in a
// row. The UTF-8 form leaves valid text alone and needs no escapes.
TEST(TextForms, EscapeWhatATableRowOrAJsonStringCannotHold) {
    struct Case {
        const char *label;
        std::string_view bytes;
        std::string_view cell;
        std::string_view utf8;
    };
    // In an invalid sequence each byte is converted alone: e2 82 cut at the end becomes U+00E2 and
    // U+0082, that is c3 a2 c2 82, and the table shows \xE2\x82. Literals with a zero byte need
    // the sv suffix, because a string_view built from a plain pointer ends at the first zero:
    // "a\0b" would shrink to "a".
    const Case cases[] = {
        {"plain digits", "4123000", "4123000", "4123000"},
        {"backslash", "a\\b", "a\\\\b", "a\\b"},
        {"named controls", "\n\r\t", "\\n\\r\\t", "\n\r\t"},
        {"other controls", "\x01\x1f\x7f"sv, "\\x01\\x1F\\x7F", "\x01\x1f\x7f"},
        {"zero byte", "a\0b"sv, "a\\x00b", "a\0b"sv},
        {"two-byte character", "\xc3\xa9", "\xc3\xa9", "\xc3\xa9"},
        {"three-byte character", "\xe2\x82\xac", "\xe2\x82\xac", "\xe2\x82\xac"},
        {"four-byte character", "\xf0\x9f\x94\x8b", "\xf0\x9f\x94\x8b", "\xf0\x9f\x94\x8b"},
        {"lone high byte", "\xff", "\\xFF", "\xc3\xbf"},
        {"lead byte without continuation", "\xc3(", "\\xC3(", "\xc3\x83("},
        {"sequence cut at the end", "\xe2\x82", "\\xE2\\x82", "\xc3\xa2\xc2\x82"},
        {"overlong slash", "\xc0\xaf", "\\xC0\\xAF", "\xc3\x80\xc2\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80",
         "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},
        {"stray continuation",
         "\x80"
         "a",
         "\\x80a",
         "\xc2\x80"
         "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(chargerctl::TableCell(c.bytes), c.cell);
        EXPECT_EQ(chargerctl::Utf8OrLatin1(c.bytes), c.utf8);
    }
}

// The JSON form is ASCII and escapes by code point, after the Latin-1 reading of
// stray bytes; a parser gives back the Utf8OrLatin1 text.
TEST(TextForms, JsonStringIsAsciiWithEveryCharacterKept) {
    struct Case {
        const char *label;
        std::string_view bytes;
        std::string_view json;
    };
    // The expected texts include the surrounding quotes. Characters above U+FFFF need two escapes:
    // f0 9f 94 8b is U+1F50B; less 0x10000 that leaves 0xF50B, whose upper bits 0x3D give d83d and
    // whose lower ten bits 0x10B give dd0b.
    const Case cases[] = {
        {"empty", "", R"("")"},
        {"printable ASCII, slash kept", "a/b c~", R"("a/b c~")"},
        {"quote and backslash", "\"\\", R"("\"\\")"},
        {"named controls", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other controls and DEL", "\x01\x1f\x7f"sv, R"("\u0001\u001f\u007f")"},
        {"zero byte", "a\0b"sv, R"("a\u0000b")"},
        {"two-byte character", "\xc3\xa9", R"("\u00e9")"},
        {"three-byte character", "\xe2\x82\xac", R"("\u20ac")"},
        {"last character below the surrogates", "\xef\xbf\xbf", R"("\uffff")"},
        {"four-byte character as a surrogate pair", "\xf0\x9f\x94\x8b", R"("\ud83d\udd0b")"},
        {"highest code point", "\xf4\x8f\xbf\xbf", R"("\udbff\udfff")"},
        {"stray bytes by their Latin-1 reading", "\xff\xc3(\xed\xa0\x80",
         R"("\u00ff\u00c3(\u00ed\u00a0\u0080")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(chargerctl::JsonString(c.bytes), c.json);
    }
}

// At most one newline goes, and only from the end: "87\n\n" keeps its first one and "8\n7" stays
// whole. The empty text has no last character to look at and must come back empty.
TEST(TextForms, OnlyTheLastNewlineGoes) {
    EXPECT_EQ(chargerctl::WithoutTrailingNewline("87\n"), "87");
    EXPECT_EQ(chargerctl::WithoutTrailingNewline("87\n\n"), "87\n");
    EXPECT_EQ(chargerctl::WithoutTrailingNewline("8\n7"), "8\n7");
    EXPECT_EQ(chargerctl::WithoutTrailingNewline(""), "");
}

}  // namespace
