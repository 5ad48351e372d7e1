// The prefix rule: text matches a list name when it begins with that name,
// compared without regard to (ASCII) case over the name's length. The scene
// table's read rule, the facade's node-name groups, the factory-test names,
// the value-name table and the charge-mode names all use it.
#pragma once

namespace kv {

constexpr char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// strncasecmp(text, name, strlen(name)) == 0 in the C locale, in one pass and
// without the length scan: most names already differ in the first byte. An
// empty name is a prefix of every text.
constexpr bool BeginsWithNoCase(const char *text, const char *name) {
    for (; *name != '\0'; ++name, ++text) {
        if (FoldAscii(*text) != FoldAscii(*name)) return false;
    }
    return true;
}

}  // namespace kv
