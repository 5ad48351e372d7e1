// Where the benchmark programs put their device roots: kernel attributes live
// in memory, so a memory file system stands in for them when there is one.
#pragma once

#include <android/log.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

#include "sim/world/device_root.h"

inline std::filesystem::path BenchTempDir() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// One file of a benchmark's device root: its device path and its bytes.
struct BenchFile {
    const char *path;
    std::string_view bytes;
};

// A device root in a fresh folder holding the given files (the simulated
// world's root builder), removed when the object goes. Several benchmarks of
// one program may each have their own, so a benchmark points the library at
// its root with Use() before it runs; Use() also discards the library's log
// lines.
class BenchRoot {
  public:
    BenchRoot(const char *tag, std::initializer_list<BenchFile> files) {
        if (!root_.Create(tag, BenchTempDir())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        for (const BenchFile &file : files) {
            if (!root_.WriteNode(file.path, file.bytes)) {
                std::fprintf(stderr, "cannot write %s\n", Node(file.path).c_str());
                std::exit(1);
            }
        }
    }

    const std::string &Path() const { return root_.Path(); }
    // Where the device path lies below this root.
    std::string Node(const char *devicePath) const { return root_.HostPath(devicePath); }

    void Use() const {
        root_.Use();
        __android_log_set_logger(Discard);
    }

  private:
    static void Discard(const __android_log_message *) {}

    sim_world::DeviceRoot root_;
};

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
