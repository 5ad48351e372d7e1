// Runs a program of the build as a child process and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace tools_test {

struct RunResult {
    int status;       // the exit status, or 128 + the signal that ended the child
    std::string out;  // everything written to stdout
    std::string err;  // everything written to stderr
};

// Runs program with args (argv[0] is the program), stdin from /dev/null.
RunResult Run(const std::string &program, const std::vector<std::string> &args);

}  // namespace tools_test
