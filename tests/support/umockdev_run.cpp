/*
 * Turns a list of fake device files into the two inputs of a umockdev-run call: a device
 * description for /sys and a folder of plain files for /proc and /dev. RunUnderUmockdev() writes
 * both below workDir, then runs a shell under umockdev-run that copies the folder into the test
 * bed and replaces itself with the program. The description groups nodes by device, in the order
 * the devices first appear.
 */
#include "support/umockdev_run.h"

#include <filesystem>
#include <fstream>
#include <string_view>

#include <gtest/gtest.h>

namespace tools_test {
namespace {

namespace fs = std::filesystem;

struct FakeDevice {
    std::string path;  // below /sys
    std::string subsystem;
    std::string attributes;  // "H: NAME=HEX" lines
};

// The first count components of path after its leading '/', and the rest.
bool SplitAfter(std::string_view path, int count, std::string_view &head, std::string_view &rest) {
    // The search starts one past the last slash, so the leading one is not counted. With count 4,
    // "/sys/class/power_supply/battery/capacity" splits into "/sys/class/power_supply/battery" and
    // "capacity".
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        at = path.find('/', at + 1);
        if (at == std::string_view::npos) return false;
    }
    head = path.substr(0, at);
    rest = path.substr(at + 1);
    return !rest.empty();
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    // unsigned char keeps bytes from 0x80 up positive, as indexes must be; "87\n" becomes 38370A.
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex;
}

bool Under(std::string_view path, std::string_view folder) { return path.starts_with(folder); }

}  // namespace

std::string UmockdevDescription(const std::vector<FakeNode> &nodes) {
    std::vector<FakeDevice> devices;
    for (const FakeNode &node : nodes) {
        std::string_view path = node.path;
        if (!Under(path, "/sys/")) continue;
        std::string_view device, attribute;
        std::string devicePath, subsystem;
        if (Under(path, "/sys/class/") && SplitAfter(path, 4, device, attribute)) {
            // 11 is the length of "/sys/class/": from "/sys/class/power_supply/battery" the class
            // is power_supply and the device path /devices/virtual/power_supply/battery.
            std::string_view cls = device.substr(11, device.find('/', 11) - 11);
            devicePath = "/devices/virtual/" + std::string(device.substr(11));
            subsystem = cls;
        } else if (Under(path, "/sys/devices/") && SplitAfter(path, 4, device, attribute)) {
            devicePath = std::string(device.substr(4));
            subsystem = device.substr(13, device.find('/', 13) - 13);
        } else {
            ADD_FAILURE() << "no device and attribute in " << path;
            return {};
        }
        FakeDevice *found = nullptr;
        for (FakeDevice &d : devices) {
            if (d.path == devicePath) found = &d;
        }
        // A pointer into devices holds only until the vector grows, so found is looked up anew for
        // each node.
        if (found == nullptr) found = &devices.emplace_back(FakeDevice{devicePath, subsystem, {}});
        found->attributes += "H: " + std::string(attribute) + "=" + Hex(node.content) + "\n";
    }
    std::string description;
    for (const FakeDevice &d : devices) {
        description +=
            "P: " + d.path + "\nE: SUBSYSTEM=" + d.subsystem + "\n" + d.attributes + "\n";
    }
    return description;
}

RunResult RunUnderUmockdev(const std::string &umockdevRun, const std::string &workDir,
                           const std::vector<FakeNode> &nodes, const std::string &program,
                           const std::vector<std::string> &args) {
    const std::string description = workDir + "/devices.umockdev";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // run.
    std::ofstream(description, std::ios::binary) << UmockdevDescription(nodes);
    // The /proc and /dev nodes, copied into the test bed (UMOCKDEV_DIR) by
    // the shell that then becomes the program.
    const std::string bed = workDir + "/bed";
    fs::create_directories(bed);
    for (const FakeNode &node : nodes) {
        if (!Under(node.path, "/proc/") && !Under(node.path, "/dev/")) continue;
        // Joined as strings: the path operator / would drop bed, since node.path is absolute.
        const fs::path file = bed + node.path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << node.content;
    }
    // For the shell, "sh" is $0 and bed is $1; after the shift, "$@" is the program with its args.
    std::vector<std::string> command = {
        "-d",
        description,
        "--",
        "/bin/sh",
        "-c",
        "unset CHARGER_DEVICE_ROOT\n"
        "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\"\n"
        "cp -R \"$1/.\" \"$UMOCKDEV_DIR/\" && shift && exec \"$@\"",
        "sh",
        bed,
        program};
    command.insert(command.end(), args.begin(), args.end());
    return RunHost(umockdevRun, command);
}

}  // namespace tools_test
