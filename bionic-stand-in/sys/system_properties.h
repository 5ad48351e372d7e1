// Stand-in for bionic's <sys/system_properties.h>, for the real-header check
// only (cmake/PlatformHeaderCheck.cmake): Debian's packaged
// <cutils/properties.h> includes it for the two size limits below, and glibc
// has no such header. The values are bionic's.
#pragma once

#define PROP_NAME_MAX 32
#define PROP_VALUE_MAX 92
