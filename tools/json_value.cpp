#include "json_value.h"

#include "text_forms.h"

namespace chargerctl {

JsonTree JsonTree::String(std::string_view bytes) { return Raw(JsonString(bytes)); }

JsonTree JsonTree::Document() {
    JsonTree document = Object();
    document.Add("schema_version", Number(kJsonSchemaVersion));
    return document;
}

JsonTree &JsonTree::Add(std::string key, JsonTree value) {
    members_.emplace_back(std::move(key), std::move(value));
    return members_.back().second;
}

JsonTree &JsonTree::Push(JsonTree value) {
    members_.emplace_back(std::string(), std::move(value));
    return members_.back().second;
}

void JsonTree::Write(std::string &out, bool compact, int depth) const {
    if (kind_ == Kind::kScalar) {
        out += scalar_;
        return;
    }
    const bool object = kind_ == Kind::kObject;
    out += object ? '{' : '[';
    // An array of scalars stays on one line in the pretty layout too.
    bool flat = compact || members_.empty();
    if (!object && !flat) {
        flat = true;
        for (const auto &member : members_) flat = flat && member.second.kind_ == Kind::kScalar;
    }
    const std::string indent = flat ? "" : "\n" + std::string(2 * (depth + 1), ' ');
    for (size_t i = 0; i < members_.size(); ++i) {
        if (i > 0) out += flat ? ", " : ",";
        out += indent;
        if (object) out += JsonString(members_[i].first) + ": ";
        members_[i].second.Write(out, compact, depth + 1);
    }
    if (!flat) out += "\n" + std::string(2 * depth, ' ');
    out += object ? '}' : ']';
}

std::string JsonTree::Text(bool compact) const {
    std::string out;
    Write(out, compact, 0);
    return out + "\n";
}

JsonTree JsonError(std::string_view code, std::string_view reason) {
    JsonTree error = JsonTree::Object();
    error.Add("code", JsonTree::String(code));
    error.Add("reason", JsonTree::String(reason));
    return error;
}

}  // namespace chargerctl
