// Host stand-in for libcutils properties, kept in <device root>/properties.
#include <cutils/properties.h>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_root.h"

namespace {

bool ReadFile(const char *path, std::string *out) {
    FILE *f = fopen(path, "re");
    if (f == nullptr) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) out->append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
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

}  // namespace

// Streams the file with one stack buffer, as the platform's lookup allocates
// nothing; the last line for key wins, as a rewritten file keeps one per key.
extern "C" int property_get(const char *key, char *value, const char *default_value) {
    if (key == nullptr || value == nullptr) return -1;
    char path[PATH_MAX];
    int fd = -1;
    if (charger_host::RootedPath("properties", path, sizeof(path))) {
        fd = open(path, O_RDONLY | O_CLOEXEC);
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
        if (col > 0) endLine();
        close(fd);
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
    char path[PATH_MAX];
    char tmp[PATH_MAX];
    if (!charger_host::RootedPath("properties", path, sizeof(path))) return -1;
    if (snprintf(tmp, sizeof(tmp), "%s.tmp.%d", path, static_cast<int>(getpid())) >=
        static_cast<int>(sizeof(tmp))) {
        return -1;
    }
    std::string text;
    ReadFile(path, &text);  // a missing file starts empty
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

    int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = write(fd, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == out.size() && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp, path) != 0) {
        unlink(tmp);
        return -1;
    }
    return 0;
}
