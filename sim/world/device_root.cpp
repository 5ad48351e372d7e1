/*
 * Builds a throwaway folder tree on the host that stands in for a device's file system. Create
 * makes the folder and stores its path in mPath, which the staging methods put in front of their
 * relative or device paths, so it has to run before them. Most writes end in WriteHostFile, which
 * makes parent folders and replaces the whole file. Failures come back as false or an empty value,
 * through error codes and stream state.
 */
#include "sim/world/device_root.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace sim_world {

fs::path TempFolder() {
#ifdef __BIONIC__
    return "/data/local/tmp";
#else
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : folder;
#endif
}

fs::path StagedPhone() {
#ifdef SIM_PHONE_ROOT
    return SIM_PHONE_ROOT;
#else
    // Where a program built from Android.bp finds the phone it ships as data,
    // relative to its own folder: a test's data lies beside it, a fuzzer's
    // below data/.
    static constexpr const char *kInstalledPhones[] = {"sim/phone", "data/sim/phone"};
    std::error_code ec;
    // The link names the running program's own file, so the search does not depend on the working
    // directory.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    for (const char *place : kInstalledPhones) {
        const fs::path phone = program.parent_path() / place;
        if (fs::is_regular_file(phone / "properties", ec)) return phone;
    }
    return {};
#endif
}

std::string ReadHostFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteHostFile(const std::string &path, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a late write failure, or a file that never opened, still
    // shows in the returned stream state.
    out.close();
    return static_cast<bool>(out);
}

DeviceRoot::~DeviceRoot() { Remove(); }

bool DeviceRoot::Create(const char *tag, const fs::path &parent) {
    Remove();
    std::string name = (parent / (std::string(tag) + "-XXXXXX")).string();
    // mkdtemp replaces the X characters inside name itself, which is why name is a mutable string.
    if (mkdtemp(name.data()) == nullptr) return false;
    std::error_code ec;
    const fs::path canonical = fs::canonical(name, ec);
    mPath = ec ? name : canonical.string();
    return true;
}

void DeviceRoot::Remove() {
    std::error_code ec;
    if (!mPath.empty()) fs::remove_all(mPath, ec);
    mPath.clear();
}

std::string DeviceRoot::HostPath(std::string_view devicePath) const {
    std::string p = mPath;
    // Joined as text because the path operator / would drop the root before an absolute path. With
    // root /tmp/a, both "/sys/x" and "sys/x" give /tmp/a/sys/x.
    if (devicePath.empty() || devicePath.front() != '/') p += '/';
    p += devicePath;
    return p;
}

void DeviceRoot::Use() const { setenv("CHARGER_DEVICE_ROOT", mPath.c_str(), 1); }

bool DeviceRoot::CopyPhone(const fs::path &staged) {
    std::error_code ec;
    if (mPath.empty() || staged.empty() || !fs::is_regular_file(staged / "properties", ec)) {
        return false;
    }
    fs::copy(staged, mPath, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return !ec;
}

bool DeviceRoot::WriteNode(std::string_view devicePath, std::string_view bytes) {
    const std::string path = HostPath(devicePath);
    std::error_code ec;
    // Opening a link for writing would change its target; remove_all deletes only the link.
    if (fs::is_symlink(path, ec) || fs::is_directory(path, ec)) fs::remove_all(path, ec);
    return WriteHostFile(path, bytes);
}

bool DeviceRoot::SetProperty(std::string_view key, std::string_view value) {
    const std::string path = HostPath("properties");
    const std::string text = ReadHostFile(path);
    // The "=" keeps longer keys apart: setting "a.b" leaves "a.bc=1" alone.
    const std::string prefix = std::string(key) + "=";
    std::string out;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.substr(0, prefix.size()) != prefix) out.append(line).append("\n");
    }
    // The new line goes last, replacing all earlier lines of the key; a missing file reads as
    // empty and is created here.
    out.append(prefix).append(value).append("\n");
    return WriteHostFile(path, out);
}

bool DeviceRoot::ClearProperties() {
    std::error_code ec;
    // Removing a file that does not exist is no error, so a repeated call also returns true.
    fs::remove_all(HostPath("properties"), ec);
    return !ec;
}

bool DeviceRoot::WriteOemRecord(int id, std::string_view bytes) {
    return WriteHostFile(HostPath("oeminfo/" + std::to_string(id)), bytes);
}

bool DeviceRoot::WriteSohValues(std::string_view text) {
    return WriteHostFile(HostPath(kSohValuesFile), text);
}

}  // namespace sim_world
