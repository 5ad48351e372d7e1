// The table and JSON forms of value text: every byte stays visible, nothing merges.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text_forms.h"

namespace {

using namespace std::string_view_literals;

TEST(TextForms, EscapeWhatATableRowOrAJsonStringCannotHold) {
    struct Case {
        const char *label;
        std::string_view bytes;
        std::string_view cell;
        std::string_view utf8;
    };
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

TEST(TextForms, OnlyTheLastNewlineGoes) {
    EXPECT_EQ(chargerctl::WithoutTrailingNewline("87\n"), "87");
    EXPECT_EQ(chargerctl::WithoutTrailingNewline("87\n\n"), "87\n");
    EXPECT_EQ(chargerctl::WithoutTrailingNewline("8\n7"), "8\n7");
    EXPECT_EQ(chargerctl::WithoutTrailingNewline(""), "");
}

}  // namespace
