// A directory tree as data: every entry below a root by its path relative to
// the root ("/sys/class/..."), with its type and a file's bytes or a link's
// target. Two snapshots compare entry by entry, so a test sees every file a
// call created, changed, replaced or removed.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/file_text.h"

namespace charger_test {

struct TreeEntry {
    std::filesystem::file_type type;
    std::string data;  // a file's bytes or a link's target
    bool operator==(const TreeEntry &) const = default;
};

using TreeSnapshot = std::map<std::string, TreeEntry>;

inline TreeSnapshot SnapshotTree(const std::string &root) {
    namespace fs = std::filesystem;
    TreeSnapshot snapshot;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(root)) {
        const fs::file_type type = e.symlink_status().type();
        std::string data;
        if (type == fs::file_type::regular) data = FileText(e.path());
        if (type == fs::file_type::symlink) data = fs::read_symlink(e.path()).string();
        snapshot[e.path().string().substr(root.size())] = {type, data};
    }
    return snapshot;
}

// The regular files of a snapshot with their bytes.
inline std::map<std::string, std::string> FileContents(const TreeSnapshot &snapshot) {
    std::map<std::string, std::string> files;
    for (const auto &[path, entry] : snapshot) {
        if (entry.type == std::filesystem::file_type::regular) files[path] = entry.data;
    }
    return files;
}

// Paths whose entry differs between the two, or is in one only.
inline std::set<std::string> ChangedPaths(const TreeSnapshot &before, const TreeSnapshot &after) {
    std::set<std::string> changed;
    for (const auto &[path, entry] : before) {
        auto it = after.find(path);
        if (it == after.end() || !(it->second == entry)) changed.insert(path);
    }
    for (const auto &[path, entry] : after) {
        if (!before.contains(path)) changed.insert(path);
    }
    return changed;
}

}  // namespace charger_test
