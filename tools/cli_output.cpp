#include "cli_output.h"

#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

namespace chargerctl {
namespace {

// Ends the process by the signal itself, as its default action would have: the
// handler goes back to the default and the signal is raised again, so that the
// parent (a shell loop, a supervisor) sees a death by the signal, not an exit.
// Only async-signal-safe calls; the exit is there in case the signal is
// ignored after all.
[[noreturn]] void DieBySignalNow(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    raise(signal);  // pending while blocked; delivered when unblocked below
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + signal);
}

// SIGINT and SIGTERM end a reading command at once, even inside a read that
// blocks, by the signal. They wait while output is written, so what was
// printed is whole lines.
void EndOnSignal(int signal) { DieBySignalNow(signal); }

sigset_t StopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

std::recursive_mutex gOutputMutex;

// The temporary file of the ReplaceFile under way (empty: none), held from
// its creation to its rename or removal, so that a stop signal's thread finds
// either no temporary file or one that it may remove.
std::mutex gTemporaryMutex;
std::string gTemporary;

// The tool's own texts (units, help) in the locale's character set: UTF-8,
// or ASCII stand-ins for any other. Node values are printed as they are.
bool gUtf8Output = true;

}  // namespace

void DieBySignal(int signal) {
    std::fflush(stdout);
    DieBySignalNow(signal);
}

void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void EndOnStopSignals() {
    struct sigaction action {};
    action.sa_handler = EndOnSignal;
    action.sa_mask = StopSignals();
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

OutputLock::OutputLock() : lock_(gOutputMutex) {}

void EndOnStopSignalsAfter(std::function<void()> last) {
    const sigset_t stop = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::thread([stop, last = std::move(last)] {
        int signal = SIGTERM;
        sigwait(&stop, &signal);
        OutputLock hold;
        last();
        std::fflush(stdout);
        DieBySignalNow(signal);
    }).detach();
}

void DropReplacementForExit() {
    gTemporaryMutex.lock();  // kept: no ReplaceFile goes on before the process ends
    if (!gTemporary.empty()) unlink(gTemporary.c_str());
}

bool ReplaceFile(const std::string &path, std::string_view bytes, std::string &error) {
    const std::filesystem::path target(path);
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::unique_lock hold(gTemporaryMutex);
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = strerror(errno);
        return false;
    }
    gTemporary = temporary;
    hold.unlock();
    const mode_t mask = umask(0);  // the mode a new file gets
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    hold.lock();
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        error = strerror(saved);
        unlink(temporary.c_str());
    }
    gTemporary.clear();
    return ok;
}

// Writes text out at once, the stop signals held meanwhile; false when the
// output cannot take it.
bool Emit(std::string_view text) {
    OutputLock hold;
    const sigset_t stop = StopSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &stop, &before);
    Print(text);
    const bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok;
}

bool LocaleIsUtf8() {
    const char *current = setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    bool utf8 = false;
    if (setlocale(LC_CTYPE, "") != nullptr) {
        const char *codeset = nl_langinfo(CODESET);
        utf8 =
            codeset != nullptr && (strcmp(codeset, "UTF-8") == 0 || strcmp(codeset, "utf8") == 0);
    }
    setlocale(LC_CTYPE, saved.c_str());  // the library's conversions keep their locale
    return utf8;
}

std::string ForOutput(std::string text) {
    if (gUtf8Output) return text;
    struct Stand {
        std::string_view utf8;
        std::string_view ascii;
    };
    constexpr Stand kStands[] = {{"\u00b0C", "deg C"}, {"\u00b5", "u"}};
    for (const Stand &stand : kStands) {
        for (size_t at = text.find(stand.utf8); at != std::string::npos;
             at = text.find(stand.utf8, at + stand.ascii.size())) {
            text.replace(at, stand.utf8.size(), stand.ascii);
        }
    }
    return text;
}

void PrintError(std::string_view message) {
    std::string line = "chargerctl: " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void SetUtf8Output(bool utf8) { gUtf8Output = utf8; }

}  // namespace chargerctl
