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

std::vector<OpenCall> OpenCalls();
void ClearOpenCalls();

}  // namespace write_test
