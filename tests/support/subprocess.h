// Runs a program as a child process and collects what it printed. Programs of
// the build start through the build's emulator when it is a cross build.
#pragma once

#include <string>
#include <vector>

namespace tools_test {

struct RunResult {
    int status;       // the exit status, or 128 + the signal that ended the child
    std::string out;  // everything written to stdout
    std::string err;  // everything written to stderr
};

// Runs a program of this build with args (argv[0] is the program), stdin from
// /dev/null; a cross build puts its emulator in front.
RunResult Run(const std::string &program, const std::vector<std::string> &args);

// The same for a program of the build machine (cmake, for one), which always
// runs as it is.
RunResult RunHost(const std::string &program, const std::vector<std::string> &args);

// The command that starts a program of this build, as a CMake list: for a
// script that runs it with execute_process(COMMAND ${...}).
std::string CMakeCommand(const std::string &program);

}  // namespace tools_test
