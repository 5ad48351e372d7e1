#include "node_policy.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <set>

#include "capture.h"
#include "catalog/scenes.h"
#include "catalog/sources.h"
#include "json_reader.h"

namespace chargerctl {
namespace {

// The kernel's limit on links followed in one lookup.
constexpr int kMaxLinks = 40;
// The most of a manifest that is read.
constexpr size_t kMaxManifestSize = 4 * 1024 * 1024;

std::vector<std::string> Components(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string Joined(const std::vector<std::string> &parts) {
    std::string path;
    for (const std::string &part : parts) path += "/" + part;
    return path.empty() ? "/" : path;
}

// ------------------------------------------------------------ the manifest

// The resolved path of each node the manifest names with one.
std::optional<std::string> ManifestPaths(const std::string &file,
                                         std::map<std::string, std::string> &paths) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return file + ": cannot be read: " + std::strerror(errno);
    std::string text(kMaxManifestSize + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxManifestSize) return file + ": larger than a capture's manifest";
    JsonValue doc;
    std::string error;
    if (!ParseJson(text, doc, error)) return file + ": not a capture manifest: " + error;
    const JsonValue &items = doc["items"];
    if (!items.IsArray()) return file + ": not a capture manifest (no \"items\" array)";
    for (const JsonValue &item : items.Items()) {
        const JsonValue &path = item["path"];
        const JsonValue &resolved = item["resolved_path"];
        if (item["kind"].String() != "node" || !path.IsString() || !resolved.IsString() ||
            resolved.String().empty() || resolved.String()[0] != '/') {
            continue;
        }
        paths[path.String()] = resolved.String();
    }
    return std::nullopt;
}

std::string FolderOf(const std::string &path) { return path.substr(0, path.rfind('/')); }
std::string NameOf(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// A missing node's real path from a resolved sibling's: its folder's real
// folder, when a node of the same folder and name resolved to a path ending
// in that name (its folder was a link, not the file).
std::optional<std::string> FromFolder(const std::string &named,
                                      const std::map<std::string, std::string> &folders) {
    for (std::string folder = FolderOf(named); !folder.empty(); folder = FolderOf(folder)) {
        auto found = folders.find(folder);
        if (found != folders.end()) return found->second + named.substr(folder.size());
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- labels

enum Access : unsigned { kReads = 1, kWrites = 2, kCreates = 4 };

unsigned AccessOf(KvNodeDirection direction) {
    switch (direction) {
        case KvNodeDirection::kRead:
            return kReads;
        case KvNodeDirection::kWrite:
            return kWrites;
        case KvNodeDirection::kBoth:
            return kReads | kWrites;
        case KvNodeDirection::kCreate:
            return kReads | kWrites | kCreates;  // opened O_RDWR | O_CREAT
    }
    return 0;
}

enum class Filesystem { kSysfs, kProc, kFile };

Filesystem FilesystemOf(std::string_view path) {
    if (path.rfind("/sys/", 0) == 0) return Filesystem::kSysfs;
    if (path.rfind("/proc/", 0) == 0) return Filesystem::kProc;
    return Filesystem::kFile;
}

// One real path with everything the library does with it, and the nodes there.
struct Label {
    std::string path;
    unsigned access = 0;
    std::vector<const PlacedNode *> nodes;
};

std::vector<Label> Labels(std::span<const PlacedNode> nodes) {
    std::vector<Label> labels;
    for (const PlacedNode &node : nodes) {
        auto same = std::find_if(labels.begin(), labels.end(),
                                 [&](const Label &l) { return l.path == node.path; });
        if (same == labels.end()) {
            labels.push_back({node.path, 0, {}});
            same = labels.end() - 1;
        }
        same->access |= AccessOf(node.row->direction);
        same->nodes.push_back(&node);
    }
    return labels;
}

// The type of a kernel attribute file by what the library does with it.
std::string KernelType(Filesystem fs, unsigned access) {
    const std::string base = fs == Filesystem::kSysfs ? "sysfs_charger_" : "proc_charger_";
    if ((access & (kReads | kWrites)) == (kReads | kWrites)) return base + "rw";
    return base + ((access & kWrites) != 0 ? "write" : "read");
}

std::string Perms(unsigned access) {
    std::set<std::string> perms = {"getattr", "open"};
    if (access & kReads) perms.insert("read");
    if (access & kWrites) perms.insert("write");
    if (access & kCreates) perms.insert("create");
    std::string text = "{";
    for (const std::string &p : perms) text += " " + p;
    return text + " }";
}

std::string Context(const std::string &type) { return "u:object_r:" + type + ":s0"; }

// A path as a file_contexts regular expression matches it exactly.
std::string RegexOf(std::string_view path) {
    std::string out;
    for (char c : path) {
        if (std::strchr(".^$*+?()[]{}|\\", c) != nullptr) out += '\\';
        out += c;
    }
    return out;
}

// The type of a file outside the kernel's attribute folders: /dev/NAME is
// charger_NAME_device, a created file's folder charger_FOLDER_file.
std::string OtherType(const Label &label) {
    std::string name =
        (label.access & kCreates) ? NameOf(FolderOf(label.path)) : NameOf(label.path);
    for (char &c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            c = '_';
        }
    }
    if (label.path.rfind("/dev/", 0) == 0) return "charger_" + name + "_device";
    return "charger_" + name + "_file";
}

std::string SourceNote(const PlacedNode &node) {
    switch (node.source) {
        case PathSource::kResolved:
        case PathSource::kManifest:
            return "";
        case PathSource::kFolder:
            return " (not found: placed in its folder's real folder)";
        case PathSource::kAsNamed:
            return " (no real path known: labelled as the node list names it)";
    }
    return "";
}

std::string SceneList(const kv::NodeRow &row) {
    std::string text;
    for (size_t i = 0; i < row.sceneCount; ++i) {
        const kv::Scene *scene = kv::SceneOf(row.scenes[i]);
        text +=
            (i > 0 ? " " : "") + std::string(scene->name, strnlen(scene->name, KV_SCENE_NAME_SIZE));
    }
    return text;
}

}  // namespace

std::string ResolveBelowRoot(const std::string &root, std::string_view devicePath, bool *complete) {
    if (complete != nullptr) *complete = false;
    if (devicePath.empty() || devicePath[0] != '/') return "";
    const std::string base = root == "/" ? "" : root;
    std::deque<std::string> todo;
    for (std::string &part : Components(devicePath)) todo.push_back(std::move(part));
    std::vector<std::string> done;
    int links = 0;
    while (!todo.empty()) {
        std::string part = std::move(todo.front());
        todo.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            if (!done.empty()) done.pop_back();
            continue;
        }
        std::string onDisk = base;
        for (const std::string &d : done) onDisk += "/" + d;
        onDisk += "/" + part;
        struct stat st {};
        if (lstat(onDisk.c_str(), &st) != 0) {
            // Missing (or out of reach): the rest as given.
            done.push_back(std::move(part));
            for (std::string &rest : todo) {
                if (rest == "..") {
                    if (!done.empty()) done.pop_back();
                } else if (rest != ".") {
                    done.push_back(std::move(rest));
                }
            }
            return Joined(done);
        }
        if (!S_ISLNK(st.st_mode)) {
            done.push_back(std::move(part));
            continue;
        }
        if (++links > kMaxLinks) return "";
        char target[PATH_MAX];
        const ssize_t n = readlink(onDisk.c_str(), target, sizeof(target) - 1);
        if (n < 0) return "";
        const std::string_view to(target, static_cast<size_t>(n));
        if (!to.empty() && to[0] == '/') done.clear();
        std::vector<std::string> parts = Components(to);
        todo.insert(todo.begin(), parts.begin(), parts.end());
    }
    if (complete != nullptr) *complete = true;
    return Joined(done);
}

std::optional<std::string> PlaceNodes(const std::optional<std::string> &root,
                                      std::vector<PlacedNode> &nodes, std::string &origin) {
    nodes.clear();
    const std::string base = root ? *root : "/";
    if (root) {
        struct stat st {};
        if (stat(root->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return "device root '" + *root + "' is not a directory";
        }
    }
    std::map<std::string, std::string> manifest;
    const std::string manifestFile = base + (base.back() == '/' ? "" : "/") + kCaptureManifest;
    const bool fromCapture = root && access(manifestFile.c_str(), F_OK) == 0;
    if (fromCapture) {
        if (std::optional<std::string> error = ManifestPaths(manifestFile, manifest)) return error;
        origin = "from the capture manifest " + manifestFile;
    } else {
        origin = root ? "resolved below the device root " + *root : "resolved on this device";
    }
    // Folders whose real folder is known: from the manifest, or from nodes
    // resolved whole whose name stayed the same.
    std::map<std::string, std::string> folders;
    std::vector<bool> placed(kv::kNodeCount, false);
    nodes.resize(kv::kNodeCount);
    for (size_t i = 0; i < kv::kNodeCount; ++i) {
        const kv::NodeRow &row = kv::kNodeRows[i];
        nodes[i].row = &row;
        const std::string named = row.path;
        if (auto found = manifest.find(named); found != manifest.end()) {
            nodes[i].path = found->second;
            nodes[i].source = PathSource::kManifest;
            placed[i] = true;
        } else if (!fromCapture) {
            bool complete = false;
            std::string real = ResolveBelowRoot(base, named, &complete);
            if (complete) {
                nodes[i].path = std::move(real);
                nodes[i].source = PathSource::kResolved;
                placed[i] = true;
            }
        }
        if (placed[i] && NameOf(nodes[i].path) == NameOf(named)) {
            folders.emplace(FolderOf(named), FolderOf(nodes[i].path));
        }
    }
    for (size_t i = 0; i < kv::kNodeCount; ++i) {
        if (placed[i]) continue;
        const std::string named = nodes[i].row->path;
        if (fromCapture) {
            // A capture's folders are plain folders: a missing node goes in the
            // real folder of a captured sibling.
            std::optional<std::string> real = FromFolder(named, folders);
            nodes[i].path = real ? *real : named;
            nodes[i].source = real ? PathSource::kFolder : PathSource::kAsNamed;
            continue;
        }
        // Its folders resolved as far as they exist.
        bool folderComplete = false;
        const std::string folder = ResolveBelowRoot(base, FolderOf(named), &folderComplete);
        nodes[i].path = folder.empty() ? named : folder + "/" + NameOf(named);
        nodes[i].source = folderComplete ? PathSource::kFolder : PathSource::kAsNamed;
    }
    return std::nullopt;
}

bool ValidSelinuxName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(name[0])) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

std::string SepolicyText(std::span<const PlacedNode> nodes, std::string_view domainView,
                         std::string_view origin) {
    const std::string domain(domainView);
    const std::vector<Label> labels = Labels(nodes);
    size_t missing = 0;
    for (const PlacedNode &node : nodes) {
        missing += node.source == PathSource::kFolder || node.source == PathSource::kAsNamed;
    }
    std::string heading =
        "# SELinux policy for the callers of lib_charger_interface in domain " + domain +
        ", from the\n# library's node list (chargerctl nodes --sepolicy): " +
        std::to_string(nodes.size()) + " files at " + std::to_string(labels.size()) +
        " real paths,\n# " + std::string(origin) + "; " + std::to_string(missing) +
        " not found there.\n# Each part below goes into the file its banner "
        "names.\n";

    // Types and rules, in the order the types are first needed.
    std::vector<std::string> types;
    std::map<std::string, std::string> typeLines;
    std::vector<std::string> rules;
    std::string genfs, fileContexts;
    auto addType = [&](const std::string &type, const std::string &attributes) {
        if (typeLines.emplace(type, "type " + type + ", " + attributes + ";").second) {
            types.push_back(type);
        }
    };
    auto addRule = [&](const std::string &rule) {
        if (std::find(rules.begin(), rules.end(), rule) == rules.end()) rules.push_back(rule);
    };
    for (const Label &label : labels) {
        std::string notes;
        for (const PlacedNode *node : label.nodes) {
            if (std::string note = SourceNote(*node); !note.empty()) {
                notes += "# " + std::string(node->row->path) + note + "\n";
            }
        }
        const Filesystem fs = FilesystemOf(label.path);
        if (fs != Filesystem::kFile) {
            const std::string type = KernelType(fs, label.access);
            addType(type, fs == Filesystem::kSysfs ? "fs_type, sysfs_type" : "fs_type, proc_type");
            addRule("allow " + domain + " " + type + ":file " + Perms(label.access) + ";");
            const size_t skip = fs == Filesystem::kSysfs ? 4 : 5;  // "/sys", "/proc"
            genfs += notes + "genfscon " + (fs == Filesystem::kSysfs ? "sysfs " : "proc ") +
                     label.path.substr(skip) + " " + Context(type) + "\n";
            continue;
        }
        const std::string type = OtherType(label);
        if (label.path.rfind("/dev/", 0) == 0) {
            addType(type, "dev_type");
            addRule("allow " + domain + " " + type + ":chr_file " + Perms(label.access) + ";");
            fileContexts += notes + RegexOf(label.path) + "    " + Context(type) + "\n";
        } else if (label.access & kCreates) {
            const std::string folder = FolderOf(label.path);
            addType(type, "file_type, data_file_type");
            addRule("allow " + domain + " " + type +
                    ":dir { add_name getattr open read search write };");
            addRule("allow " + domain + " " + type + ":file " + Perms(label.access) + ";");
            fileContexts += notes + RegexOf(folder) + "(/.*)?    " + Context(type) + "\n";
        } else {
            addType(type, "file_type, data_file_type");
            addRule("allow " + domain + " " + type + ":file " + Perms(label.access) + ";");
            fileContexts += notes + RegexOf(label.path) + "    " + Context(type) + "\n";
        }
    }

    std::string te = "# ==== " + domain + ".te ====\n";
    te +=
        "# The library's files, by what it does with them (types of the device's\n"
        "# own policy, where it has some for these files, serve as well).\n";
    for (const std::string &type : types) te += typeLines[type] + "\n";
    for (const std::string &rule : rules) te += rule + "\n";
    te +=
        "# The properties it reads.\n"
        "type vendor_soh_prop, property_type;\n"
        "allow " +
        domain +
        " vendor_soh_prop:file { getattr map open read };\n"
        "# The state-of-health service it finds and calls (a vendor caller finds it\n"
        "# through vndservicemanager: its line goes into vndservice_contexts, with a\n"
        "# type of vndservice_manager_type). The call itself needs\n"
        "# binder_call(" +
        domain +
        ", <the service's domain>), and the OEM records\n"
        "# the access that liboeminfo needs to their partition.\n"
        "type soh_service, service_manager_type;\n"
        "allow " +
        domain + " soh_service:service_manager find;\n";

    std::string properties = "# ==== property_contexts ====\n";
    for (const char *name : kv::kProperties) {
        properties += std::string(name) + "    " + Context("vendor_soh_prop") + " exact string\n";
    }
    const std::string service = "# ==== service_contexts ====\n" +
                                std::string(kv::kSohServiceName) + "    " + Context("soh_service") +
                                "\n";
    return heading + "\n" + te + "\n# ==== genfs_contexts ====\n" + genfs +
           "\n# ==== file_contexts ====\n" + fileContexts + "\n" + properties + "\n" + service;
}

std::string InitRcText(std::span<const PlacedNode> nodes, std::string_view origin) {
    std::string createFolders, boot;
    std::set<std::string> done;
    for (const Label &label : Labels(nodes)) {
        if ((label.access & kWrites) == 0) continue;
        std::string about;
        for (const PlacedNode *node : label.nodes) {
            about += "    # " + std::string(node->row->path) + ": " + SceneList(*node->row) +
                     SourceNote(*node) + "\n";
        }
        if (label.access & kCreates) {
            const std::string folder = FolderOf(label.path);
            if (done.insert(folder).second) {
                createFolders += about + "    mkdir " + folder + " 0770 system system\n";
            }
            continue;
        }
        const bool reads = (label.access & kReads) != 0;
        boot += about + "    chown system system " + label.path + "\n" + "    chmod " +
                (reads ? "0660 " : "0220 ") + label.path + "\n";
    }
    return "# init lines for the files lib_charger_interface writes (chargerctl nodes --init-rc),\n"
           "# " +
           std::string(origin) +
           ".\n# Each goes to user and group system, read-write (0660) where the library also\n"
           "# reads it, write-only (0220) otherwise; the folder of a file it creates is made\n"
           "# in post-fs-data.\n"
           "on post-fs-data\n" +
           createFolders + "\non boot\n" + boot;
}

}  // namespace chargerctl
