// Runs a program of the build as a child process and collects what it printed.
#pragma once

#include <sys/types.h>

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

// A program of the build started in the background, stdin from /dev/null,
// its stdout on a pipe that the test reads line by line while it runs.
class Child {
  public:
    Child(const std::string &program, const std::vector<std::string> &args);
    ~Child();  // a child still running is killed and reaped
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // The next line of stdout without its newline. False at the end of the
    // output, or when no whole line came within timeoutMs (a test failure).
    bool ReadLine(std::string &line, int timeoutMs = 10000);
    // Sends signal to the child.
    void Signal(int signal);
    // Waits for the end, at most timeoutMs (then kills the child: a test
    // failure). out holds what ReadLine did not take.
    RunResult Wait(int timeoutMs = 10000);

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    FILE *err_ = nullptr;
    std::string pending_;  // read from the pipe, not yet returned
};

}  // namespace tools_test
