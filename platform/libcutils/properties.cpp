// Host stand-in for libcutils properties, kept in <device root>/properties.
#include <cutils/properties.h>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_root.h"

namespace {

// The whole file, read through folder; a missing file is empty. False for a
// file that cannot be read or is larger than the stand-ins read.
bool ReadFile(int folder, const char *name, std::string *out) {
    int fd = charger_host::OpenRootFile(folder, name, O_RDONLY);
    if (fd < 0) return errno == ENOENT;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0 &&
           out->size() + static_cast<size_t>(n) <= charger_host::kMaxRootFileSize) {
        out->append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return n == 0;
}

// Splits the file into lines; a line is "key=value" with nothing trimmed.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return lines;
}

bool KeyOf(const std::string &line, const char *key, size_t keyLen) {
    return line.size() > keyLen && line[keyLen] == '=' && line.compare(0, keyLen, key) == 0;
}

int StoreValue(char *value, const char *text, size_t len) {
    if (len > PROPERTY_VALUE_MAX - 1) len = PROPERTY_VALUE_MAX - 1;
    memcpy(value, text, len);
    value[len] = '\0';
    return static_cast<int>(len);
}

constexpr char kPropertiesFile[] = "properties";

}  // namespace

// Streams the file with one stack buffer, as the platform's lookup allocates
// nothing; the last line for key wins, as a rewritten file keeps one per key.
// A file that cannot be read, or is larger than kMaxRootFileSize, is a failed
// read: -1 and an empty value.
extern "C" int property_get(const char *key, char *value, const char *default_value) {
    if (key == nullptr || value == nullptr) return -1;
    char path[PATH_MAX];
    int fd = -1;
    if (charger_host::RootedPath(kPropertiesFile, path, sizeof(path))) {
        fd = charger_host::OpenRootFile(AT_FDCWD, path, O_RDONLY);
        if (fd < 0 && errno == ENXIO) {  // a FIFO or the like: a failed read
            value[0] = '\0';
            return -1;
        }
    }
    if (fd >= 0) {
        const size_t keyLen = strlen(key);
        char found[PROPERTY_VALUE_MAX];
        int foundLen = -1;
        char cur[PROPERTY_VALUE_MAX];
        size_t col = 0;        // column within the current line
        size_t curLen = 0;     // value characters kept so far
        bool matching = true;  // the line still agrees with "key="
        char chunk[4096];
        size_t total = 0;
        ssize_t n;
        auto endLine = [&]() {
            if (matching && col > keyLen) {
                memcpy(found, cur, curLen);
                foundLen = static_cast<int>(curLen);
            }
            col = 0;
            curLen = 0;
            matching = true;
        };
        while ((n = read(fd, chunk, sizeof(chunk))) > 0) {
            total += static_cast<size_t>(n);
            if (total > charger_host::kMaxRootFileSize) break;
            for (ssize_t i = 0; i < n; ++i) {
                char c = chunk[i];
                if (c == '\n') {
                    endLine();
                    continue;
                }
                if (matching) {
                    if (col < keyLen) {
                        matching = c == key[col];
                    } else if (col == keyLen) {
                        matching = c == '=';
                    } else if (curLen < PROPERTY_VALUE_MAX - 1) {
                        cur[curLen++] = c;
                    }
                }
                ++col;
            }
        }
        close(fd);
        if (n != 0) {
            value[0] = '\0';
            return -1;
        }
        if (col > 0) endLine();
        if (foundLen >= 0) return StoreValue(value, found, static_cast<size_t>(foundLen));
    }
    if (default_value != nullptr) return StoreValue(value, default_value, strlen(default_value));
    value[0] = '\0';
    return 0;
}

extern "C" int property_set(const char *key, const char *value) {
    if (key == nullptr || key[0] == '\0' || value == nullptr) return -1;
    if (strlen(value) >= PROPERTY_VALUE_MAX || strchr(key, '=') || strchr(key, '\n') ||
        strchr(value, '\n')) {
        return -1;
    }
    // Setters take turns on the root, so that none loses another's key.
    charger_host::ReplacingFolder root;
    if (!root.Open("", /*create=*/false)) return -1;
    std::string text;
    if (!ReadFile(root.fd(), kPropertiesFile, &text)) return -1;  // kept as it is
    std::string out;
    size_t keyLen = strlen(key);
    bool replaced = false;
    for (const std::string &line : Lines(text)) {
        if (KeyOf(line, key, keyLen)) {
            if (replaced) continue;
            out.append(key).append("=").append(value).append("\n");
            replaced = true;
        } else {
            out.append(line).append("\n");
        }
    }
    if (!replaced) out.append(key).append("=").append(value).append("\n");
    return root.Replace(kPropertiesFile, out.data(), out.size()) ? 0 : -1;
}
