#include "support/device_root_fixture.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "sim/world/device_root.h"
#include "support/file_text.h"
#include "support/sleep_stub.h"

namespace fs = std::filesystem;

namespace charger_test {

void WriteHostFile(const std::string &path, std::string_view content) {
    ASSERT_TRUE(sim_world::WriteHostFile(path, content)) << "cannot write " << path;
}

void DeviceRootTest::SetUp() {
    ASSERT_TRUE(root_.Create("charger-root"));
    root_.Use();
    logs_ = std::make_unique<LogCapture>();
    ResetSleepCalls();
}

void DeviceRootTest::TearDown() {
    logs_.reset();
    unsetenv("CHARGER_DEVICE_ROOT");
    root_.Remove();
}

void DeviceRootTest::WriteNode(std::string_view devicePath, std::string_view content) {
    ASSERT_TRUE(root_.WriteNode(devicePath, content)) << "cannot write " << HostPath(devicePath);
}

std::optional<std::string> DeviceRootTest::ReadNode(std::string_view devicePath) const {
    std::string path = HostPath(devicePath);
    std::error_code ec;
    // Checked before opening, since opening a FIFO without a writer blocks. The check follows
    // links, so a node linked to /dev/full, a character device, gives nullopt too.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    // FileText returns "" for a file it cannot open, so this attempt keeps that case apart from an
    // empty file.
    if (!std::ifstream(path, std::ios::binary)) return std::nullopt;
    return FileText(path);
}

bool DeviceRootTest::NodeExists(std::string_view devicePath) const {
    std::error_code ec;
    // Looks at the link itself, so a dangling link still counts as existing.
    return fs::exists(fs::symlink_status(HostPath(devicePath), ec));
}

void DeviceRootTest::MakeMissing(std::string_view devicePath) {
    std::error_code ec;
    fs::remove_all(HostPath(devicePath), ec);
}

void DeviceRootTest::MakeUnreadable(std::string_view devicePath) {
    std::string path = HostPath(devicePath);
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(path);
}

void DeviceRootTest::MakeUnwritable(std::string_view devicePath) {
    std::string path = HostPath(devicePath);
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(fs::path(path).parent_path());
    fs::create_symlink("/dev/full", path);
}

void DeviceRootTest::MakeFifo(std::string_view devicePath) {
    std::string path = HostPath(devicePath);
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

int ForkedStatus(const std::function<int()> &body, int timeoutMs) {
    fflush(nullptr);
    const pid_t pid = fork();
    // _exit skips the exit handlers and static destructors inherited from the test program. Only
    // the low 8 bits of body's result reach the parent.
    if (pid == 0) _exit(body());
    // -2 means that fork failed, as opposed to -1 for a timeout.
    if (pid < 0) return -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child so that no zombie is left.
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(5000);
    }
    // A child ended by SIGSEGV (11) gives 139, the same as a body that returns 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void DeviceRootTest::SetProperty(std::string_view key, std::string_view value) {
    ASSERT_TRUE(root_.SetProperty(key, value)) << "cannot write " << HostPath("/properties");
}

void DeviceRootTest::ClearProperties() { ASSERT_TRUE(root_.ClearProperties()); }

void DeviceRootTest::WriteOemRecord(int id, const void *data, size_t length) {
    ASSERT_TRUE(root_.WriteOemRecord(id, std::string_view(static_cast<const char *>(data), length)))
        << "cannot write record " << id;
}

std::optional<std::string> DeviceRootTest::ReadOemRecord(int id) const {
    return ReadNode("/oeminfo/" + std::to_string(id));
}

void DeviceRootTest::CopyPhone() {
    ASSERT_TRUE(root_.CopyPhone()) << "no staged phone at " << sim_world::StagedPhone();
}

}  // namespace charger_test
