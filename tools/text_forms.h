// The printable forms of a scene's value text: one table cell, a JSON string
// that keeps every byte, and a CSV field; and the decimal forms of scaled
// integers (a value in µV printed in V).
#pragma once

#include <string>
#include <string_view>

namespace chargerctl {

// The value as printed: without the one trailing newline that node text ends with.
std::string_view WithoutTrailingNewline(std::string_view text);

// One line of printable text: "\\" for a backslash, \n \r \t for those bytes,
// \xHH for every other control byte and for each byte that is not part of a
// valid UTF-8 sequence; valid UTF-8 is kept as it is.
std::string TableCell(std::string_view bytes);

// Valid UTF-8 for any bytes: valid sequences are kept, and each byte that is not
// part of one becomes the character U+00HH (its Latin-1 reading).
std::string Utf8OrLatin1(std::string_view bytes);

// The entity that stands for c in XML and HTML text and attribute values
// ("&amp;", "&lt;", "&gt;", "&quot;", "&#39;"), or empty for a character
// that stands for itself.
std::string_view MarkupEntity(char c);

// A quoted JSON string in ASCII for any bytes, read as Utf8OrLatin1 reads them:
// \" and \\, \b \f \n \r \t, and \uXXXX (lower-case hex) for every other
// control character, for DEL and for each character above U+007F; a character
// above U+FFFF is written as its UTF-16 surrogate pair.
std::string JsonString(std::string_view bytes);

// One RFC 4180 field for any bytes, read as Utf8OrLatin1 reads them: quoted,
// with each quote doubled, when it holds a comma, a quote, CR or LF.
std::string CsvField(std::string_view bytes);

// The text with blanks after it (Padded) or before it (RightAligned) up to
// width bytes; a longer text as it is.
std::string Padded(std::string_view text, size_t width);
std::string RightAligned(std::string_view text, size_t width);

// value / 10^scale with exactly decimals digits after the point (0 <= decimals
// <= scale <= 18), rounded half away from zero: FixedDecimal(4123456, 6, 3) is
// "4.123".
std::string FixedDecimal(long long value, int scale, int decimals);

// value / 10^scale exactly, without trailing zeros (0 <= scale <= 18), as a
// JSON number: ExactDecimal(-250000, 6) is "-0.25".
std::string ExactDecimal(long long value, int scale);

}  // namespace chargerctl
