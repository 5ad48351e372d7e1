// Device-root lookup shared by the host stand-ins that keep files
// (properties, OEM records). Not part of any platform interface.
#pragma once

#include <cstddef>

namespace charger_host {

// Writes "<CHARGER_DEVICE_ROOT>/<relative>" into out. Returns false when the
// variable is unset or empty, or when the path does not fit.
bool RootedPath(const char *relative, char *out, size_t outSize);

}  // namespace charger_host
