// Counts heap allocations made on the calling thread while a scope is open.
// Link the test program with charger_alloc_counter (ALLOC_COUNTING).
#pragma once

#include <cstddef>

namespace charger_test {

// False in sanitizer builds, where the allocator cannot be replaced; tests
// then skip (GTEST_SKIP) instead of asserting.
bool AllocCountingAvailable();

class AllocScope {
  public:
    AllocScope();
    ~AllocScope();
    AllocScope(const AllocScope &) = delete;
    AllocScope &operator=(const AllocScope &) = delete;
    // Allocations (malloc, calloc, realloc, aligned forms, operator new) so far.
    size_t Count() const;

  private:
    size_t start_;
};

}  // namespace charger_test
