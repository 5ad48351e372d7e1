// The project's version, in one place: CMakeLists.txt reads it for the
// project and the package files, and chargerctl --version prints it.
#pragma once

#define CHARGER_VERSION "1.0.0"
