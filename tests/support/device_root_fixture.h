// A fresh simulated device root per test (the simulated world's root
// builder, sim/world/device_root.h). Paths given to the helpers are device
// paths ("/sys/class/power_supply/battery/capacity"); the fixture maps them
// below the root, as the library does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sim/world/device_root.h"
#include "support/log_capture.h"

namespace charger_test {

class DeviceRootTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    const std::string &Root() const { return root_.Path(); }
    // The host path that stands for a device path.
    std::string HostPath(std::string_view devicePath) const { return root_.HostPath(devicePath); }
    // Copies the staged simulated phone into the root.
    void CopyPhone();

    // Creates the node (and its directories) holding exactly content.
    void WriteNode(std::string_view devicePath, std::string_view content);
    // The node's bytes exactly, or nullopt when it cannot be read as a file.
    std::optional<std::string> ReadNode(std::string_view devicePath) const;
    bool NodeExists(std::string_view devicePath) const;

    // Failure modes of a node, each usable as root:
    void MakeMissing(std::string_view devicePath);     // open fails
    void MakeUnreadable(std::string_view devicePath);  // opens, read fails (a directory)
    void MakeUnwritable(std::string_view devicePath);  // opens for writing, write fails (/dev/full)
    void MakeFifo(std::string_view devicePath);        // an open or a read would block forever

    // The simulated device's system properties (the root's "properties" file).
    void SetProperty(std::string_view key, std::string_view value);
    void ClearProperties();

    // OEM-information records, stored as the platform stand-in keeps them.
    void WriteOemRecord(int id, const void *data, size_t length);
    std::optional<std::string> ReadOemRecord(int id) const;

    LogCapture &Logs() { return *logs_; }

  private:
    sim_world::DeviceRoot root_;
    std::unique_ptr<LogCapture> logs_;
};

// Runs body in a forked child and returns its exit status (128 + the signal
// that ended it), or -1 when it had not ended within timeoutMs: the child,
// blocked, is then killed.
int ForkedStatus(const std::function<int()> &body, int timeoutMs = 2000);

// Writes bytes to a host path, creating its directories.
void WriteHostFile(const std::string &path, std::string_view content);

}  // namespace charger_test
