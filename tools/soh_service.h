// chargerctl's state-of-health service (--soh-service): the simulated phone's
// service (sim/world/soh_service.h) over the values file of the device root.
#pragma once

#include <string>

#include <utils/Errors.h>

#include "catalog/sources.h"
#include "sim/world/soh_service.h"

namespace chargerctl {

// The values file, relative to the device root.
using sim_world::kSohValuesFile;

// Registers the service over valuesPath under kv::kSohServiceName with the
// process's service manager; returns the manager's status.
android::status_t RegisterSohFileService(const std::string &valuesPath);

}  // namespace chargerctl
