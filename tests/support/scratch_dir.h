// Scratch folders and environment variables for one test: what a test
// makes or sets here is gone again when it ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace charger_test {

// A new, empty folder "<temporary folder>/<prefix>-XXXXXX"; empty when it
// cannot be made.
inline std::string MakeScratchDir(const char *prefix) {
    std::string name =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    return mkdtemp(name.data()) != nullptr ? name : std::string();
}

// Removes a scratch folder with everything below it; quiet when it is gone.
inline void RemoveScratchDir(const std::string &dir) {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

// Sets an environment variable for its lifetime, then puts back what was
// there (or unsets it).
class ScopedEnv {
  public:
    ScopedEnv(const char *name, const std::string &value) : name_(name) {
        if (const char *old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

  private:
    const char *name_;
    std::optional<std::string> old_;
};

}  // namespace charger_test
