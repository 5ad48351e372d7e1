#include "core/kv_node.h"

#include <android/log.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include "charger_bounded.h"
#include "core/device_root.h"

#define KV_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, nullptr, __VA_ARGS__)

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// atoi's blanks: space, \t, \n, \v, \f, \r.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One open, one read of up to 1024 bytes, one close; name heads the messages.
int ReadText(const char *name, const char *path, char *out) {
    int fd = KvOpenNode(path, O_RDONLY);
    if (fd < 0) {
        KV_LOGE("%s open: %s err\n", name, path);
        return 1;
    }
    ssize_t n = read(fd, out, KV_NODE_TEXT_SIZE);
    close(fd);
    if (n < 0) {
        KV_LOGE("%s read: %s err\n", name, path);
        return 2;
    }
    return 0;
}

// Only the access mode of the caller's mode is used: nodes are never created.
int OpenForWrite(const char *path, int mode) { return KvOpenNode(path, mode & O_ACCMODE); }

}  // namespace

extern "C" {

bool KvParseDigits(const char *text, int32_t *value) {
    if (text == nullptr || text[0] == '\0') return false;
    int64_t v = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        if (!IsDigit(*p)) return false;
        v = v * 10 + (*p - '0');
        if (v > INT32_MAX) return false;
    }
    *value = static_cast<int32_t>(v);
    return true;
}

int32_t KvParseLeadingInt(const char *text) {
    const char *p = text;
    while (IsBlank(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t v = 0;
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    for (; IsDigit(*p); ++p) {
        v = v * 10 + (*p - '0');
        if (v >= limit) {
            v = limit;  // clamped; the remaining digits cannot bring it back
            break;
        }
    }
    return static_cast<int32_t>(negative ? -v : v);
}

int KvPwrRead(const char *path, char *out) {
    if (path == nullptr) {
        KV_LOGE("%s: parameters path null\n", "KvPwrRead");
        return 2;
    }
    if (out == nullptr) {
        KV_LOGE("%s: parameters out null\n", "KvPwrRead");
        return 2;
    }
    return ReadText("KvPwrRead", path, out);
}

int KvPwrReadLongStr(const char *path, char *out) {
    if (path == nullptr) {
        KV_LOGE("%s: parameters path null\n", "KvPwrReadLongStr");
        return 2;
    }
    return ReadText("KvPwrReadLongStr", path, out);
}

int KvPwrReadInt(const char *path, int32_t *value) {
    if (path == nullptr) {
        KV_LOGE("%s: parameters path null\n", "KvPwrReadInt");
        return 2;
    }
    if (value == nullptr) {
        KV_LOGE("%s: parameters out null\n", "KvPwrReadInt");
        return 2;
    }
    int fd = KvOpenNode(path, O_RDONLY);
    if (fd < 0) {
        KV_LOGE("%s open: %s err\n", "KvPwrReadInt", path);
        return 1;
    }
    char text[KV_NODE_RECORD_SIZE] = {};
    ssize_t n = read(fd, text, KV_NODE_RECORD_SIZE - 1);
    close(fd);
    if (n < 0) return 2;
    text[n] = '\0';
    *value = KvParseLeadingInt(text);
    return 0;
}

int KvPwrWrite(const char *path, int32_t value) {
    if (path == nullptr) {
        KV_LOGE("%s: parameters null\n", "KvPwrWrite");
        return 2;
    }
    int fd = OpenForWrite(path, KV_NODE_READ_WRITE);
    if (fd < 0) {
        KV_LOGE("%s open: %s err; %x\n", "KvPwrWrite", path, KV_NODE_READ_WRITE);
        return 1;
    }
    char text[KV_NODE_RECORD_SIZE] = {};
    int len = snprintf_s(text, sizeof(text), sizeof(text) - 1, "%d", value);
    if (len < 0) {
        // An int always fits; never write a record the formatter refused.
        KV_LOGE("%s snprintf error\n", "KvPwrWrite");
        close(fd);
        return 3;
    }
    ssize_t n = write(fd, text, static_cast<size_t>(len));
    close(fd);
    if (n < 0) {
        KV_LOGE("%s write: %s err; %x\n", "KvPwrWrite", path, KV_NODE_READ_WRITE);
        return 3;
    }
    return 0;
}

int KvPwrWriteStr(const char *path, const char *data, int mode) {
    if (path == nullptr) {
        KV_LOGE("%s: parameters path null\n", "KvPwrWriteStr");
        return 2;
    }
    if (data == nullptr) {
        KV_LOGE("%s: parameters data null\n", "KvPwrWriteStr");
        return 2;
    }
    int fd = OpenForWrite(path, mode);
    if (fd < 0) {
        KV_LOGE("%s open: %s err; %x\n", "KvPwrWriteStr", path, static_cast<unsigned>(mode));
        return 1;
    }
    ssize_t n = write(fd, data, strlen(data));
    close(fd);
    if (n < 0) {
        KV_LOGE("%s write: %s err; %x\n", "KvPwrWriteStr", path, static_cast<unsigned>(mode));
        return 3;
    }
    return 0;
}

int KvPwrWriteBuffer(const char *path, const char *first, const char *second, int32_t number,
                     int mode) {
    if (path == nullptr || first == nullptr || second == nullptr) {
        KV_LOGE("%s: parameters null\n", "KvPwrWriteBuffer");
        return 2;
    }
    char record[KV_NODE_RECORD_SIZE] = {};
    int len =
        snprintf_s(record, sizeof(record), sizeof(record) - 1, "%s %s %d", first, second, number);
    if (len < 0) {
        KV_LOGE("%s snprintf error\n", "KvPwrWriteBuffer");
        return 3;
    }
    int fd = OpenForWrite(path, mode);
    if (fd < 0) {
        KV_LOGE("%s open %s error\n", "KvPwrWriteBuffer", path);
        return 1;
    }
    ssize_t n = write(fd, record, static_cast<size_t>(len));
    close(fd);
    if (n < 0) {
        KV_LOGE("%s write %s error\n", "KvPwrWriteBuffer", path);
        return 3;
    }
    return 0;
}

int32_t KvConverseStringToInt(const char *text, int *isNumber) {
    if (isNumber != nullptr) *isNumber = 0;
    if (text != nullptr && text[0] == '\0') return 0;
    int32_t value = 0;
    if (!KvParseDigits(text, &value)) {
        KV_LOGE("%s: string error\n", "KvConverseStringToInt");
        return 3;
    }
    if (isNumber != nullptr) *isNumber = 1;
    return value;
}

}  // extern "C"
