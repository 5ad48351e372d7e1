// Runs a program as a child process and collects what it printed. Programs of
// the build start through the build's emulator when it is a cross build.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tools_test {

struct RunResult {
    int status;       // the exit status, or 128 + the signal that ended the child
    std::string out;  // everything written to stdout
    std::string err;  // everything written to stderr
    int signal = 0;   // the signal that ended the child; 0 when it exited
};

// Runs a program of this build with args (argv[0] is the program), stdin from
// /dev/null; a cross build puts its emulator in front.
RunResult Run(const std::string &program, const std::vector<std::string> &args);

// The same for a program of the build machine (cmake, for one), which always
// runs as it is.
RunResult RunHost(const std::string &program, const std::vector<std::string> &args);

// Runs a program of this build with its stderr on a terminal of its own (a
// pseudo-terminal), stdin from /dev/null and stdout to /dev/null; err holds
// everything the terminal showed.
RunResult RunOnTerminal(const std::string &program, const std::vector<std::string> &args);

// The command that starts a program of this build, as a CMake list: for a
// script that runs it with execute_process(COMMAND ${...}).
std::string CMakeCommand(const std::string &program);

// A program of this build started in the background (through the emulator of
// a cross build), stdin from /dev/null, its stdout on a pipe that the test
// reads line by line while it runs.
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
