#include "capture.h"

#include <cutils/properties.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <oeminfo.h>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "catalog/nodes.h"
#include "catalog/records.h"
#include "catalog/scenes.h"
#include "catalog/soh_protocol.h"
#include "catalog/sources.h"
#include "charger_bounded.h"
#include "charger_interface.h"
#include "charger_version.h"
#include "json_value.h"
#include "node_policy.h"
#include "node_probe.h"
#include "sample_pacer.h"
#include "session_folder.h"
#include "soh_service.h"
#include "text_forms.h"

namespace chargerctl {
namespace {

namespace fs = std::filesystem;

// Why an item was not captured, and the words the manifest gives it.
// clang-format off
#define CAPTURE_REASONS(X) \
    X(kNone,              "")                    \
    X(kMissing,           "missing")             \
    X(kPermission,        "permission")          \
    X(kNotRegular,        "not a regular file")  \
    X(kTooLarge,          "too large")           \
    X(kReadFailed,        "read failed")         \
    X(kNotStorable,       "not storable")        \
    X(kServiceNotRunning, "service not running")
// clang-format on

#define CAPTURE_VALUE(value, word) value,
enum class Reason { CAPTURE_REASONS(CAPTURE_VALUE) };
#undef CAPTURE_VALUE

constexpr kv::EnumWord<Reason> kReasonWords[] = {
#define CAPTURE_WORD(value, word) {Reason::value, word},
    CAPTURE_REASONS(CAPTURE_WORD)
#undef CAPTURE_WORD
};
static_assert(kv::WordsIndexedByValue(kReasonWords));

const char *ReasonText(Reason reason) { return kv::WordOf(kReasonWords, reason); }

// ENOTDIR counts as missing because a parent in the path is not a folder, so nothing can exist
// below it. An error not listed here becomes kReadFailed, the one reason for which FailedOpen
// keeps the system's message.
Reason FromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return Reason::kMissing;
        case EACCES:
        case EPERM:
            return Reason::kPermission;
        default:
            return Reason::kReadFailed;
    }
}

enum class ItemKind { kNode, kOemInfo, kProperty, kSoh };

// Each kind's word in the manifest, and the key and form of its subject.
struct KindForm {
    ItemKind kind;
    const char *word;
    const char *subjectKey;
    bool numeric;  // the subject is a number (a record id), not a string
};
constexpr KindForm kKindForms[] = {
    {ItemKind::kNode, "node", "path", false},
    {ItemKind::kOemInfo, "oeminfo", "record", true},
    {ItemKind::kProperty, "property", "name", false},
    {ItemKind::kSoh, "soh", "scene", false},
};

constexpr bool KindFormsIndexedByKind() {
    for (size_t i = 0; i < std::size(kKindForms); ++i) {
        if (static_cast<size_t>(kKindForms[i].kind) != i) return false;
    }
    return std::size(kKindForms) == static_cast<size_t>(ItemKind::kSoh) + 1;
}
static_assert(KindFormsIndexedByKind());

// One thing the library reads, and what became of it.
struct Item {
    Item(ItemKind k, std::string s) : kind(k), subject(std::move(s)) {}

    ItemKind kind;
    std::string subject;  // the device path, record id, property name or scene name
    Reason reason = Reason::kNone;
    std::string error;  // the system's message for a failed read, if any
    std::string file;   // below DIR: what holds the item, or its stand-in
    size_t size = 0;
    bool standIn = false;
    // A node's real path on the device (every link followed), where it exists.
    std::string resolvedPath;
};

// The records the library reads, with their sizes.
struct RecordRow {
    int id;
    uint32_t size;
};
constexpr RecordRow kRecords[] = {
    {kv::kBatteryRecordId, kv::kBatteryRecordSize},
    {kv::kBoardRuntimeRecordId, kv::kBoardRuntimeRecordSize},
};
// Sizes the one buffer that CaptureRecords uses for each record. The assertion below stops the
// build if the other record outgrows it; a row added to kRecords needs the same check.
constexpr uint32_t kLargestRecord = kv::kBatteryRecordSize;
static_assert(kv::kBoardRuntimeRecordSize <= kLargestRecord);

// The properties the library reads.

constexpr char kPropertiesFile[] = "properties";
constexpr char kOemInfoFolder[] = "oeminfo";

// What the root's line files (properties, soh/values) cannot hold in a value.
bool Storable(std::string_view value) {
    // The length 2 is needed because the set contains a zero byte: without it the view would end
    // after the newline and values with a zero byte would pass. A newline in a value would start a
    // new line in the file and be taken for another entry.
    return value.find_first_of(std::string_view("\n\0", 2)) == std::string_view::npos;
}

// The outcome of one node. The bytes count only when the reason is kNone, since each failure
// replaces the whole object and drops what was read before it.
struct NodeRead {
    Reason reason = Reason::kNone;
    std::string error;
    bool standIn = false;  // the library's open succeeds but its read fails
    std::string bytes;
};

// An error of 0 means there is no system message to keep, as when the node's type or size rules it
// out; the manifest then leaves the "error" key out.
NodeRead Failed(Reason reason, int error, bool standIn) {
    NodeRead read;
    read.reason = reason;
    if (error != 0) read.error = std::strerror(error);
    read.standIn = standIn;
    return read;
}

// A failed look at or open of a node: the library's open fails as well.
NodeRead FailedOpen(int error) {
    const Reason reason = FromErrno(error);
    return Failed(reason, reason == Reason::kReadFailed ? error : 0, false);
}

// A node looked at first and opened only when it is a regular file, without
// blocking (a FIFO or a device is never opened), then read whole.
NodeRead ReadNode(const char *devicePath) {
    char path[PATH_MAX];
    if (!ResolveDevicePath(devicePath, path, sizeof(path)))
        return Failed(Reason::kReadFailed, errno, false);
    struct stat st {};
    if (stat(path, &st) != 0) return FailedOpen(errno);
    if (!S_ISREG(st.st_mode)) return Failed(Reason::kNotRegular, 0, S_ISDIR(st.st_mode));
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return FailedOpen(errno);
    NodeRead read;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // replaced since it was looked at
        read = Failed(Reason::kNotRegular, 0, S_ISDIR(st.st_mode));
    } else {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof(buf));
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                read = Failed(Reason::kReadFailed, errno, true);
                break;
            }
            if (read.bytes.size() + static_cast<size_t>(n) > kMaxCaptureFileSize) {
                read = Failed(Reason::kTooLarge, 0, false);
                break;
            }
            read.bytes.append(buf, static_cast<size_t>(n));
        }
    }
    close(fd);
    return read;
}

// ---------------------------------------------------------------- DIR

// Opens the entry name of the folder at, which must be one component, with
// flags, never through a link: with openat2 and RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS where the kernel has it, else with O_NOFOLLOW, which
// for one component refuses the same links. -1 with errno set.
int OpenBeneath(int at, const char *name, int flags, mode_t mode = 0) {
#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
    static std::atomic<bool> noOpenat2{false};
    if (!noOpenat2.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
        how.mode = (flags & O_CREAT) != 0 ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = syscall(SYS_openat2, at, name, &how, sizeof(how));
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
        // An older kernel, or a system call filter that refuses it.
        noOpenat2.store(true, std::memory_order_relaxed);
    }
#endif
    return openat(at, name, flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

// The one component name may be: not empty, no '/', not "." or "..".
bool IsComponent(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The manifest under way: its temporary file in DIR, from its creation to its
// rename or removal. A stop signal's thread removes it (AbandonCapture) and
// keeps the lock, so no manifest is put in place after the signal.
std::mutex gManifestMutex;
int gManifestFolder = -1;
char gManifestTemporary[64] = {};  // empty: none under way

// The files of DIR, each created new, every folder and file relative to the
// open descriptor of DIR, no link followed on any component: a link planted
// in DIR while the capture runs is an error, never a way out of DIR.
class CaptureFolder {
  public:
    CaptureFolder(std::string dir, int fd) : dir_(std::move(dir)), fd_(fd) {}
    ~CaptureFolder() { close(fd_); }
    CaptureFolder(const CaptureFolder &) = delete;
    CaptureFolder &operator=(const CaptureFolder &) = delete;

    bool WriteFile(const std::string &relative, std::string_view bytes) const {
        std::string name;
        const int folder = OpenParent(relative, name);
        if (folder < 0) return false;
        const int fd = OpenBeneath(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return Done(folder, Fail(relative, errno));
        if (!WriteAll(fd, bytes) || close(fd) != 0) {
            const int error = errno;
            unlinkat(folder, name.c_str(), 0);  // no part of a file is left
            return Done(folder, Fail(relative, error));
        }
        return Done(folder, true);
    }

    bool MakeFolder(const std::string &relative) const {
        std::string name;
        const int folder = OpenParent(relative, name);
        if (folder < 0) return false;
        if (mkdirat(folder, name.c_str(), 0755) != 0) return Done(folder, Fail(relative, errno));
        return Done(folder, true);
    }

    // The manifest: written to a new temporary file in DIR, flushed, and
    // renamed to name last, so that name is whole or not there; on any
    // failure, or a stop signal, the temporary file is removed.
    bool WriteManifest(const char *name, std::string_view bytes) const {
        std::unique_lock hold(gManifestMutex);
        char temporary[sizeof(gManifestTemporary)];
        int fd = -1;
        for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
            uint32_t salt = 0;
            if (getrandom(&salt, sizeof(salt), GRND_NONBLOCK) != sizeof(salt)) {
                salt = static_cast<uint32_t>(getpid()) * 2654435761u + attempt;
            }
            std::snprintf(temporary, sizeof(temporary), ".%s.%08x", name, salt);
            fd = OpenBeneath(fd_, temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) return Fail(name, errno);
        gManifestFolder = fd_;
        std::memcpy(gManifestTemporary, temporary, sizeof(temporary));
        hold.unlock();
        bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
        int error = errno;
        if (close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        hold.lock();
        if (ok && renameat(fd_, temporary, fd_, name) != 0) {
            ok = false;
            error = errno;
        }
        if (!ok) unlinkat(fd_, temporary, 0);
        gManifestTemporary[0] = '\0';
        gManifestFolder = -1;
        return ok || Fail(name, error);
    }

  private:
    // The folder of relative's last component, made as needed, component by
    // component; name gets the last component. -1 after a failure.
    int OpenParent(const std::string &relative, std::string &name) const {
        std::string_view rest = relative;
        int folder = fd_;
        for (size_t slash; (slash = rest.find('/')) != std::string_view::npos;) {
            const std::string part(rest.substr(0, slash));
            const std::string done(relative, 0, relative.size() - rest.size() + slash);
            rest.remove_prefix(slash + 1);
            if (!IsComponent(part)) return Release(folder, Fail(done, EINVAL));
            if (mkdirat(folder, part.c_str(), 0755) != 0 && errno != EEXIST) {
                return Release(folder, Fail(done, errno));
            }
            const int next = OpenBeneath(folder, part.c_str(), O_RDONLY | O_DIRECTORY);
            if (next < 0) return Release(folder, Fail(done, errno));
            Release(folder, true);
            folder = next;
        }
        name = rest;
        if (!IsComponent(name)) return Release(folder, Fail(relative, EINVAL));
        return folder;
    }

    // Closes folder unless it is DIR's own descriptor; -1 for a failure.
    int Release(int folder, bool ok) const {
        if (folder != fd_) close(folder);
        return ok ? 0 : -1;
    }
    bool Done(int folder, bool ok) const {
        Release(folder, true);
        return ok;
    }

    bool Fail(const std::string &relative, int error) const {
        std::fprintf(stderr, "chargerctl: cannot write '%s/%s': %s\n", dir_.c_str(),
                     relative.c_str(), std::strerror(error));
        return false;
    }

    std::string dir_;
    int fd_;
};

void RefuseDir(const std::string &dir, std::string_view why) {
    std::fprintf(stderr, "chargerctl: capture directory '%s' %.*s\n", dir.c_str(),
                 static_cast<int>(why.size()), why.data());
}

// The device root that the library reads below, if any.
std::optional<std::string> SourceRoot() {
#if CHARGER_HOST_BUILD
    // Only host builds look at the variable, and an empty value counts as unset. The result also
    // goes into the manifest as "root", null when there is none.
    const char *root = std::getenv("CHARGER_DEVICE_ROOT");
    if (root != nullptr && root[0] != '\0') return std::string(root);
#endif
    return std::nullopt;
}

// DIR, made when it does not exist, opened: it must be an empty folder
// outside the source, no link, owned by the user the capture runs as, and
// not one that other users may write unless it has the sticky bit. The
// descriptor, or -1 after the refusal was printed.
int PrepareDir(const std::string &dir, const std::optional<std::string> &root) {
    if (root && PathWithin(dir, *root)) {
        RefuseDir(dir, "is in the device root that it would capture");
        return -1;
    }
    std::string why;
    const int fd = OpenEmptyFolder(dir, why);
    if (fd < 0) RefuseDir(dir, why);
    return fd;
}

// A counter on stderr that redraws itself: the carriage return puts each step over the last one.
// End moves to a new line only if something was drawn, and further calls print nothing.
class Progress {
  public:
    Progress(bool shown, size_t total) : shown_(shown), total_(total) {}
    void Step() {
        ++done_;
        if (shown_) std::fprintf(stderr, "\rcapture: %zu of %zu items", done_, total_);
    }
    void End() {
        if (shown_ && done_ > 0) std::fputc('\n', stderr);
        shown_ = false;
    }

  private:
    bool shown_;
    size_t total_;
    size_t done_ = 0;
};

// ---------------------------------------------------------------- the items

size_t ReadableNodeCount() {
    // Uses the same filter as CaptureNodes. The two must stay alike, or the progress total no
    // longer matches the steps taken; SohSceneCount and CaptureSohValues are tied in the same way.
    size_t count = 0;
    for (const kv::NodeRow &row : kv::kNodeRows) count += kv::Readable(row.direction) ? 1 : 0;
    return count;
}

size_t SohSceneCount() {
    size_t count = 0;
    for (const kv::Scene &scene : kv::kScenes) {
        count += kv::RouteOf(scene).read == KvReadRoute::kStateOfHealth ? 1 : 0;
    }
    return count;
}

bool CaptureNodes(const CaptureFolder &out, Progress &progress, std::vector<Item> &items) {
    for (const kv::NodeRow &row : kv::kNodeRows) {
        if (!kv::Readable(row.direction)) continue;
        Item item(ItemKind::kNode, row.path);
        bool exists = false;
        std::string real = ResolveBelowRoot(SourceRoot().value_or("/"), row.path, &exists);
        if (exists) item.resolvedPath = std::move(real);
        NodeRead read = ReadNode(row.path);
        const std::string file = std::string(row.path).substr(1);
        if (read.reason == Reason::kNone) {
            if (!out.WriteFile(file, read.bytes)) return false;
            item.file = file;
            item.size = read.bytes.size();
        } else {
            item.reason = read.reason;
            item.error = std::move(read.error);
            if (read.standIn) {
                if (!out.MakeFolder(file)) return false;
                item.file = file;
                item.standIn = true;
            }
        }
        items.push_back(std::move(item));
        progress.Step();
    }
    return true;
}

bool CaptureRecords(const CaptureFolder &out, Progress &progress, std::vector<Item> &items) {
    for (const RecordRow &record : kRecords) {
        Item item(ItemKind::kOemInfo, std::to_string(record.id));
        unsigned char bytes[kLargestRecord] = {};
        if (rmt_oeminfo_read(record.id, static_cast<int>(record.size), bytes) == 0) {
            item.file = std::string(kOemInfoFolder) + "/" + item.subject;
            item.size = record.size;
            // The buffer has room for the largest record, so the view is cut to this record's
            // size; otherwise a smaller one would be stored with zero bytes after its end.
            if (!out.WriteFile(item.file, {reinterpret_cast<const char *>(bytes), record.size})) {
                return false;
            }
        } else {
            item.reason = Reason::kReadFailed;
        }
        items.push_back(std::move(item));
        progress.Step();
    }
    return true;
}

bool CaptureProperties(const CaptureFolder &out, Progress &progress, std::vector<Item> &items) {
    std::string lines;
    for (const char *name : kv::kProperties) {
        Item item(ItemKind::kProperty, name);
        char value[PROPERTY_VALUE_MAX] = {};
        const int length = property_get(name, value, nullptr);
        const std::string_view text(value, length > 0 ? static_cast<size_t>(length) : 0);
        if (length < 0) {
            item.reason = Reason::kReadFailed;
        } else if (length == 0) {
            item.reason = Reason::kMissing;  // the platform has no empty property
        } else if (!Storable(text)) {
            item.reason = Reason::kNotStorable;
        } else {
            lines.append(name).append("=").append(text).append("\n");
            item.file = kPropertiesFile;
            item.size = text.size();
        }
        items.push_back(std::move(item));
        progress.Step();
    }
    return lines.empty() || out.WriteFile(kPropertiesFile, lines);
}

// The answers of the running service, asked as the library asks it.
bool CaptureSohValues(const CaptureFolder &out, Progress &progress, std::vector<Item> &items) {
    android::sp<android::IBinder> service;
    if (IsSohServiceStart() == 1) service = kv::FindSohService();
    std::string lines;
    for (const kv::Scene &scene : kv::kScenes) {
        if (kv::RouteOf(scene).read != KvReadRoute::kStateOfHealth) continue;
        const std::string name(scene.name, strnlen(scene.name, KV_SCENE_NAME_SIZE));
        Item item(ItemKind::kSoh, name);
        if (service == nullptr) {
            item.reason = Reason::kServiceNotRunning;
        } else {
            android::String8 answer;
            const android::status_t status = kv::SohAsk(service, name.c_str(), &answer);
            const std::string_view text(answer.c_str(), answer.size());
            if (status != android::OK) {
                item.reason = Reason::kReadFailed;
                item.error = "transaction status " + std::to_string(status);
            } else if (text.size() > kMaxCaptureAnswerSize) {
                item.reason = Reason::kTooLarge;
            } else if (!Storable(text)) {
                item.reason = Reason::kNotStorable;
            } else {
                lines.append(name).append("=").append(text).append("\n");
                item.file = kSohValuesFile;
                item.size = text.size();
            }
        }
        items.push_back(std::move(item));
        progress.Step();
    }
    return lines.empty() || out.WriteFile(kSohValuesFile, lines);
}

// ---------------------------------------------------------------- the manifest

std::string ItemJson(const Item &item) {
    const KindForm &form = kKindForms[static_cast<size_t>(item.kind)];
    std::string json = "{\"kind\": " + JsonString(form.word) + ", \"" + form.subjectKey +
                       "\": " + (form.numeric ? item.subject : JsonString(item.subject));
    if (!item.resolvedPath.empty()) {
        json += ", \"resolved_path\": " + JsonString(item.resolvedPath);
    }
    if (item.reason == Reason::kNone) {
        json += ", \"captured\": true, \"file\": " + JsonString(item.file) +
                ", \"size\": " + std::to_string(item.size);
    } else {
        json += ", \"captured\": false, \"reason\": " + JsonString(ReasonText(item.reason));
        if (!item.error.empty()) json += ", \"error\": " + JsonString(item.error);
        if (item.standIn) {
            json += ", \"file\": " + JsonString(item.file) + ", \"stand_in\": \"directory\"";
        }
    }
    return json + "}";
}

std::string BoundedVersion() {
    unsigned short number = 0;
    const char *name = GetKvSecureCVersion(&number);
    // Holds "0x", four digits and the final zero, 7 bytes in all, for a 16-bit number: 5 gives
    // "0x0005".
    char hex[8];
    std::snprintf(hex, sizeof(hex), "0x%04X", static_cast<unsigned>(number));
    return std::string(name != nullptr ? name : "") + " (version " + hex + ")";
}

std::string Manifest(const std::vector<Item> &items, const std::optional<std::string> &root,
                     const std::string &time, size_t captured) {
    std::string json = "{\n";
    json += "  \"schema_version\": " + std::to_string(kJsonSchemaVersion) + ",\n";
    json += "  \"tool\": " + JsonString("chargerctl " CHARGER_VERSION) + ",\n";
    json += "  \"library\": " + JsonString("lib_charger_interface " CHARGER_VERSION) + ",\n";
    json += "  \"bounded_functions\": " + JsonString(BoundedVersion()) + ",\n";
    json += "  \"time\": " + JsonString(time) + ",\n";
    json += "  \"root\": " + (root ? JsonString(*root) : std::string("null")) + ",\n";
    json += "  \"captured\": " + std::to_string(captured) + ",\n";
    json += "  \"not_read\": " + std::to_string(items.size() - captured) + ",\n";
    json += "  \"items\": [";
    for (const Item &item : items) {
        json += (&item == &items.front() ? "\n    " : ",\n    ") + ItemJson(item);
    }
    return json + "\n  ]\n}\n";
}

}  // namespace

void AbandonCaptureForExit() {
    gManifestMutex.lock();  // kept: no manifest is put in place before the process ends
    if (gManifestTemporary[0] != '\0') unlinkat(gManifestFolder, gManifestTemporary, 0);
}

NodeCopy CopyNode(const char *devicePath) {
    NodeRead read = ReadNode(devicePath);
    NodeCopy copy;
    copy.read = read.reason == Reason::kNone;
    copy.standIn = !copy.read && read.standIn;
    copy.bytes = std::move(read.bytes);
    copy.reason = ReasonText(read.reason);
    copy.error = std::move(read.error);
    return copy;
}

CaptureResult CaptureDevice(const std::string &dir, bool progressShown, int *keep) {
    const std::optional<std::string> root = SourceRoot();
    const int dirFd = PrepareDir(dir, root);
    if (dirFd < 0) return CaptureResult::kRefusedDir;
    const std::string time = LocalTimestamp();
    const CaptureFolder out(dir, dirFd);
    std::vector<Item> items;
    const size_t total =
        ReadableNodeCount() + std::size(kRecords) + std::size(kv::kProperties) + SohSceneCount();
    Progress progress(progressShown, total);
    const bool written =
        CaptureNodes(out, progress, items) && CaptureRecords(out, progress, items) &&
        CaptureProperties(out, progress, items) && CaptureSohValues(out, progress, items);
    progress.End();
    if (!written) return CaptureResult::kWriteFailed;
    size_t captured = 0;
    for (const Item &item : items) captured += item.reason == Reason::kNone ? 1 : 0;
    if (!out.WriteManifest(kCaptureManifest, Manifest(items, root, time, captured))) {
        return CaptureResult::kWriteFailed;
    }
    std::printf("captured %zu of %zu items into %s; not read: %zu (see %s/%s)\n", captured,
                items.size(), dir.c_str(), items.size() - captured, dir.c_str(), kCaptureManifest);
    if (keep != nullptr) *keep = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    return CaptureResult::kDone;
}

}  // namespace chargerctl
