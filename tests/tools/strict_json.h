// Parses chargerctl's JSON as RFC 8259 JSON and nothing else: no comments, no
// trailing text, no repeated member.
#pragma once

#include <sstream>
#include <string>

#include <json/json.h>

namespace tools_test {

inline bool ParseStrictJson(const std::string &text, Json::Value &out) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::string errors;
    std::istringstream in(text);
    return Json::parseFromStream(builder, in, &out, &errors);
}

}  // namespace tools_test
