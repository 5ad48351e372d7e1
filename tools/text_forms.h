// The two printable forms of a scene's value text: one table cell, and a
// JSON string that keeps every byte.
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

// A quoted JSON string in ASCII for any bytes, read as Utf8OrLatin1 reads them:
// \" and \\, \b \f \n \r \t, and \uXXXX (lower-case hex) for every other
// control character, for DEL and for each character above U+007F; a character
// above U+FFFF is written as its UTF-16 surrogate pair.
std::string JsonString(std::string_view bytes);

}  // namespace chargerctl
