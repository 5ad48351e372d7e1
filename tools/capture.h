// chargerctl capture DIR: copies what the library reads from the live device
// (or from the device root in force on a host) into DIR, laid out as a host
// device root, so that 'chargerctl --root DIR dump' replays it:
//   - every node of the node list that the library reads, at its device path
//     below DIR, byte for byte;
//   - the OEM-information records 12 and 164, read with rmt_oeminfo_read,
//     as DIR/oeminfo/<id>;
//   - the properties "vendor.soh_service" and "vendor.soh_board_status",
//     read with property_get, as DIR/properties;
//   - while the state-of-health service runs, its answers for the
//     state-of-health scenes, as DIR/soh/values (the --soh-service file);
//   - the manifest DIR/capture.json, written last, through a temporary file
//     in DIR renamed once whole.
// DIR is written only through its open descriptor: every folder and file is
// made new, relative to it, no link followed on any component.
// The source is only read. Each node is looked at before it is opened and
// opened without blocking: only a regular file is read, whole, up to
// kMaxCaptureFileSize. A node that cannot be read is left out of DIR, or,
// when the library's own open of it would succeed but its read fail (a
// directory, a read error), stands as an empty directory, which a host
// device root reads as a failed read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chargerctl {

// The manifest, at DIR's top: no device root has a file of that name, and
// the library opens nothing there.
inline constexpr char kCaptureManifest[] = "capture.json";
// The most of one node that is read; a larger node is "too large".
inline constexpr size_t kMaxCaptureFileSize = 64 * 1024;
// The most of one state-of-health answer that is kept; the library takes
// none that long.
inline constexpr size_t kMaxCaptureAnswerSize = 4096;

enum class CaptureResult {
    kDone,         // every item captured or named in the manifest with its reason
    kRefusedDir,   // DIR exists and is not an empty folder, cannot be made, or is in the source
    kWriteFailed,  // a file of DIR could not be written; DIR holds no manifest
};

// One node read as a capture reads it: its bytes, or the reason it was not
// read ("missing", "permission", ...) with the system's message, if any, and
// whether it stands as an empty folder in a capture.
struct NodeCopy {
    bool read = false;
    bool standIn = false;
    std::string bytes;
    std::string reason;
    std::string error;
};
NodeCopy CopyNode(const char *devicePath);

// Captures into dir. progress: write "capture: N of M items" to stderr as
// the items are done. A summary line goes to stdout; errors to stderr. With
// keep, a capture that is done leaves in *keep a descriptor of the folder it
// wrote (the caller closes it), or -1 when none could be had, so that what
// follows writes into that very folder, not whatever its path names later.
CaptureResult CaptureDevice(const std::string &dir, bool progress, int *keep = nullptr);

// For a stop signal's thread that ends the process: removes the temporary
// file of a manifest under way and keeps any manifest from being put in place
// afterwards, so that DIR holds a whole manifest or none.
void AbandonCaptureForExit();

// The help text of the command, after its usage line.
inline constexpr std::string_view kCaptureHelp =
    "Copies what the library reads from the device into DIR, laid out as a device\n"
    "root, so that 'chargerctl --root DIR dump' replays the device (with --soh-service\n"
    "when DIR holds soh/values). It reads, from the device's own paths (below the\n"
    "device root on a host): every node that a scene reads, byte for byte, at its\n"
    "path below DIR; the OEM-information records 12 and 164 (DIR/oeminfo/ID); the\n"
    "properties vendor.soh_service and vendor.soh_board_status (DIR/properties); and,\n"
    "while the state-of-health service runs, its answers for the state-of-health\n"
    "scenes (DIR/soh/values). Nothing is written to the source. A node is opened\n"
    "only when it is a regular file, without blocking, and read whole up to 64 KiB.\n"
    "An item that cannot be read is left out (a missing node stays missing); a node\n"
    "that opens but fails to read, or is a directory, stands as an empty directory,\n"
    "which fails to read in the replay as on the device.\n"
    "\n"
    "DIR must not exist, or be an empty directory, and must lie outside the device\n"
    "root; its parent must exist. It must not be a symbolic link, must belong to the\n"
    "user the capture runs as, and others may not write it unless it has the sticky\n"
    "bit. Every folder and file below it is made new and never through a link; a\n"
    "link found there fails the capture (exit status 5). Last, DIR/capture.json is\n"
    "written, through a temporary file renamed once whole: {\"schema_version\",\n"
    "\"tool\", \"library\", \"bounded_functions\", \"time\", \"root\" (null on the\n"
    "device's own paths), \"captured\", \"not_read\", \"items\"}, one item per node,\n"
    "record, property and state-of-health scene: {\"kind\" (node, oeminfo, property,\n"
    "soh), \"path\" (with \"resolved_path\", the node's real path with every link\n"
    "followed, where it exists), \"record\", \"name\" or \"scene\", \"captured\",\n"
    "\"file\" (below DIR) and \"size\" in bytes, or \"reason\": \"missing\",\n"
    "\"permission\", \"not a regular file\", \"too large\", \"read failed\" (with\n"
    "\"error\", the system's message, where there is one), \"not storable\" (a\n"
    "newline or zero byte that the file's lines cannot hold) or \"service not\n"
    "running\"; \"stand_in\": \"directory\" where one stands}.\n"
    "On a terminal, stderr shows the items done of the total. Exit status 0 once the\n"
    "manifest is written, whatever could not be read. A capture that fails, or that\n"
    "SIGINT or SIGTERM ends (it dies by the signal: 130, 143 in a shell), leaves no\n"
    "capture.json.\n";

}  // namespace chargerctl
