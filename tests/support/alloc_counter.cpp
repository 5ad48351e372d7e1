/*
 * Replaces the C allocation functions so that a test can count the allocations made by its own
 * thread. Each replacement bumps a thread-local counter if an AllocScope is open on that thread,
 * then forwards to the C library's __libc_ entry points. A scope stores the counter at its start
 * and reports the difference, so nothing is ever reset. Sanitizer builds leave the allocator alone
 * and report counting as unavailable.
 */
#include "support/alloc_counter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CHARGER_NO_ALLOC_COUNTING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define CHARGER_NO_ALLOC_COUNTING 1
#endif
#endif

namespace {
// A depth rather than a flag, so that closing an inner scope leaves the outer one counting.
thread_local int tDepth = 0;
thread_local size_t tCount = 0;
}  // namespace

#ifndef CHARGER_NO_ALLOC_COUNTING

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);

static inline void Note() {
    if (tDepth > 0) ++tCount;
}

__attribute__((visibility("default"))) void *malloc(size_t n) {
    Note();
    return __libc_malloc(n);
}
__attribute__((visibility("default"))) void *calloc(size_t a, size_t b) {
    Note();
    return __libc_calloc(a, b);
}
__attribute__((visibility("default"))) void *realloc(void *p, size_t n) {
    Note();
    return __libc_realloc(p, n);
}
__attribute__((visibility("default"))) void *memalign(size_t a, size_t n) {
    Note();
    return __libc_memalign(a, n);
}
__attribute__((visibility("default"))) void *aligned_alloc(size_t a, size_t n) {
    Note();
    return __libc_memalign(a, n);
}
__attribute__((visibility("default"))) int posix_memalign(void **out, size_t a, size_t n) {
    Note();
    void *p = __libc_memalign(a, n);
    // The error is the return value, and *out stays untouched on failure.
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
__attribute__((visibility("default"))) void free(void *p) { __libc_free(p); }
}

#endif

namespace charger_test {

bool AllocCountingAvailable() {
#ifdef CHARGER_NO_ALLOC_COUNTING
    return false;
#else
    return true;
#endif
}

AllocScope::AllocScope() : start_(tCount) { ++tDepth; }
AllocScope::~AllocScope() { --tDepth; }
size_t AllocScope::Count() const { return tCount - start_; }

}  // namespace charger_test
