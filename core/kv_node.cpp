#include "core/kv_node.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "charger_bounded.h"
#include "core/device_root.h"
#include "core/kv_codes.h"
#include "core/kv_log.h"
#include "core/kv_number.h"

namespace {

// One open, one read of up to 1024 bytes, one close; name heads the messages.
int ReadText(const char *name, const char *path, char *out) {
    int fd = KvOpenNode(path, O_RDONLY);
    if (fd < 0) {
        KV_LOGE("%s open: %s err\n", name, path);
        return kv::kOpenFailed;
    }
    ssize_t n = read(fd, out, KV_NODE_TEXT_SIZE);
    KvCloseNode(fd, 0);
    if (n < 0) {
        KV_LOGE("%s read: %s err\n", name, path);
        return kv::kReadFailed;
    }
    return kv::kOk;
}

// The two message forms of the write primitives: name, path and, in the
// first form, the open mode (a form that prints fewer ignores the rest).
struct WriteMessages {
    const char *open;
    const char *write;
};
constexpr WriteMessages kWithMode = {"%s open: %s err; %x\n", "%s write: %s err; %x\n"};
constexpr WriteMessages kPlain = {"%s open %s error\n", "%s write %s error\n"};

// One open for writing, one write call, one close; name heads the messages.
// Only the access mode of mode is used: nodes are never created here.
int WriteBytes(const char *name, const char *path, int mode, const char *data, size_t length,
               const WriteMessages &messages) {
    const unsigned shownMode = static_cast<unsigned>(mode);
    int fd = KvOpenNode(path, mode & O_ACCMODE);
    if (fd < 0) {
        // Callers tell a missing node from a refused open by errno.
        const int openError = errno;
        KV_LOGE(messages.open, name, path, shownMode);
        errno = openError;
        return kv::kOpenFailed;
    }
    ssize_t n = write(fd, data, length);
    if (KvCloseNode(fd, n >= 0) != 0) n = -1;  // the value never took the node's place
    if (n < 0) {
        KV_LOGE(messages.write, name, path, shownMode);
        return kv::kWriteFailed;
    }
    return kv::kOk;
}

}  // namespace

extern "C" {

int KvPwrRead(const char *path, char *out) {
    if (path == nullptr) {
        KV_LOGE("%s: parameters path null\n", "KvPwrRead");
        return kv::kNoArgument;
    }
    if (out == nullptr) {
        KV_LOGE("%s: parameters out null\n", "KvPwrRead");
        return kv::kNoArgument;
    }
    return ReadText("KvPwrRead", path, out);
}

int KvPwrReadLongStr(const char *path, char *out) {
    if (path == nullptr) {
        KV_LOGE("%s: parameters path null\n", "KvPwrReadLongStr");
        return kv::kNoArgument;
    }
    return ReadText("KvPwrReadLongStr", path, out);
}

int KvPwrReadInt(const char *path, int32_t *value) {
    if (path == nullptr) {
        KV_LOGE("%s: parameters path null\n", "KvPwrReadInt");
        return kv::kNoArgument;
    }
    if (value == nullptr) {
        KV_LOGE("%s: parameters out null\n", "KvPwrReadInt");
        return kv::kNoArgument;
    }
    int fd = KvOpenNode(path, O_RDONLY);
    if (fd < 0) {
        KV_LOGE("%s open: %s err\n", "KvPwrReadInt", path);
        return kv::kOpenFailed;
    }
    char text[KV_NODE_RECORD_SIZE] = {};
    ssize_t n = read(fd, text, KV_NODE_RECORD_SIZE - 1);
    KvCloseNode(fd, 0);
    if (n < 0) return kv::kReadFailed;
    text[n] = '\0';
    *value = KvParseLeadingInt(text);
    return kv::kOk;
}

int KvPwrWrite(const char *path, int32_t value) {
    if (path == nullptr) {
        KV_LOGE("%s: parameters null\n", "KvPwrWrite");
        return kv::kNoArgument;
    }
    char text[KV_NODE_RECORD_SIZE] = {};
    int len = snprintf_s(text, sizeof(text), sizeof(text) - 1, "%d", value);
    if (len < 0) {
        // An int always fits; never write a record the formatter refused.
        KV_LOGE("%s snprintf error\n", "KvPwrWrite");
        return kv::kWriteFailed;
    }
    return WriteBytes("KvPwrWrite", path, KV_NODE_READ_WRITE, text, static_cast<size_t>(len),
                      kWithMode);
}

int KvPwrWriteStr(const char *path, const char *data, int mode) {
    if (path == nullptr) {
        KV_LOGE("%s: parameters path null\n", "KvPwrWriteStr");
        return kv::kNoArgument;
    }
    if (data == nullptr) {
        KV_LOGE("%s: parameters data null\n", "KvPwrWriteStr");
        return kv::kNoArgument;
    }
    return WriteBytes("KvPwrWriteStr", path, mode, data, strlen(data), kWithMode);
}

int KvPwrWriteBuffer(const char *path, const char *first, const char *second, int32_t number,
                     int mode) {
    if (path == nullptr || first == nullptr || second == nullptr) {
        KV_LOGE("%s: parameters null\n", "KvPwrWriteBuffer");
        return kv::kNoArgument;
    }
    char record[KV_NODE_RECORD_SIZE] = {};
    int len =
        snprintf_s(record, sizeof(record), sizeof(record) - 1, "%s %s %d", first, second, number);
    if (len < 0) {
        KV_LOGE("%s snprintf error\n", "KvPwrWriteBuffer");
        return kv::kWriteFailed;
    }
    return WriteBytes("KvPwrWriteBuffer", path, mode, record, static_cast<size_t>(len), kPlain);
}

int KvReadLocal(const char *path, KvLocalText *local) {
    if (local == nullptr) {
        KV_LOGE("%s: parameters out null\n", "KvPwrRead");
        return kv::kNoArgument;
    }
    memset(local->text, 0, sizeof(local->text));
    return KvPwrRead(path, local->text);
}

int32_t KvConverseStringToInt(const char *text, int *isNumber) {
    if (isNumber != nullptr) *isNumber = 0;
    if (text != nullptr && text[0] == '\0') return 0;
    int32_t value = 0;
    if (!KvParseDigits(text, &value)) {
        KV_LOGE("%s: string error\n", "KvConverseStringToInt");
        return kv::kBadValue;
    }
    if (isNumber != nullptr) *isNumber = 1;
    return value;
}

}  // extern "C"
