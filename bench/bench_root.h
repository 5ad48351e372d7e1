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
