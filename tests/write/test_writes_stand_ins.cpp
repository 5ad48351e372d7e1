// The stand-ins of test_writes_stand_ins.h. open() goes on as a raw openat,
// so that nothing here calls back into itself.
#include "tests/write/test_writes_stand_ins.h"

#include "support/open_hook.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <deque>
#include <mutex>
#include <set>

namespace test_writes {
namespace {

using charger_test::RawOpen;

// One lock for the state below, taken by the accessors and by the exported functions. It is not
// recursive, so nothing that runs while it is held may come back through open().
std::mutex gLock;
std::vector<OpenCall> gOpens;
std::string gScriptPath;
std::deque<std::string> gScript;
std::vector<std::string> gSaw;
std::vector<OemCall> gOemCalls;
std::set<int> gFailWrite;

// Reads the node whole through RawOpen, since OnOpen calls this with gLock held and a plain open()
// would wait for that lock forever. A file that cannot be opened reads as empty.
std::string RawRead(const char *path) {
    std::string text;
    int fd = RawOpen(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[256];
    for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) > 0;) text.append(buffer, n);
    close(fd);
    return text;
}

// There is no O_CREAT: the scripted node must already exist, or the program aborts. O_TRUNC keeps
// a short text from leaving the tail of a longer one behind it.
void RawStore(const char *path, const std::string &text) {
    // A script that cannot be played would make the test see another node.
    int fd = RawOpen(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) abort();
    close(fd);
}

// The platform stand-in's own function: this program defines the name
// itself, so the library is opened by its path (OEMINFO_LIBRARY_PATH).
template <typename Fn>
Fn Platform(const char *name) {
    // Each function type Fn has its own copy of this handle, opened on first use. RTLD_LOCAL keeps
    // the library's names out of the program's global lookup.
    static void *const library = dlopen(OEMINFO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) abort();
    Fn fn = reinterpret_cast<Fn>(dlsym(library, name));
    if (fn == nullptr) abort();
    return fn;
}

}  // namespace

std::vector<OpenCall> OpenCalls() {
    std::lock_guard<std::mutex> lock(gLock);
    return gOpens;
}

void ScriptReads(const std::string &devicePath, std::vector<std::string> texts) {
    std::lock_guard<std::mutex> lock(gLock);
    gScriptPath = devicePath;
    gScript.assign(texts.begin(), texts.end());
    gSaw.clear();
}

std::vector<std::string> ScriptedReadsSaw() {
    std::lock_guard<std::mutex> lock(gLock);
    return gSaw;
}

size_t ScriptLeft() {
    std::lock_guard<std::mutex> lock(gLock);
    return gScript.size();
}

std::vector<OemCall> OemCalls() {
    std::lock_guard<std::mutex> lock(gLock);
    return gOemCalls;
}

void FailOemWrite(int id) {
    std::lock_guard<std::mutex> lock(gLock);
    gFailWrite.insert(id);
}

void ResetStandIns() {
    std::lock_guard<std::mutex> lock(gLock);
    gOpens.clear();
    gScriptPath.clear();
    gScript.clear();
    gSaw.clear();
    gOemCalls.clear();
    gFailWrite.clear();
}

}  // namespace test_writes

using namespace test_writes;

int OnOpen(const char *path, int flags, mode_t mode) {
    const char *relative = charger_test::BelowDeviceRoot(path);
    if (relative == nullptr || charger_test::IsRootBookkeeping(relative)) {
        return RawOpen(path, flags, mode);
    }
    std::lock_guard<std::mutex> lock(gLock);
    gOpens.push_back({relative, flags, static_cast<unsigned>(mode)});
    // O_RDONLY is zero and cannot be tested as a bit, so the access mode is masked out and
    // compared. Opens for writing leave the script where it is.
    if ((flags & O_ACCMODE) == O_RDONLY && gScriptPath == relative && !gScript.empty()) {
        const std::string text = gScript.front();
        gScript.pop_front();
        // The old content is saved before RawStore replaces it, which is how a test sees what had
        // been written to the node before its first read.
        gSaw.push_back(RawRead(path));
        // A directory opens for reading and fails its read.
        if (text == kReadFails) {
            return RawOpen(getenv("CHARGER_DEVICE_ROOT"), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        RawStore(path, text);
    }
    return RawOpen(path, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int rmt_oeminfo_read(int id, int length,
                                                                       void *buffer) {
    {
        // The lock ends with this block, before the call goes on: a file opened by the platform
        // function may pass through OnOpen, which takes the same lock.
        std::lock_guard<std::mutex> lock(gLock);
        gOemCalls.push_back({false, id, length});
    }
    static const auto next = Platform<int (*)(int, int, void *)>("rmt_oeminfo_read");
    return next(id, length, buffer);
}

extern "C" __attribute__((visibility("default"))) int rmt_oeminfo_write(int id, int length,
                                                                        const void *buffer) {
    {
        std::lock_guard<std::mutex> lock(gLock);
        gOemCalls.push_back({true, id, length});
        // Recorded first, then failed without reaching the platform, so the call shows in OemCalls
        // while the stored record keeps its bytes.
        if (gFailWrite.count(id) != 0) return 7;
    }
    static const auto next = Platform<int (*)(int, int, const void *)>("rmt_oeminfo_write");
    return next(id, length, buffer);
}
