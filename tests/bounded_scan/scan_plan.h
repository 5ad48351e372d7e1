// Reads a scan format the way a caller must to supply its arguments: which
// directives take a destination, how many bytes it gets and whether a size
// follows. Written from the directive grammar, independently of the engine,
// so that a decoding fault in the engine shows up as a mismatch.
#pragma once

#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

namespace scan_plan {

enum class Kind { kInteger, kCount, kFloat, kText, kChars };

struct Planned {
    Kind kind;
    size_t bytes;        // destination bytes (per element for kText and kChars)
    bool wide;           // kText/kChars: 4-byte elements
    size_t formatStart;  // offset of the directive's '%'
};

struct Plan {
    std::vector<Planned> dests;
    size_t usable;  // length of the format prefix whose destinations are all planned
};

inline Plan PlanFormat(const std::string &format, size_t maxDests) {
    Plan plan{{}, format.size()};
    const char *f = format.c_str();
    size_t i = 0;
    while (f[i] != 0) {
        if (f[i] != '%') {
            ++i;
            continue;
        }
        const size_t start = i++;
        long width = 0;
        bool suppress = false;
        int sizeClass = 1;
        bool is64 = false;
        int kind = 0;  // 1 wide, -1 narrow
        for (;; ++i) {
            char c = f[i];
            if (c >= '0' && c <= '9') {
                if (width > 21474836) return plan;  // malformed: the scan stops here
                width = width * 10 + (c - '0');
            } else if (c == '*') {
                suppress = true;
            } else if (c == 'h') {
                kind = -1;
                if (sizeClass > -1) --sizeClass;
            } else if (c == 'l') {
                is64 = true;
                if (f[i + 1] == 'l') {
                    ++i;
                    sizeClass = 3;
                } else {
                    sizeClass = 2;
                    kind = 1;
                }
            } else if (c == 'L' || c == 'j' || c == 'q' || c == 't' || c == 'z') {
                sizeClass = 3;
                is64 = true;
            } else if (c == 'w') {
                kind = 1;
            } else if (c == 'F' || c == 'N') {
            } else if (c == 'I') {
                if (f[i + 1] == '6' && f[i + 2] == '4') {
                    i += 2;
                    is64 = true;
                } else if (f[i + 1] == '3' && f[i + 2] == '2') {
                    i += 2;
                } else {
                    is64 = true;
                    if (f[i + 1] == 0 || strchr("diouxX", f[i + 1]) == nullptr) break;
                }
            } else {
                break;
            }
        }
        const char letter = f[i];
        if (letter == 0) return plan;
        if (kind == 0) kind = (letter == 'C' || letter == 'S') ? 1 : -1;
        const int lower = letter | 0x20;
        if (letter == '[') {
            size_t j = i + 1;
            if (f[j] == '^') ++j;
            if (f[j] == ']') ++j;
            const char *close = strchr(f + j, ']');
            if (close == nullptr) {
                if (!suppress) {
                    if (plan.dests.size() == maxDests) {
                        plan.usable = start;
                        return plan;
                    }
                    plan.dests.push_back({Kind::kText, kind == 1 ? 4u : 1u, kind == 1, start});
                }
                return plan;
            }
            i = static_cast<size_t>(close - f);
        }
        ++i;
        if (suppress) continue;
        Planned p{Kind::kInteger, 0, false, start};
        switch (lower) {
            case 'd':
            case 'i':
            case 'o':
            case 'u':
            case 'x':
                p.bytes = (is64 || sizeClass >= 2) ? 8
                          : sizeClass == 1         ? 4
                          : sizeClass == 0         ? 2
                                                   : 1;
                break;
            case 'p':
                p.bytes = 8;
                break;
            case 'n':
                p.kind = Kind::kCount;
                p.bytes = sizeClass >= 2 ? 8 : sizeClass == 1 ? 4 : sizeClass == 0 ? 2 : 1;
                break;
            case 'e':
            case 'f':
            case 'g':
                p.kind = Kind::kFloat;
                p.bytes = sizeClass == 3 ? sizeof(long double) : sizeClass < 2 ? 4 : 8;
                break;
            case 's':
            case '{':
                p.kind = Kind::kText;
                p.wide = kind == 1;
                p.bytes = p.wide ? 4 : 1;
                break;
            case 'c':
                p.kind = Kind::kChars;
                p.wide = kind == 1;
                p.bytes = p.wide ? 4 : 1;
                break;
            default:
                continue;  // a literal letter takes no argument
        }
        if (plan.dests.size() == maxDests) {
            plan.usable = start;
            return plan;
        }
        plan.dests.push_back(p);
    }
    return plan;
}

}  // namespace scan_plan
