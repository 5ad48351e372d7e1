// Where the benchmark programs put their device roots: kernel attributes live
// in memory, so a memory file system stands in for them when there is one.
#pragma once

#include <filesystem>
#include <system_error>

inline std::filesystem::path BenchTempDir() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// What the library's host seam does to open a node below a device root, so
// that the bare-system-call side of a pair pays the simulated device's cost
// too: open, then, for a regular file, a shared lock to read or an exclusive
// lock and a truncation to write (a kernel attribute needs neither).
inline int OpenLikeHostRoot(const char *path, int flags) {
    int fd = open(path, flags | O_CLOEXEC);
    if (fd < 0) return fd;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const bool writing = (flags & O_ACCMODE) != O_RDONLY;
        (void)flock(fd, writing ? LOCK_EX : LOCK_SH);
        if (writing) (void)ftruncate(fd, 0);
    }
    return fd;
}
