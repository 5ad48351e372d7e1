// Records every open(2) of a device node below the device root, so that a
// test can see which nodes a write opened and with which access mode.
#pragma once

#include <string>
#include <vector>

namespace write_test {

struct OpenCall {
    std::string path;  // the host path, as passed to open
    int accessMode;    // flags & O_ACCMODE
};

// The device nodes opened since the last clear.
std::vector<OpenCall> OpenCalls();
// Every file opened below the root since the last clear: the device nodes
// and the root's own files (properties, OEM records, ...).
std::vector<OpenCall> RootOpenCalls();
void ClearOpenCalls();

}  // namespace write_test
