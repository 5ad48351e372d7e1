// A simulated device root, as the library's host builds read one through
// CHARGER_DEVICE_ROOT: a fresh folder that holds the attribute files at their
// device paths, "properties" (one key=value line each), "oeminfo/<record id>"
// (each record exactly its size) and "soh/values" (the state-of-health
// service's answers), staged file by file or copied whole from the staged
// simulated phone. The folder goes, with everything below it, when the object
// does. Every step reports whether it was done; nothing throws.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace sim_world {

// The state-of-health service's values file, relative to the device root.
inline constexpr char kSohValuesFile[] = "soh/values";

// Where scratch folders go: a device has no /tmp.
std::filesystem::path TempFolder();

// The staged simulated phone (the build's sim_phone), or empty when there is
// none: the CMake build names the folder it stages; a program built from
// Android.bp finds the copy installed beside it.
std::filesystem::path StagedPhone();

class DeviceRoot {
  public:
    DeviceRoot() = default;
    ~DeviceRoot();
    DeviceRoot(const DeviceRoot &) = delete;
    DeviceRoot &operator=(const DeviceRoot &) = delete;

    // Makes the folder "<parent>/<tag>-XXXXXX" (its canonical path, as
    // /proc/self/fd names it), empty; false when it cannot be made. A root
    // made before is removed first.
    bool Create(const char *tag, const std::filesystem::path &parent = TempFolder());
    // Removes the folder with everything below it; quiet when there is none.
    void Remove();

    // The folder; empty before Create.
    const std::string &Path() const { return mPath; }
    // The host path that stands for a device path ("/sys/...").
    std::string HostPath(std::string_view devicePath) const;
    // Points the library of this process at the root (CHARGER_DEVICE_ROOT).
    void Use() const;

    // Copies every file of a staged device root (the phone by default) below
    // the root, over what is there.
    bool CopyPhone(const std::filesystem::path &staged = StagedPhone());
    // Creates the node and its folders holding exactly bytes; a directory or
    // a link in its place is removed first.
    bool WriteNode(std::string_view devicePath, std::string_view bytes);
    // Sets key's line of "properties" to key=value, every other line kept.
    bool SetProperty(std::string_view key, std::string_view value);
    // Removes "properties": every property is unset.
    bool ClearProperties();
    // "oeminfo/<id>", exactly the bytes given.
    bool WriteOemRecord(int id, std::string_view bytes);
    // "soh/values", the state-of-health service's answers as scene=value lines.
    bool WriteSohValues(std::string_view text);

  private:
    std::string mPath;
};

// Writes bytes to a host path, creating its folders.
bool WriteHostFile(const std::string &path, std::string_view bytes);
// The bytes of a host file, exactly; empty when it cannot be opened.
std::string ReadHostFile(const std::filesystem::path &path);

}  // namespace sim_world
