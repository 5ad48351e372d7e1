#include "soh_service.h"

namespace chargerctl {

android::status_t RegisterSohFileService(const std::string &valuesPath) {
    return sim_world::RegisterSohService(sim_world::SohService::OverValuesFile(valuesPath));
}

}  // namespace chargerctl
