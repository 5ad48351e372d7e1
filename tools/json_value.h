// The tool's JSON documents built as values and written in one of two
// layouts: pretty (two-space indentation, the default) or compact (one line,
// --compact; watch --json writes each change so). Keys are snake_case, every
// document is an object whose first member is "schema_version".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace chargerctl {

// The version of the documents' layout: a key removed or renamed, or a
// value of another type, makes it the next number; a key added does not.
inline constexpr int kJsonSchemaVersion = 1;

class JsonTree {
  public:
    static JsonTree Null() { return JsonTree(Kind::kScalar, "null"); }
    static JsonTree Bool(bool b) { return JsonTree(Kind::kScalar, b ? "true" : "false"); }
    static JsonTree Number(long long n) { return JsonTree(Kind::kScalar, std::to_string(n)); }
    // A number, boolean or null already in JSON form, or a quoted string.
    static JsonTree Raw(std::string json) { return JsonTree(Kind::kScalar, std::move(json)); }
    // Any bytes, as JsonString writes them.
    static JsonTree String(std::string_view bytes);
    static JsonTree Object() { return JsonTree(Kind::kObject, ""); }
    static JsonTree Array() { return JsonTree(Kind::kArray, ""); }
    // An object with "schema_version" as its first member.
    static JsonTree Document();

    JsonTree &Add(std::string key, JsonTree value);  // an object's member, in order
    JsonTree &Push(JsonTree value);                  // an array's element

    // The text, ending with a newline.
    std::string Text(bool compact) const;

  private:
    enum class Kind { kScalar, kObject, kArray };
    JsonTree(Kind kind, std::string scalar) : kind_(kind), scalar_(std::move(scalar)) {}
    void Write(std::string &out, bool compact, int depth) const;

    Kind kind_;
    std::string scalar_;
    std::vector<std::pair<std::string, JsonTree>> members_;  // elements have no key
};

// {"code": CODE, "reason": REASON}: why a value is null.
JsonTree JsonError(std::string_view code, std::string_view reason);

}  // namespace chargerctl
