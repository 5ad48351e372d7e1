// What a device needs before the library may open its files: the SELinux
// policy for a caller's domain (chargerctl nodes --sepolicy) and the init
// lines that hand the written files to the callers' user (--init-rc), made
// from the node list and each node's real path.
//
// SELinux labels a sysfs or proc file at its real path: a /sys/class/...
// name is a link into /sys/devices/..., which genfscon does not follow. So
// each node's path is resolved first, as the kernel resolves it: on the
// device itself, below a device root (its links read as the device's, an
// absolute target taken below the root), or from a capture's manifest, which
// records each node's resolved path as it was on the device.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/nodes.h"

namespace chargerctl {

// Where a node's real path came from.
enum class PathSource {
    kResolved,  // the file itself, resolved on the device or below the root
    kManifest,  // a capture's manifest ("resolved_path")
    kFolder,    // the file is not there; its folder was resolved (or came from the manifest)
    kAsNamed,   // nor its folder, or a manifest without it: the path as the node list names it
};

struct PlacedNode {
    const kv::NodeRow *row;
    std::string path;  // the real path on the device
    PathSource source;
};

// The real path of devicePath below root ("/" for the device itself): every
// link followed as the kernel follows it, with ".." stopping at the root and a
// link's absolute target taken below the root. complete: every component
// exists; otherwise the path is the resolved part and the rest as given.
// Empty on a loop of links (more than 40) or a path that is not absolute.
std::string ResolveBelowRoot(const std::string &root, std::string_view devicePath, bool *complete);

// Every row of the node list with its real path, from the root's capture
// manifest (root/capture.json) when there is one, else resolved below root
// (nullopt: the device's own paths). origin: how they were found, for the
// output's heading. An unreadable manifest is an error (its text), as is a
// root that is no directory.
std::optional<std::string> PlaceNodes(const std::optional<std::string> &root,
                                      std::vector<PlacedNode> &nodes, std::string &origin);

// The domain --sepolicy writes rules for unless --domain names another.
inline constexpr char kDefaultPolicyDomain[] = "chargerctl";

// A type or domain name SELinux takes: a letter, then letters, digits, '_'.
bool ValidSelinuxName(std::string_view name);

// The policy text: the types and allow rules of domain (the .te file), the
// genfs_contexts, file_contexts, property_contexts and service_contexts
// lines, each part under a "# ==== FILE ====" banner.
std::string SepolicyText(std::span<const PlacedNode> nodes, std::string_view domain,
                         std::string_view origin);

// The init .rc lines for the written nodes: chown and chmod on boot, and the
// folder of a created file made in post-fs-data.
std::string InitRcText(std::span<const PlacedNode> nodes, std::string_view origin);

}  // namespace chargerctl
