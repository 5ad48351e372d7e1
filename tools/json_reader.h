// A small reader of JSON text (RFC 8259) into a tree, for the manifests that
// chargerctl itself writes and reads back (capture.json, session.json).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace chargerctl {

class JsonValue {
  public:
    enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };

    Type type() const { return type_; }
    bool IsNull() const { return type_ == Type::kNull; }
    bool IsNumber() const { return type_ == Type::kNumber; }
    bool IsString() const { return type_ == Type::kString; }
    bool IsArray() const { return type_ == Type::kArray; }
    bool IsObject() const { return type_ == Type::kObject; }

    bool Bool() const { return type_ == Type::kBool && boolean_; }
    double Number() const { return type_ == Type::kNumber ? number_ : 0; }
    // The text of a string; empty for any other type.
    const std::string &String() const { return text_; }
    const std::vector<JsonValue> &Items() const { return items_; }

    // The member of that name; a null value when there is none.
    const JsonValue &operator[](std::string_view name) const;
    bool Has(std::string_view name) const;

  private:
    friend class JsonParser;
    Type type_ = Type::kNull;
    bool boolean_ = false;
    double number_ = 0;
    std::string text_;
    std::vector<JsonValue> items_;
    std::map<std::string, JsonValue, std::less<>> members_;
};

// Parses the whole text; false with error ("offset N: ...") for anything
// that is not one JSON value, a repeated member or nesting deeper than 64.
bool ParseJson(std::string_view text, JsonValue &out, std::string &error);

}  // namespace chargerctl
