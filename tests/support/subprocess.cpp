/*
 * Starts child processes with posix_spawn and gathers their output and exit status for tests. Each
 * launch goes through Start, which does not wait; its callers own the descriptors and reap the
 * child. Spawn captures into temporary files and reads them after the child has ended, the
 * terminal run drains a pseudo-terminal before it waits, and Child keeps a pipe open so that a
 * test can read lines while the program runs. Failures here are reported as gtest failures, and a
 * child that cannot be started leaves the status at -1.
 */
#include "support/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tools_launcher.h"  // generated: kLauncher

extern char **environ;

namespace tools_test {
namespace {

// The child wrote through a duplicate of this descriptor, which shares the file offset, so the
// offset stands behind the output and has to go back to 0 first.
std::string ReadBack(FILE *file) {
    std::string text;
    int fd = fileno(file);
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0) text.append(buf, static_cast<size_t>(n));
    return text;
}

// Starts command (the program, then its arguments), stdin from /dev/null,
// stdout and stderr on the descriptors given. The child's id, or -1 (a test
// failure).
pid_t Start(const std::vector<std::string> &command, int outFd, int errFd) {
    const std::string &program = command.front();
    // The pointers lead into the strings of command, which must stay alive until posix_spawn
    // returns.
    std::vector<char *> argv;
    for (const std::string &a : command) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 lose the close-on-exec flag, so a caller can set it on the originals
    // and the program still gets its streams.
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    pid_t pid = 0;
    // Unlike posix_spawnp this does not search PATH, so the first entry has to be a path. The
    // error comes back as the return value, not in errno.
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << program << ": error " << rc;
        return -1;
    }
    return pid;
}

// Files take the output instead of pipes, so the child cannot block on a full pipe while the
// parent is waiting for it to end.
RunResult Spawn(const std::vector<std::string> &command) {
    const std::string &program = command.front();
    RunResult result{-1, "", "", 0};
    FILE *out = tmpfile();
    FILE *err = tmpfile();
    if (out == nullptr || err == nullptr) {
        ADD_FAILURE() << "cannot create the capture files";
        if (out) fclose(out);
        if (err) fclose(err);
        return result;
    }
    pid_t pid = Start(command, fileno(out), fileno(err));
    if (pid > 0) {
        int wstatus = 0;
        pid_t waited;
        do {
            waited = waitpid(pid, &wstatus, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited < 0) ADD_FAILURE() << "cannot wait for " << program;
        // An exit with 3 gives status 3 and signal 0; an end by SIGKILL (9) gives status 137 and
        // signal 9.
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
        result.out = ReadBack(out);
        result.err = ReadBack(err);
    }
    fclose(out);
    fclose(err);
    return result;
}

// The first entry of the result is what Start executes: the launcher if head has one, with the
// program as its argument, or else the program itself.
std::vector<std::string> Command(std::vector<std::string> head, const std::string &program,
                                 const std::vector<std::string> &args) {
    head.push_back(program);
    head.insert(head.end(), args.begin(), args.end());
    return head;
}

}  // namespace

RunResult Run(const std::string &program, const std::vector<std::string> &args) {
    return Spawn(Command(kLauncher, program, args));
}

RunResult RunHost(const std::string &program, const std::vector<std::string> &args) {
    return Spawn(Command({}, program, args));
}

RunResult RunOnTerminal(const std::string &program, const std::vector<std::string> &args) {
    RunResult result{-1, "", "", 0};
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "cannot open a pseudo-terminal";
        return result;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = Start(Command(kLauncher, program, args), nothing, slave);
    close(nothing);
    // The parent's copy has to be closed before the loop: while a slave end is open, the master
    // does not report the end and read would block after the child is gone.
    close(slave);
    char buf[4096];
    // Drained before waitpid, because a child that fills the terminal's buffer stops until someone
    // reads. If Start failed, no slave end is open and the first read ends the loop.
    for (;;) {
        const ssize_t n = read(master, buf, sizeof(buf));
        if (n > 0) {
            result.err.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;  // EIO once the child has closed the terminal
        }
    }
    close(master);
    if (pid <= 0) return result;
    int wstatus = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &wstatus, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) ADD_FAILURE() << "cannot wait for " << program;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    return result;
}

std::string CMakeCommand(const std::string &program) {
    std::string list;
    for (const std::string &item : Command(kLauncher, program, {})) {
        list += (list.empty() ? "" : ";") + item;
    }
    return list;
}

Child::Child(const std::string &program, const std::vector<std::string> &args) {
    int pipeFds[2];
    err_ = tmpfile();
    if (err_ == nullptr || pipe2(pipeFds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot create the capture files";
        return;
    }
    pid_ = Start(Command(kLauncher, program, args), pipeFds[1], fileno(err_));
    // With this write end still open in the parent, read would never see the end of the output.
    close(pipeFds[1]);
    out_ = pipeFds[0];
}

Child::~Child() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ != nullptr) fclose(err_);
}

bool Child::ReadLine(std::string &line, int timeoutMs) {
    for (;;) {
        // One read can bring several lines: after "a\nb\nc" this call returns a, the next one b
        // without touching the pipe, and c stays until its newline comes.
        if (size_t end = pending_.find('\n'); end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        pollfd p{out_, POLLIN, 0};
        int ready = poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            ADD_FAILURE() << "no line from the child within " << timeoutMs << " ms";
            return false;
        }
        char buf[4096];
        ssize_t n = read(out_, buf, sizeof(buf));
        // An unfinished last line is not returned here; it stays in pending_ and comes out through
        // Wait.
        if (n <= 0) return false;
        pending_.append(buf, static_cast<size_t>(n));
    }
}

void Child::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

RunResult Child::Wait(int timeoutMs) {
    RunResult result{-1, "", "", 0};
    if (pid_ <= 0) return result;
    int wstatus = 0;
    // waitpid has no time limit of its own, so it is asked without blocking every 10 ms, and the
    // sleeps are counted.
    for (int waitedMs = 0;; waitedMs += 10) {
        pid_t waited = waitpid(pid_, &wstatus, WNOHANG);
        if (waited == pid_) break;
        if (waited < 0 && errno != EINTR) {
            ADD_FAILURE() << "cannot wait for the child";
            return result;
        }
        if (waitedMs >= timeoutMs) {
            ADD_FAILURE() << "the child did not end within " << timeoutMs << " ms";
            kill(pid_, SIGKILL);
            waitpid(pid_, &wstatus, 0);
            break;
        }
        poll(nullptr, 0, 10);
    }
    // The id may go to another process once the child is reaped; -1 keeps Signal and the
    // destructor from killing that one.
    pid_ = -1;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    // The bytes already taken from the pipe come first, then those it still holds, which keeps the
    // output in order.
    result.out = pending_;
    pending_.clear();
    char buf[4096];
    ssize_t n;
    while ((n = read(out_, buf, sizeof(buf))) > 0) result.out.append(buf, static_cast<size_t>(n));
    result.err = ReadBack(err_);
    return result;
}

}  // namespace tools_test
