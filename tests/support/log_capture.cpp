#include "support/log_capture.h"

#include <android/log.h>
#include <gtest/gtest.h>

#include <mutex>

#include "support/discard_line.h"

namespace charger_test {

namespace {

std::mutex gLock;
std::vector<LogLine> *gLines = nullptr;

void Record(const __android_log_message *m) {
    std::lock_guard<std::mutex> lock(gLock);
    // A message still on its way when the capture ends finds no list and is dropped.
    if (gLines == nullptr) return;
    LogLine line{m->priority, std::nullopt, m->message ? m->message : ""};
    // A null tag stays nullopt, distinct from an empty one.
    if (m->tag != nullptr) line.tag = m->tag;
    gLines->push_back(std::move(line));
}

// A test program drops the lines that no capture asks for, from its start:
// every line is loggable in a test, and the default logger would print it.
[[maybe_unused]] const bool kQuietByDefault = (__android_log_set_logger(DiscardLine), true);

}  // namespace

std::string ToText(const LogLine &line) {
    return std::to_string(line.priority) + "/" + (line.tag ? *line.tag : "(null)") + ": " +
           line.message;
}

void PrintTo(const LogLine &line, std::ostream *os) { *os << testing::PrintToString(ToText(line)); }

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(gLock);
    gLines = new std::vector<LogLine>();
    __android_log_set_logger(Record);
}

LogCapture::~LogCapture() {
    __android_log_set_logger(DiscardLine);
    std::lock_guard<std::mutex> lock(gLock);
    delete gLines;
    gLines = nullptr;
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard<std::mutex> lock(gLock);
    return gLines ? *gLines : std::vector<LogLine>();
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(gLock);
    if (gLines) gLines->clear();
}

size_t LogCapture::Count(const std::string &message) const {
    size_t n = 0;
    // Lines() takes gLock itself, so the lock must not be held here.
    for (const LogLine &l : Lines()) n += l.message == message;
    return n;
}

bool LogCapture::Has(int priority, const std::optional<std::string> &tag,
                     const std::string &message) const {
    for (const LogLine &l : Lines()) {
        if (l.priority == priority && l.tag == tag && l.message == message) return true;
    }
    return false;
}

std::string LogCapture::Dump() const {
    std::string out;
    for (const LogLine &l : Lines()) {
        out += ToText(l);
        // Adds a newline only where the message lacks one, which avoids blank lines.
        if (out.empty() || out.back() != '\n') out += '\n';
    }
    return out;
}

}  // namespace charger_test
