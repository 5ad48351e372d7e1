/*
 * Turns JSON text into a tree of JsonValue nodes by recursive descent in a single pass. ParseJson
 * clears the result and runs a JsonParser over the text, whose Value picks a reader by the first
 * character, while Array and Object call back into Value for what they hold. The readers share one
 * cursor and one error message; the first failure returns false up through all callers, and Parse
 * then joins message and cursor into the error text.
 */
#include "json_reader.h"

#include <charconv>
#include <cmath>

namespace chargerctl {

namespace {
// Stands in for absent members, so operator[] can return a reference that stays valid.
const JsonValue kNullValue;
// Bounds the recursion, and so the stack that hostile or broken input can use. The outermost value
// has depth 0, so 65 nested arrays pass and a 66th fails.
constexpr int kMaxDepth = 64;
}  // namespace

// A missing name gives the shared null value instead of an insertion or an exception, so lookups
// can be chained. Use Has to tell a missing member from one that is null.
const JsonValue &JsonValue::operator[](std::string_view name) const {
    auto it = members_.find(name);
    return it == members_.end() ? kNullValue : it->second;
}

bool JsonValue::Has(std::string_view name) const { return members_.find(name) != members_.end(); }

// Good for one Parse, as the cursor is not rewound. It keeps only a view, so the text must outlive
// the parser.
class JsonParser {
  public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    bool Parse(JsonValue &out, std::string &error) {
        SkipBlanks();
        if (!Value(out, 0)) {
            error = "offset " + std::to_string(at_) + ": " + error_;
            return false;
        }
        SkipBlanks();
        // Without this check, input such as "1 2" would pass as 1.
        if (at_ != text_.size()) {
            error = "offset " + std::to_string(at_) + ": text after the value";
            return false;
        }
        return true;
    }

  private:
    bool Fail(const char *why) {
        error_ = why;
        return false;
    }

    void SkipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    bool Literal(std::string_view word) {
        // substr stops at the end of the text, so a cut-off "tru" simply fails to match.
        if (text_.substr(at_, word.size()) != word) return Fail("not a JSON value");
        at_ += word.size();
        return true;
    }

    // Expects a freshly constructed out: the null case sets nothing in it and the false case sets
    // only the type.
    bool Value(JsonValue &out, int depth) {
        if (depth > kMaxDepth) return Fail("nested too deep");
        if (at_ >= text_.size()) return Fail("the text ends where a value is due");
        switch (text_[at_]) {
            case '{':
                return Object(out, depth);
            case '[':
                return Array(out, depth);
            case '"':
                out.type_ = JsonValue::Type::kString;
                return String(out.text_);
            case 't':
                out.type_ = JsonValue::Type::kBool;
                out.boolean_ = true;
                return Literal("true");
            case 'f':
                out.type_ = JsonValue::Type::kBool;
                return Literal("false");
            case 'n':
                return Literal("null");
            default:
                return Number(out);
        }
    }

    // Checks the JSON grammar before converting, because from_chars alone would also take forms
    // such as "inf" or ".5". Values are kept as double, so whole numbers beyond 2^53 can be
    // rounded.
    bool Number(JsonValue &out) {
        const size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        auto digits = [&] {
            const size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ - from;
        };
        const size_t whole = digits();
        // Steps back to the first digit to refuse leading zeros: "01" has whole = 2 and starts
        // with 0, while "0" and "0.5" have whole = 1 and pass.
        if (whole == 0 || (whole > 1 && text_[at_ - whole] == '0')) return Fail("not a JSON value");
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (digits() == 0) return Fail("a number without digits after its point");
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (digits() == 0) return Fail("a number without digits in its exponent");
        }
        double value = 0;
        auto [ptr, ec] = std::from_chars(text_.data() + start, text_.data() + at_, value);
        // Refuses what a double can't hold, such as 1e400.
        if (ec != std::errc() || ptr != text_.data() + at_ || !std::isfinite(value)) {
            return Fail("a number out of range");
        }
        out.type_ = JsonValue::Type::kNumber;
        out.number_ = value;
        return true;
    }

    bool Hex4(unsigned &code) {
        // Checked once up front, so the loop can read four characters without testing for the end.
        if (at_ + 4 > text_.size()) return Fail("a \\u escape without four hex digits");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9') {
                code |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                return Fail("a \\u escape without four hex digits");
            }
        }
        return true;
    }

    // Code must be at most 0x10FFFF and no surrogate, which String sees to. For example 0xE9
    // becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
    static void PutUtf8(unsigned code, std::string &out) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Appends to out without clearing it, so callers pass an empty string. The cursor must stand
    // on the opening quote.
    bool String(std::string &out) {
        ++at_;  // the opening quote
        for (;;) {
            if (at_ >= text_.size()) return Fail("a string is not closed");
            // Unsigned, since with a signed char the bytes of UTF-8 text from 0x80 up would be
            // negative and fail the control character test below.
            const unsigned char c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return Fail("a control character inside a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= text_.size()) return Fail("a string is not closed");
            const char e = text_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned code = 0;
                    if (!Hex4(code)) return false;
                    if (code >= 0xD800 && code < 0xDC00) {
                        unsigned low = 0;
                        if (text_.substr(at_, 2) != "\\u") return Fail("a lone surrogate");
                        at_ += 2;
                        if (!Hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return Fail("a lone surrogate");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        return Fail("a lone surrogate");
                    }
                    PutUtf8(code, out);
                    break;
                }
                default:
                    return Fail("an unknown escape in a string");
            }
        }
    }

    bool Array(JsonValue &out, int depth) {
        out.type_ = JsonValue::Type::kArray;
        ++at_;
        SkipBlanks();
        // The empty array is handled only here. After a comma the loop demands a value, so "[1,]"
        // is an error.
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            SkipBlanks();
            // The item is parsed in place. The reference stays good because nested calls add to
            // the item's own list, not to this one.
            JsonValue &item = out.items_.emplace_back();
            if (!Value(item, depth + 1)) return false;
            SkipBlanks();
            if (at_ >= text_.size()) return Fail("an array is not closed");
            if (text_[at_] == ']') {
                ++at_;
                return true;
            }
            if (text_[at_++] != ',') return Fail("no comma between two items of an array");
        }
    }

    bool Object(JsonValue &out, int depth) {
        out.type_ = JsonValue::Type::kObject;
        ++at_;
        SkipBlanks();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            SkipBlanks();
            if (at_ >= text_.size() || text_[at_] != '"') return Fail("a member without its name");
            std::string name;
            if (!String(name)) return false;
            SkipBlanks();
            if (at_ >= text_.size() || text_[at_++] != ':') return Fail("no colon after a name");
            SkipBlanks();
            JsonValue value;
            if (!Value(value, depth + 1)) return false;
            if (!out.members_.emplace(std::move(name), std::move(value)).second) {
                return Fail("a member named twice");
            }
            SkipBlanks();
            if (at_ >= text_.size()) return Fail("an object is not closed");
            if (text_[at_] == '}') {
                ++at_;
                return true;
            }
            if (text_[at_++] != ',') return Fail("no comma between two members of an object");
        }
    }

    std::string_view text_;
    // Never passes text_.size(), which the substr calls rely on, as they throw beyond it.
    size_t at_ = 0;
    const char *error_ = "";
};

bool ParseJson(std::string_view text, JsonValue &out, std::string &error) {
    // Lets callers reuse a value: Array and Object add to what is there. After a failure out may
    // hold the part read so far, so use it only when true is returned.
    out = JsonValue();
    return JsonParser(text).Parse(out, error);
}

}  // namespace chargerctl
