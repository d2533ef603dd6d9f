/*
 * Leaves a small text report when a fatal signal arrives. install and setLastFatalMessage copy
 * what the report will need into fixed global buffers ahead of time, so handle can work from plain
 * bytes and the stack. On a signal, handle builds the file name, makes the folder, writes each
 * field through Writer and then leaves the process to the signal's default action. install fills
 * its buffers before it registers the handler, so the handler finds the directory already set.
 */
#include "Platform/CrashHandler.h"

#include "Platform/StateDirectory.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kPathMax = 4096;
constexpr size_t kTextMax = 1024;

char g_directory[kPathMax];
char g_version[128];
char g_fatal[kTextMax];
std::atomic_bool g_installed {false};

// Signal-safe output: fixed buffers, numbers formatted by hand.
struct Writer {
    int fd;
    void text(const char* s) const
    {
        // write may take only part of the text, so the loop moves on by n; an interrupted call is
        // tried again, and other failures drop the rest of this text.
        size_t left = std::strlen(s);
        while (left > 0) {
            const ssize_t n = ::write(fd, s, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            s += n;
            left -= size_t(n);
        }
    }
    void number(unsigned long long value) const
    {
        // Digits are filled from the end, since division yields the lowest first: 305 stores 5, 0,
        // 3 and prints from the 3. The largest 64-bit value has 20 digits, so 24 bytes hold it
        // with its terminator.
        char digits[24];
        int i = int(sizeof digits) - 1;
        digits[i] = '\0';
        do {
            digits[--i] = char('0' + value % 10);
            value /= 10;
        } while (value > 0 && i > 0);
        text(digits + i);
    }
    void hex(unsigned long long value) const
    {
        char digits[24];
        int i = int(sizeof digits) - 1;
        digits[i] = '\0';
        do {
            digits[--i] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value > 0 && i > 2);
        text("0x");
        text(digits + i);
    }
};

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "?";
    }
}

// Appends `tail` to `out` (of `size` bytes) after `used` bytes.
size_t append(char* out, size_t size, size_t used, const char* tail)
{
    // The extra 1 keeps a byte for the terminator, so a tail that is too long is cut and the
    // result stays a valid string.
    while (*tail && used + 1 < size)
        out[used++] = *tail++;
    out[used] = '\0';
    return used;
}

size_t appendNumber(char* out, size_t size, size_t used, unsigned long long value)
{
    char digits[24];
    int i = int(sizeof digits) - 1;
    digits[i] = '\0';
    do {
        digits[--i] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && i > 0);
    return append(out, size, used, digits + i);
}

// mkdir is safe in a signal handler: the folder is made when a report is
// written, so a start that ends before it can run leaves nothing behind.
void makeDirectories(const char* directory)
{
    char partial[kPathMax];
    const size_t length = std::strlen(directory);
    // Starts at 1 to skip the root slash: /a/b makes /a, then /a/b. Results are ignored because an
    // existing parent is normal.
    for (size_t i = 1; i <= length; ++i) {
        if (directory[i] == '/' || directory[i] == '\0') {
            std::memcpy(partial, directory, i);
            partial[i] = '\0';
            ::mkdir(partial, 0700);
        }
    }
}

void handle(int sig, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    char path[kPathMax + 64];
    size_t used = append(path, sizeof path, 0, g_directory);
    used = append(path, sizeof path, used, "/crash-");
    used = appendNumber(path, sizeof path, used, (unsigned long long)::time(nullptr));
    used = append(path, sizeof path, used, "-");
    used = appendNumber(path, sizeof path, used, (unsigned long long)::getpid());
    append(path, sizeof path, used, ".txt");

    makeDirectories(g_directory);
    // A name already taken, or a folder that could not be made, gives no report, but the signal
    // still ends the process.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const Writer w {fd};
        w.text("Lumvex crash report\nsignal: ");
        w.number((unsigned long long)sig);
        w.text(" ");
        w.text(signalName(sig));
        w.text("\ncode: ");
        const int code = info ? info->si_code : 0;
        if (code < 0)
            w.text("-");
        // Widening before negating keeps the lowest int from overflowing; a code of -6 prints as a
        // minus sign, then 6.
        w.number((unsigned long long)(code < 0 ? -(long long)code : code));
        if (info && sig != SIGABRT) {
            w.text("\naddress: ");
            w.hex((unsigned long long)(uintptr_t)info->si_addr);
        }
        w.text("\ntime: ");
        w.number((unsigned long long)::time(nullptr));
        w.text("\npid: ");
        w.number((unsigned long long)::getpid());
        w.text("\nversion: ");
        w.text(g_version);
        if (g_fatal[0]) {
            w.text("\nfatal: ");
            w.text(g_fatal);
        }
        w.text("\nbacktrace:\n");
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::fsync(fd);
        ::close(fd);
    }
    errno = savedErrno;
    // SA_RESETHAND put the default action back: a fault re-executes and
    // ends the process; a raised signal is raised again.
    if (!info || info->si_code <= 0)
        ::raise(sig);
}

} // namespace

namespace CrashHandler {

std::string defaultDirectory()
{
    return StateDirectory::nativePath() + "/crashes";
}

void install(const std::string& directory, const std::string& version)
{
    // At most 4031 bytes pass, which leaves room in the handler's path buffer: the prefix, two
    // numbers of up to 20 digits, the dash and the suffix need 52. A longer directory makes this
    // call change nothing.
    if (directory.size() >= kPathMax - 64)
        return;
    std::memcpy(g_directory, directory.c_str(), directory.size() + 1);
    const size_t v = std::min(version.size(), sizeof g_version - 1);
    std::memcpy(g_version, version.c_str(), v);
    g_version[v] = '\0';

    // The first backtrace() loads the unwinder; in the handler it must not.
    void* warm[4];
    ::backtrace(warm, 4);

    // Only the first call registers the alternate stack; later calls still replace the directory,
    // version and handlers.
    if (!g_installed.exchange(true)) {
        // Runaway recursion leaves no stack to run the handler on.
        static char alternate[64 * 1024];
        stack_t stack {};
        stack.ss_sp = alternate;
        stack.ss_size = sizeof alternate;
        ::sigaltstack(&stack, nullptr);
    }

    struct sigaction action {};
    action.sa_sigaction = handle;
    // SA_ONSTACK selects the alternate stack, and SA_RESETHAND keeps a second signal of the same
    // kind from entering the handler again.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int sig : kSignals)
        ::sigaction(sig, &action, nullptr);
}

void setLastFatalMessage(const char* text)
{
    if (!text)
        return;
    // Cut at 1023 bytes to keep room for the terminator. A new message replaces the one before it,
    // while a null text leaves that one in place.
    const size_t n = std::min(std::strlen(text), kTextMax - 1);
    std::memcpy(g_fatal, text, n);
    // One line in the report.
    for (size_t i = 0; i < n; ++i) {
        if (g_fatal[i] == '\n' || g_fatal[i] == '\r')
            g_fatal[i] = ' ';
    }
    g_fatal[n] = '\0';
}

} // namespace CrashHandler
