// The bytes of a host file, exactly; empty when it cannot be opened (the
// simulated world's reader).
#pragma once

#include <filesystem>
#include <string>

#include "sim/world/device_root.h"

namespace charger_test {

inline std::string FileText(const std::filesystem::path &path) {
    return sim_world::ReadHostFile(path);
}

}  // namespace charger_test
