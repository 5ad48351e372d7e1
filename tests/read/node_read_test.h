// What the read-family tests share: the lines a read logged as comparable
// text ("E message" or "I message" for the untagged error and info lines of
// the power-state code; anything else spelt out with its priority and tag so
// that a stray tag shows in a diff), node states given per case, and a
// fixture that reads one scene into a zero-filled buffer.
#pragma once

#include <android/log.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "charger_interface.h"
#include "core/scene_table.h"
#include "read/kv_read.h"
#include "support/device_root_fixture.h"
#include "support/log_capture.h"

namespace read_test {

using Lines = std::vector<std::string>;

inline std::string E(const std::string &message) { return "E " + message; }
inline std::string I(const std::string &message) { return "I " + message; }

inline Lines Logged(const charger_test::LogCapture &logs) {
    Lines out;
    for (const charger_test::LogLine &l : logs.Lines()) {
        if (!l.tag && l.priority == ANDROID_LOG_ERROR) {
            out.push_back(E(l.message));
        } else if (!l.tag && l.priority == ANDROID_LOG_INFO) {
            out.push_back(I(l.message));
        } else {
            out.push_back(std::to_string(l.priority) + "/" + l.tag.value_or("(null)") + " " +
                          l.message);
        }
    }
    return out;
}

// A node's state for one case: its content, or one of the two failure marks.
inline constexpr char kUnreadable[] = "<unreadable>";
struct Node {
    const char *path;
    const char *content;  // nullptr: missing; kUnreadable: opens, read fails
};

inline std::string OpenErr(const char *reader, const char *path) {
    return E(std::string(reader) + " open: " + path + " err\n");
}
inline std::string OpenErr(const char *path) { return OpenErr("KvPwrRead", path); }
inline std::string ReadErr(const char *path) {
    return E(std::string("KvPwrRead read: ") + path + " err\n");
}

class NodeReadTest : public charger_test::DeviceRootTest {
  protected:
    // Only the given nodes exist below /sys, in the given states.
    void Given(const std::vector<Node> &nodes) {
        MakeMissing("/sys");
        for (const Node &n : nodes) {
            if (n.content == kUnreadable) {
                MakeUnreadable(n.path);
            } else if (n.content != nullptr) {
                WriteNode(n.path, n.content);
            }
        }
    }

    // Reads the scene into a zero-filled buffer; Logs() then holds only this read's lines.
    int Read(KvSceneId id) {
        memset(buf_, 0, sizeof(buf_));
        Logs().Clear();
        return KvGetPwrState(static_cast<uint32_t>(KvIdNumber(id)), buf_);
    }
    std::string Text() const { return std::string(buf_, strnlen(buf_, CHARGER_RESULT_SIZE)); }

    char buf_[CHARGER_RESULT_BUFFER_SIZE] = {};
};

}  // namespace read_test
