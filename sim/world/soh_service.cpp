/*
 * Answers binder transactions either from preset members or from a text file of scene=value lines.
 * onTransact records the request when asked to, then picks the source: for the file, a read scans
 * it for one scene and a write builds the whole new text and renames it into place. No file
 * content is kept between transactions, so a change made by another process shows up in the next
 * read. A write holds a lock on the containing folder from before its read until after the rename;
 * reads take no lock and rely on the rename to see either the old or the new file.
 */
#include "sim/world/soh_service.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include <binder/IServiceManager.h>
#include <utils/String16.h>

#include "catalog/soh_protocol.h"

namespace sim_world {
namespace {

using android::status_t;

// The platform's convention: a failed system call is its negative errno.
status_t ErrnoStatus() { return errno != 0 ? -errno : android::UNKNOWN_ERROR; }

// Owns one descriptor and closes it on every return path. A negative number, as a failed open
// gives, is held but not closed; copying is deleted because two owners would close the same number
// twice.
class Fd {
  public:
    explicit Fd(int fd) : mFd(fd) {}
    ~Fd() {
        if (mFd >= 0) close(mFd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return mFd; }
    // Closes now and reports whether close succeeded.
    bool Close() {
        int fd = mFd;
        // Cleared before closing, so the destructor cannot close the number again after it may
        // have been reused.
        mFd = -1;
        return close(fd) == 0;
    }

  private:
    int mFd;
};

// open(2) of the values file that never blocks: a FIFO (or anything but a
// regular file or a character device) is refused with ENXIO.
int OpenValuesFile(const std::string &path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before fstat could
    // refuse it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    int flags = -1;
    int error = 0;
    if (fstat(fd, &st) != 0 || (flags = fcntl(fd, F_GETFL)) < 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
        error = ENXIO;
    } else if (fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errno;
    }
    if (error == 0) return fd;
    // close may overwrite errno, so the saved error is put back afterwards for the caller.
    close(fd);
    errno = error;
    return -1;
}

// The whole file; a missing file reads as empty, and one larger than
// kMaxValuesFileSize (a link to /dev/zero, say) fails with -EFBIG.
status_t ReadValuesFile(const std::string &path, std::string *text) {
    text->clear();
    Fd fd(OpenValuesFile(path));
    if (fd.get() < 0) return errno == ENOENT ? android::OK : ErrnoStatus();
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd.get(), buf, sizeof(buf));
        if (n == 0) return android::OK;
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrnoStatus();
        }
        // Checked before appending, so text stays within the limit; a file of exactly 65536 bytes
        // still passes.
        if (text->size() + static_cast<size_t>(n) > kMaxValuesFileSize) return -EFBIG;
        text->append(buf, static_cast<size_t>(n));
    }
}

// The views point into text, which must outlive them. "a=1\n\nb=2\n" gives "a=1", "" and "b=2":
// blank lines are kept, and a final newline adds no extra line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The key of an entry line; empty for a line that is no entry.
std::string_view KeyOf(std::string_view line) {
    if (line.empty() || line.front() == '#') return {};
    size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}

// A scene "a=b" would be read back as key "a", and a newline would split the entry in two. The
// explicit length 3 keeps the zero byte in the searched set.
bool IsStorableScene(std::string_view scene) {
    return !scene.empty() &&
           scene.find_first_of(std::string_view("=\n\0", 3)) == std::string_view::npos;
}

// '=' is allowed here, because KeyOf cuts a line at its first one.
bool IsStorableValue(std::string_view value) {
    return value.find_first_of(std::string_view("\n\0", 2)) == std::string_view::npos;
}

std::string_view View(const android::String8 &s) { return {s.c_str(), s.size()}; }

// Every byte of text to fd.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure, since retrying it could loop forever.
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes text to a temporary file beside path and renames it over path.
status_t ReplaceFile(const std::string &path, std::string_view text) {
    // Staying in the same folder keeps the rename within one file system. mkostemp replaces the
    // six X's in place, so tmp then holds the real name.
    std::string tmp = path + ".XXXXXX";
    Fd fd(mkostemp(tmp.data(), O_CLOEXEC));
    if (fd.get() < 0) return ErrnoStatus();
    // mkostemp creates the file for its owner alone, hence the fchmod. The fsync comes before the
    // rename so that path is not pointed at content still waiting to be written.
    bool ok = fchmod(fd.get(), 0644) == 0 && WriteAll(fd.get(), text) && fsync(fd.get()) == 0;
    // Close stands first so that it runs even when an earlier step failed.
    ok = fd.Close() && ok;
    if (ok && rename(tmp.c_str(), path.c_str()) == 0) return android::OK;
    // Taken before unlink, which may change errno.
    status_t status = ErrnoStatus();
    unlink(tmp.c_str());
    return status;
}

}  // namespace

std::vector<uint8_t> ParcelBytes(const android::Parcel &p) {
    return {p.data(), p.data() + p.dataSize()};
}

android::sp<SohService> SohService::OverValuesFile(std::string valuesPath) {
    return android::sp<SohService>::make(Source::kValuesFile, std::move(valuesPath), nullptr);
}

android::sp<SohService> SohService::Scripted(int *destroyed) {
    return android::sp<SohService>::make(Source::kScripted, std::string(), destroyed);
}

SohService::SohService(Source source, std::string valuesPath, int *destroyed)
    : keepCalls(source == Source::kScripted),
      mSource(source),
      mPath(std::move(valuesPath)),
      mDestroyed(destroyed) {}

SohService::~SohService() {
    // The caller's counter must outlive the object.
    if (mDestroyed != nullptr) ++*mDestroyed;
}

status_t SohService::onTransact(uint32_t code, const android::Parcel &data, android::Parcel *out,
                                uint32_t flags) {
    if (keepCalls) {
        // The strings are read here, then the request is read again from
        // where it started by the answer below.
        const size_t start = data.dataPosition();
        Call call{code, flags, ParcelBytes(data), {}};
        android::String8 s;
        while (data.readString8(&s) == android::OK) call.strings.push_back(s);
        data.setDataPosition(start);
        calls.push_back(std::move(call));
    }
    switch (mSource) {
        case Source::kScripted:
            if (reply && out != nullptr) {
                out->writeString8(android::String8(reply->data(), reply->size()));
            }
            return status;
        case Source::kValuesFile:
            switch (code) {
                case kv::kSohReadTransaction:
                    return ReadValue(data, out);
                case kv::kSohWriteTransaction:
                    return WriteValue(data);
                default:
                    return android::UNKNOWN_TRANSACTION;
            }
    }
    return android::UNKNOWN_TRANSACTION;
}

status_t SohService::ReadValue(const android::Parcel &data, android::Parcel *out) const {
    android::String8 scene;
    if (out == nullptr || !kv::SohTakeRead(data, &scene)) return android::BAD_VALUE;
    std::string text;
    if (status_t rc = ReadValuesFile(mPath, &text); rc != android::OK) return rc;
    std::string_view value;
    for (std::string_view line : SplitLines(text)) {
        std::string_view key = KeyOf(line);
        // KeyOf gives an empty key for lines that are no entries; without the first test an empty
        // scene would match them.
        if (!key.empty() && key == View(scene)) {
            // Skips the key and its '=': "a=b=c" gives "b=c".
            value = line.substr(key.size() + 1);
            break;
        }
    }
    return out->writeString8(android::String8(value.data(), value.size()));
}

status_t SohService::WriteValue(const android::Parcel &data) const {
    android::String8 scene;
    android::String8 value;
    if (!kv::SohTakeWrite(data, &scene, &value) || !IsStorableScene(View(scene)) ||
        !IsStorableValue(View(value))) {
        return android::BAD_VALUE;
    }
    // Writers in other processes take turns on the folder, so no update is lost.
    Fd folder(open(FolderOf(mPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return ErrnoStatus();
    int locked;
    do {
        // The lock is on the folder because the rename puts a new file under the path, and a lock
        // on the old file would not hold back a writer that opens the new one. It is released when
        // folder closes on return.
        locked = flock(folder.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) return ErrnoStatus();

    std::string text;
    // Giving up here keeps an unreadable file from being replaced by one that holds just the new
    // entry.
    if (status_t rc = ReadValuesFile(mPath, &text); rc != android::OK) return rc;
    std::string entry = std::string(View(scene)) + "=" + std::string(View(value)) + "\n";
    std::string out;
    bool stored = false;
    for (std::string_view line : SplitLines(text)) {
        if (KeyOf(line) == View(scene)) {
            // Writing a=9 over "a=1\nb=2\na=3" gives "a=9\nb=2\n": the first line is replaced in
            // place and the later one dropped.
            if (!stored) out += entry;
            stored = true;
        } else {
            out.append(line).append("\n");
        }
    }
    if (!stored) out += entry;
    return ReplaceFile(mPath, out);
}

status_t RegisterSohService(const android::sp<SohService> &service) {
    android::sp<android::IServiceManager> manager = android::defaultServiceManager();
    if (manager == nullptr) return android::NO_INIT;
    return manager->addService(android::String16(kv::kSohServiceName), service);
}

}  // namespace sim_world
