#include "text_forms.h"

#include <cstddef>
#include <cstdio>
#include <span>

namespace chargerctl {
namespace {

// Well-formed UTF-8 by lead byte: the range of the second byte and the length
// (RFC 3629, section 4). Excludes overlong forms, surrogates and code points above U+10FFFF.
struct Utf8Lead {
    unsigned char leadLo, leadHi, secondLo, secondHi, length;
};

// The rows don't overlap, and C0, C1 and F5 to FF are in none of them. E0 80 80 fails because E0
// needs A0 or more next; ED A0 80, a surrogate, fails because ED allows at most 9F.
constexpr Utf8Lead kUtf8Leads[] = {
    {0x00, 0x7F, 0x00, 0x00, 1}, {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
    {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
    {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

bool IsContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Length of the valid UTF-8 sequence that starts bytes[at], or 0 when there is none.
size_t SequenceLength(std::string_view bytes, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    for (const Utf8Lead &lead : kUtf8Leads) {
        if (byte(0) < lead.leadLo || byte(0) > lead.leadHi) continue;
        if (lead.length == 1) return 1;
        // Must come before byte(1) is read, which would run past the end for a lead byte that ends
        // the text.
        if (bytes.size() - at < lead.length) return 0;
        if (byte(1) < lead.secondLo || byte(1) > lead.secondHi) return 0;
        for (size_t i = 2; i < lead.length; ++i) {
            if (!IsContinuation(byte(i))) return 0;
        }
        return lead.length;
    }
    return 0;
}

void AppendHexEscape(std::string &out, unsigned char c) {
    char buf[5];
    std::snprintf(buf, sizeof(buf), "\\x%02X", c);
    out += buf;
}

// unit is one UTF-16 code unit, at most 0xFFFF.
void AppendUnicodeEscape(std::string &out, unsigned unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// The code point of the valid sequence of length n at text[at].
unsigned CodePoint(std::string_view text, size_t at, size_t n) {
    // Indexed by sequence length, so n must be 1 to 4. For C3 A9, 0xC3 & 0x1F is 3, and 3 << 6
    // joined with 0x29 is 0xE9.
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    unsigned cp = static_cast<unsigned char>(text[at]) & kLeadBits[n];
    for (size_t i = 1; i < n; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return cp;
}

// A character written as a backslash and a letter, or a backslash and itself.
struct NamedEscape {
    char c;
    const char *text;
};

constexpr NamedEscape kCellEscapes[] = {
    {'\\', "\\\\"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"}};
constexpr NamedEscape kJsonEscapes[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\f', "\\f"},
                                        {'\n', "\\n"}, {'\r', "\\r"},  {'\t', "\\t"}};

// Appends the table's escape for c; false when the table has none.
bool AppendNamedEscape(std::string &out, unsigned c, std::span<const NamedEscape> table) {
    for (const NamedEscape &e : table) {
        if (static_cast<unsigned char>(e.c) == c) {
            out += e.text;
            return true;
        }
    }
    return false;
}

void AppendJsonCharacter(std::string &out, unsigned cp) {
    if (AppendNamedEscape(out, cp, kJsonEscapes)) return;
    if (cp >= 0x20 && cp < 0x7F) {
        out += static_cast<char>(cp);
    } else if (cp <= 0xFFFF) {
        AppendUnicodeEscape(out, cp);
    } else {
        // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give d83d and the lower ten,
        // 0x200, give de00.
        cp -= 0x10000;
        AppendUnicodeEscape(out, 0xD800 + (cp >> 10));
        AppendUnicodeEscape(out, 0xDC00 + (cp & 0x3FF));
    }
}

void AppendCellByte(std::string &out, unsigned char c) {
    if (AppendNamedEscape(out, c, kCellEscapes)) return;
    if (c < 0x20 || c == 0x7F) {
        AppendHexEscape(out, c);
    } else {
        out += static_cast<char>(c);
    }
}

long long Pow10(int n) {
    long long p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

std::string ZeroPadded(unsigned long long value, int digits) {
    std::string text = std::to_string(value);
    if (text.size() < static_cast<size_t>(digits)) text.insert(0, digits - text.size(), '0');
    return text;
}

// The negation is done unsigned, because -value would overflow for the smallest long long.
unsigned long long Magnitude(long long value) {
    return value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                     : static_cast<unsigned long long>(value);
}

}  // namespace

std::string_view WithoutTrailingNewline(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return text;
}

std::string TableCell(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        size_t n = SequenceLength(bytes, i);
        if (n == 1) {
            AppendCellByte(out, static_cast<unsigned char>(bytes[i]));
        } else if (n > 1) {
            out.append(bytes.substr(i, n));
        } else {
            AppendHexEscape(out, static_cast<unsigned char>(bytes[i]));
        }
        // A stray byte moves on by one, so the next byte gets its own chance to start a sequence:
        // C3 41 prints as \xC3A.
        i += n > 0 ? n : 1;
    }
    return out;
}

std::string_view MarkupEntity(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&#39;";
        default:
            return {};
    }
}

std::string Utf8OrLatin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        size_t n = SequenceLength(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(bytes[i++]);
        // ASCII is always a valid sequence, so c is 0x80 or more here and takes two bytes: E9
        // becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string JsonString(std::string_view bytes) {
    const std::string text = Utf8OrLatin1(bytes);
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size();) {
        size_t n = SequenceLength(text, i);  // never 0: the text is valid UTF-8
        AppendJsonCharacter(out, CodePoint(text, i, n));
        i += n;
    }
    out += '"';
    return out;
}

std::string CsvField(std::string_view bytes) {
    std::string text = Utf8OrLatin1(bytes);
    // Tested after the conversion, which adds only bytes from 0x80 up and so can't introduce a
    // delimiter. Empty text stays unquoted.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string FixedDecimal(long long value, int scale, int decimals) {
    const long long divisor = Pow10(scale - decimals);
    // For 4123500 at scale 6 with 3 decimals, the divisor is 1000, q is 4123 and r is 500; twice r
    // reaches the divisor, so q becomes 4124, printed as 4.124.
    long long q = value / divisor;
    const long long r = value % divisor;
    if (2 * Magnitude(r) >= static_cast<unsigned long long>(divisor) && r != 0) {
        // The sign comes from value, since q may be 0: -600 over 1000 must round to -1.
        q += value < 0 ? -1 : 1;
    }
    const unsigned long long mag = Magnitude(q);
    const unsigned long long unit = static_cast<unsigned long long>(Pow10(decimals));
    // The sign follows the rounded q, so -400 at scale 6 with 3 decimals prints 0.000 without a
    // minus.
    std::string text = (q < 0 ? "-" : "") + std::to_string(mag / unit);
    if (decimals > 0) text += "." + ZeroPadded(mag % unit, decimals);
    return text;
}

std::string ExactDecimal(long long value, int scale) {
    const unsigned long long mag = Magnitude(value);
    const unsigned long long unit = static_cast<unsigned long long>(Pow10(scale));
    std::string text = (value < 0 ? "-" : "") + std::to_string(mag / unit);
    if (mag % unit != 0) {
        std::string fraction = ZeroPadded(mag % unit, scale);
        // Not all digits are zero here, so some remain: 4050000 at scale 6 has the fraction
        // 050000, cut to 05, giving 4.05.
        fraction.erase(fraction.find_last_not_of('0') + 1);
        text += "." + fraction;
    }
    return text;
}

std::string Padded(std::string_view text, size_t width) {
    std::string out(text);
    // The lengths are unsigned, so without this test a longer text would wrap the count to a huge
    // one.
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

std::string RightAligned(std::string_view text, size_t width) {
    std::string out;
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += text;
    return out;
}

}  // namespace chargerctl
