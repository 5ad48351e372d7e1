#include "support/subprocess.h"

#include <fcntl.h>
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

std::string ReadBack(FILE *file) {
    std::string text;
    int fd = fileno(file);
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0) text.append(buf, static_cast<size_t>(n));
    return text;
}

RunResult Spawn(const std::vector<std::string> &command) {
    const std::string &program = command.front();
    RunResult result{-1, "", ""};
    FILE *out = tmpfile();
    FILE *err = tmpfile();
    if (out == nullptr || err == nullptr) {
        ADD_FAILURE() << "cannot create the capture files";
        if (out) fclose(out);
        if (err) fclose(err);
        return result;
    }
    std::vector<char *> argv;
    for (const std::string &a : command) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(out), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(err), STDERR_FILENO);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << program << ": error " << rc;
    } else {
        int wstatus = 0;
        pid_t waited;
        do {
            waited = waitpid(pid, &wstatus, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited < 0) ADD_FAILURE() << "cannot wait for " << program;
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        result.out = ReadBack(out);
        result.err = ReadBack(err);
    }
    fclose(out);
    fclose(err);
    return result;
}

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

std::string CMakeCommand(const std::string &program) {
    std::string list;
    for (const std::string &item : Command(kLauncher, program, {})) {
        list += (list.empty() ? "" : ";") + item;
    }
    return list;
}

}  // namespace tools_test
