// Writes the OEM-information records of a simulated device from a readable
// description, one file per record, byte-exact:
//
//   sim_oeminfo_gen DESCRIPTION OUTDIR     writes OUTDIR/<record id> for each record
//
// The description is line-based; '#' outside a quoted text starts a comment.
//
//   record ID SIZE                   starts record ID of SIZE bytes, zero-filled
//   OFFSET TYPE NAME VALUE           a field of the current record:
//     i32      signed 32-bit, little-endian; VALUE is a decimal number
//     text:N   N bytes of text, zero-padded; VALUE is "quoted" (\" and \\ escape),
//              at most N bytes
//
// Fields must lie inside their record and must not overlap; names are unique
// per record. The whole description is checked before anything is written;
// any error prints "DESCRIPTION:LINE: message" and exits 1.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Tokenize splits a line into tokens, StartRecord or AddField turns them into a byte image held in
// the vector of records, and WriteRecord puts each image on disk. Parse drives the first two steps
// and stops at the first error. Errors travel up as an optional message, where an empty optional
// means success, and Parse adds the line number. AddField works on the last record, so a field
// belongs to the nearest record line above it.
constexpr size_t kMaxRecordSize = 65536;

// The quoted flag keeps "12" apart from 12: numbers, types, field names and the record keyword
// count only when unquoted, a text value only when quoted.
struct Token {
    std::string text;
    bool quoted;
};

// Covers the bytes from offset up to, not including, offset + size. It is kept so that AddField
// can find repeated names and overlaps; the value itself lives in Record::bytes.
struct Field {
    std::string name;
    size_t offset;
    size_t size;
};

struct Record {
    int id;
    // Lets the message about a repeated id point to the first description.
    int line;
    std::vector<unsigned char> bytes;
    std::vector<Field> fields;
};

struct Failure {
    int line;
    std::string message;
};

// Splits a line into blank-separated tokens; returns the message of a tokenizing error.
std::optional<std::string> Tokenize(std::string_view line, std::vector<Token> &out) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // A '#' also ends a word it touches, so 12#x gives the token 12.
            break;
        } else if (c == '"') {
            Token token{"", true};
            // Starts past the opening quote. The end of the line is tested before line[i] is read,
            // and a text cannot continue on the next line.
            for (++i;; ++i) {
                if (i == line.size()) return "text without its closing quote";
                if (line[i] == '"') break;
                if (line[i] == '\\') {
                    // The length test comes first because a backslash may be the last character,
                    // and line[i + 1] would then lie outside the line.
                    if (i + 1 == line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
                        return "only \\\" and \\\\ may follow a backslash";
                    }
                    ++i;
                }
                token.text += line[i];
            }
            ++i;
            out.push_back(std::move(token));
        } else {
            // The first character is already known to be no stop character, so the loop advances
            // at least once and the token is not empty. A quote ends a word too: abc"def" gives
            // two tokens.
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#' && line[i] != '"') {
                ++i;
            }
            out.push_back({std::string(line.substr(start, i - start)), false});
        }
    }
    return std::nullopt;
}

// Takes a whole unquoted token as a decimal number. from_chars accepts a leading '-' but no '+',
// and stops at the first character that is no digit, so 12x and 0x10 fail on ptr != end; a value
// beyond 64 bits fails through ec.
std::optional<int64_t> Number(const Token &token) {
    if (token.quoted || token.text.empty()) return std::nullopt;
    int64_t value = 0;
    const char *end = token.text.data() + token.text.size();
    auto [ptr, ec] = std::from_chars(token.text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<std::string> StartRecord(const std::vector<Token> &tokens, int line,
                                       std::vector<Record> &records) {
    if (tokens.size() != 3) return "expected: record ID SIZE";
    std::optional<int64_t> id = Number(tokens[1]);
    std::optional<int64_t> size = Number(tokens[2]);
    if (!id || *id < 0 || *id > INT32_MAX) return "record id must be a number from 0 to 2147483647";
    if (!size || *size < 1 || *size > static_cast<int64_t>(kMaxRecordSize)) {
        return "record size must be a number from 1 to " + std::to_string(kMaxRecordSize);
    }
    // The id becomes the file name, so a second record with the same id would overwrite the first.
    // Ids are compared as numbers: 7 and 007 are the same.
    for (const Record &r : records) {
        if (r.id == *id)
            return "record " + std::to_string(*id) + " is already described on line " +
                   std::to_string(r.line);
    }
    records.push_back({static_cast<int>(*id), line, std::vector<unsigned char>(*size, 0), {}});
    return std::nullopt;
}

// The field's bytes, or the message why the type or value is wrong.
std::optional<std::string> Encode(const Token &type, const Token &value,
                                  std::vector<unsigned char> &out) {
    if (!type.quoted && type.text == "i32") {
        std::optional<int64_t> n = Number(value);
        if (!n || *n < INT32_MIN || *n > INT32_MAX)
            return "an i32 value must be a decimal number in range";
        // Going through uint32_t gives the two's complement bits, taken lowest byte first: -2 is
        // 0xFFFFFFFE and becomes FE FF FF FF. The bytes are appended, so out must arrive empty.
        uint32_t bits = static_cast<uint32_t>(static_cast<int32_t>(*n));
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<unsigned char>(bits >> shift));
        return std::nullopt;
    }
    constexpr std::string_view kText = "text:";
    if (!type.quoted && type.text.starts_with(kText)) {
        // A bare "text:" leaves an empty token, which Number refuses. Whether N fits the record is
        // left to AddField.
        std::optional<int64_t> size = Number({type.text.substr(kText.size()), false});
        if (!size || *size < 1 || *size > static_cast<int64_t>(kMaxRecordSize)) {
            return "text:N needs a size N of at least 1";
        }
        if (!value.quoted) return "a text value must be in double quotes";
        if (value.text.size() > static_cast<size_t>(*size)) {
            return "text of " + std::to_string(value.text.size()) + " bytes does not fit " +
                   type.text;
        }
        // text:5 with "abc" gives 61 62 63 00 00. A text of exactly N bytes fills the field and
        // leaves no terminating zero.
        out.assign(value.text.begin(), value.text.end());
        out.resize(static_cast<size_t>(*size), 0);
        return std::nullopt;
    }
    return "unknown field type '" + type.text + "' (i32 or text:N)";
}

std::optional<std::string> AddField(const std::vector<Token> &tokens,
                                    std::vector<Record> &records) {
    if (records.empty()) return "a field before the first record line";
    if (tokens.size() != 4) return "expected: OFFSET TYPE NAME VALUE";
    Record &record = records.back();
    std::optional<int64_t> offset = Number(tokens[0]);
    if (!offset || *offset < 0) return "field offset must be a number of 0 or more";
    const std::string &name = tokens[2].text;
    if (tokens[2].quoted || name.empty()) return "field name must be a plain word";
    std::vector<unsigned char> bytes;
    if (std::optional<std::string> error = Encode(tokens[1], tokens[3], bytes)) return error;
    size_t begin = static_cast<size_t>(*offset);
    // Testing begin first keeps the subtraction from wrapping below zero. In a record of 16 bytes
    // an i32 at 12 fits, since 4 bytes remain; at 13 only 3 remain and it is refused.
    if (begin > record.bytes.size() || bytes.size() > record.bytes.size() - begin) {
        return "field " + name + " does not fit in record " + std::to_string(record.id) + " of " +
               std::to_string(record.bytes.size()) + " bytes";
    }
    for (const Field &f : record.fields) {
        if (f.name == name)
            return "field " + name + " is already in record " + std::to_string(record.id);
        // Two half-open ranges overlap when each begins before the other ends. Beside a field at 4
        // of 4 bytes, an i32 at 8 is accepted (8 < 8 is false), while one at 6 is refused (6 < 8
        // and 4 < 10).
        if (begin < f.offset + f.size && f.offset < begin + bytes.size()) {
            return "field " + name + " overlaps field " + f.name;
        }
    }
    // Bytes are copied only after every check has passed, so a refused field leaves the record
    // unchanged.
    std::copy(bytes.begin(), bytes.end(),
              record.bytes.begin() + static_cast<std::ptrdiff_t>(begin));
    record.fields.push_back({name, begin, bytes.size()});
    return std::nullopt;
}

std::optional<Failure> Parse(std::istream &in, std::vector<Record> &records) {
    std::string text;
    // Blank and comment lines yield no tokens but still advance the line number.
    for (int line = 1; std::getline(in, text); ++line) {
        std::vector<Token> tokens;
        std::optional<std::string> error = Tokenize(text, tokens);
        if (!error && !tokens.empty()) {
            error = (!tokens[0].quoted && tokens[0].text == "record")
                        ? StartRecord(tokens, line, records)
                        : AddField(tokens, records);
        }
        if (error) return Failure{line, *error};
    }
    if (records.empty()) return Failure{0, "no record described"};
    return std::nullopt;
}

bool WriteRecord(const fs::path &dir, const Record &record) {
    fs::path path = dir / std::to_string(record.id);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(record.bytes.data()),
              static_cast<std::streamsize>(record.bytes.size()));
    // Closing flushes the buffer, so a late write error shows up in the stream state. The one test
    // below thus covers a failed open, write and close.
    out.close();
    if (!out) {
        std::fprintf(stderr, "sim_oeminfo_gen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fputs("usage: sim_oeminfo_gen DESCRIPTION OUTDIR\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "sim_oeminfo_gen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<Record> records;
    if (std::optional<Failure> failure = Parse(in, records)) {
        std::fprintf(stderr, "%s:%d: %s\n", argv[1], failure->line, failure->message.c_str());
        return 1;
    }
    // getline ends the loop in Parse alike at the end of the file and on a read error. Without
    // this test a description read only in part would be written out as if complete.
    if (in.bad()) {
        std::fprintf(stderr, "sim_oeminfo_gen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::error_code ec;
    // With an error_code nothing is thrown for a failed creation. The result is judged by ec, not
    // by the return value, which is also false when the directory already exists.
    fs::create_directories(argv[2], ec);
    if (ec) {
        std::fprintf(stderr, "sim_oeminfo_gen: cannot create %s: %s\n", argv[2],
                     ec.message().c_str());
        return 1;
    }
    // The first failure ends the run; files written before it stay in place.
    for (const Record &record : records) {
        if (!WriteRecord(argv[2], record)) return 1;
    }
    return 0;
}
