// Host stand-in for liblog. As on the platform, a line's loggability is
// decided first, from ANDROID_LOG_TAGS; only a loggable line is formatted and
// handed to the current logger. The default logger writes logcat-style lines
// to stderr.
#include <android/log.h>

#include <errno.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The platform formats every line into a buffer of this size.
constexpr size_t kLogBufSize = 1024;

std::atomic<__android_logger_function> gLogger{nullptr};

char PriorityLetter(int prio) {
    static constexpr char kLetters[] = "??VDIWEFS";
    return (prio >= 0 && prio <= ANDROID_LOG_SILENT) ? kLetters[prio] : '?';
}

// Maps a filter letter of ANDROID_LOG_TAGS to the lowest priority shown.
int FilterLevel(char c) {
    switch (c) {
        case 'v':
        case 'V':
            return ANDROID_LOG_VERBOSE;
        case 'd':
        case 'D':
            return ANDROID_LOG_DEBUG;
        case 'i':
        case 'I':
            return ANDROID_LOG_INFO;
        case 'w':
        case 'W':
            return ANDROID_LOG_WARN;
        case 'e':
        case 'E':
            return ANDROID_LOG_ERROR;
        case 'f':
        case 'F':
            return ANDROID_LOG_FATAL;
        case 's':
        case 'S':
            return ANDROID_LOG_SILENT + 1;
        default:
            return -1;
    }
}

// A line without a tag goes under the program's name, as on the platform.
const char *TagOf(const char *tag) { return tag != nullptr ? tag : program_invocation_short_name; }

// ANDROID_LOG_TAGS holds blank-separated "tag:letter" entries; "*" is every
// tag. An entry for the line's own tag wins over "*", and "*" over the
// caller's default. Read at every line.
bool Loggable(int prio, const char *tag, size_t tagLen, int defaultPrio) {
    const char *tags = getenv("ANDROID_LOG_TAGS");
    if (tags == nullptr) return prio >= defaultPrio;
    int wildcard = defaultPrio;
    int own = -1;
    const char *p = tags;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t') ++p;
        const char *start = p;
        while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
        const char *colon = static_cast<const char *>(memchr(start, ':', p - start));
        if (colon == nullptr || colon + 2 != p) continue;
        int level = FilterLevel(colon[1]);
        if (level < 0) continue;
        size_t nameLen = colon - start;
        if (nameLen == 1 && start[0] == '*') {
            wildcard = level;
        } else if (nameLen == tagLen && memcmp(start, tag, nameLen) == 0) {
            own = level;
        }
    }
    return prio >= (own >= 0 ? own : wildcard);
}

// The platform's default when the caller names none: every priority.
bool Loggable(int prio, const char *tag) {
    const char *t = TagOf(tag);
    return Loggable(prio, t, strlen(t), ANDROID_LOG_VERBOSE);
}

}  // namespace

extern "C" void __android_log_write_log_message(struct __android_log_message *m);

namespace {

// Hands a line already found loggable to the logger.
int WriteLine(int prio, const char *tag, const char *text) {
    __android_log_message m{sizeof(m), LOG_ID_MAIN, prio, tag, nullptr, 0, text ? text : ""};
    __android_log_write_log_message(&m);
    return 1;
}

}  // namespace

extern "C" int __android_log_is_loggable_len(int prio, const char *tag, size_t len,
                                             int default_prio) {
    if (tag == nullptr) {
        tag = TagOf(nullptr);
        len = strlen(tag);
    }
    return Loggable(prio, tag, len, default_prio) ? 1 : 0;
}

extern "C" int __android_log_is_loggable(int prio, const char *tag, int default_prio) {
    const char *t = TagOf(tag);
    return Loggable(prio, t, strlen(t), default_prio) ? 1 : 0;
}

extern "C" void __android_log_stderr_logger(const struct __android_log_message *m) {
    if (m == nullptr) return;
    const char *tag = TagOf(m->tag);
    const char *text = m->message ? m->message : "";
    size_t len = strlen(text);
    if (len > 0 && text[len - 1] == '\n') --len;
    fprintf(stderr, "%c/%s: %.*s\n", PriorityLetter(m->priority), tag, static_cast<int>(len), text);
}

extern "C" void __android_log_logd_logger(const struct __android_log_message *m) {
    __android_log_stderr_logger(m);
}

extern "C" void __android_log_set_logger(__android_logger_function logger) {
    gLogger.store(logger, std::memory_order_release);
}

extern "C" void __android_log_write_log_message(struct __android_log_message *m) {
    if (m == nullptr) return;
    __android_logger_function logger = gLogger.load(std::memory_order_acquire);
    (logger ? logger : __android_log_stderr_logger)(m);
}

// A line that is not loggable returns at once: nothing is formatted, copied
// or handed to the logger.
extern "C" int __android_log_write(int prio, const char *tag, const char *text) {
    if (!Loggable(prio, tag)) return 0;
    return WriteLine(prio, tag, text);
}

extern "C" int __android_log_vprint(int prio, const char *tag, const char *fmt, va_list ap) {
    if (!Loggable(prio, tag)) return 0;
    char buf[kLogBufSize];  // vsnprintf terminates what it writes
    buf[0] = '\0';
    if (fmt != nullptr && vsnprintf(buf, sizeof(buf), fmt, ap) < 0) buf[0] = '\0';
    return WriteLine(prio, tag, buf);
}

extern "C" int __android_log_print(int prio, const char *tag, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int rc = __android_log_vprint(prio, tag, fmt, ap);
    va_end(ap);
    return rc;
}
