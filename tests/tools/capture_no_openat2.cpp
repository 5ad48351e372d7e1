// Preloaded into chargerctl (LD_PRELOAD): syscall(SYS_openat2, ...) fails with
// ENOSYS, as on a kernel older than 5.6, so that capture takes its other way
// through DIR (one component at a time, O_NOFOLLOW). Every other system call
// goes to the C library's syscall() as it is.
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/syscall.h>

extern "C" __attribute__((visibility("default"))) long syscall(long number, ...) {
    va_list args;
    va_start(args, number);
    long a[6];
    for (long &arg : a) arg = va_arg(args, long);
    va_end(args);
#ifdef SYS_openat2
    if (number == SYS_openat2) {
        errno = ENOSYS;
        return -1;
    }
#endif
    using Syscall = long (*)(long, ...);
    static const Syscall real = reinterpret_cast<Syscall>(dlsym(RTLD_NEXT, "syscall"));
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
