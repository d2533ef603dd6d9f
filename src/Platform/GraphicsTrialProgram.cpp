// lumvex-graphics-trial: makes an OpenGL context on the display, as the
// video's render thread would, and says how it went on the descriptor it is
// given (see GraphicsDriverTrial), one line:
//   made RENDERER      the context is current and answers
//   failed REASON      no context could be made
//   working            still loading, and doing work (now and then)
//   waiting FILE       still loading after the limit without work, in a
//                      call on FILE
//   fault SIGNAL FILE  a crash, at an address in FILE's mapping
// Only Qt's GUI module: Lumvex's own start would cost as much again.
#include "Platform/ThreadProgress.h"
#include "Platform/WaitingFile.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int g_channel = -1;

void say(const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t wrote = ::write(g_channel, text, length);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        text += wrote;
        length -= size_t(wrote);
    }
}

void sayLine(const QByteArray& line)
{
    const QByteArray whole = line + '\n';
    say(whole.constData(), size_t(whole.size()));
}

// --- In the fault handler: only calls that are safe in one. ---

bool readHex(const char*& p, uintptr_t* value)
{
    uintptr_t v = 0;
    const char* start = p;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            v = v * 16 + uintptr_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v * 16 + uintptr_t(c - 'a' + 10);
        else
            break;
    }
    *value = v;
    return p != start;
}

// The file mapped at `address`, from a line of /proc/self/maps
// ("start-end perms offset dev inode path"): its path, or null.
const char* mappedFile(const char* line, uintptr_t address)
{
    uintptr_t start = 0;
    uintptr_t end = 0;
    const char* p = line;
    if (!readHex(p, &start) || *p++ != '-' || !readHex(p, &end))
        return nullptr;
    if (address < start || address >= end)
        return nullptr;
    // Nothing before the path holds a slash.
    const char* path = std::strchr(p, '/');
    return path;
}

char g_line[PATH_MAX + 256];
char g_chunk[4096];
char g_said[PATH_MAX + 64];

void append(size_t& at, const char* text)
{
    while (*text && at < sizeof g_said - 2)
        g_said[at++] = *text++;
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    default: return "SIGNAL";
    }
}

void onFault(int signal, siginfo_t* info, void*)
{
    // No core file and no crash record of the system's reporter: a crash
    // here is the answer, not a fault to report.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    size_t at = 0;
    append(at, "fault ");
    append(at, signalName(signal));
    const bool atAddress = signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
    const int maps = atAddress ? ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC) : -1;
    if (maps >= 0) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
        size_t used = 0;
        const char* found = nullptr;
        ssize_t got;
        while (!found && (got = ::read(maps, g_chunk, sizeof g_chunk)) > 0) {
            for (ssize_t i = 0; i < got && !found; ++i) {
                if (g_chunk[i] != '\n') {
                    if (used < sizeof g_line - 1)
                        g_line[used++] = g_chunk[i];
                    continue;
                }
                g_line[used] = '\0';
                used = 0;
                found = mappedFile(g_line, address);
            }
        }
        ::close(maps);
        if (found) {
            append(at, " ");
            append(at, found);
        }
    }
    g_said[at++] = '\n';
    say(g_said, at);
    // Reset to the default by SA_RESETHAND: delivered as the handler
    // returns (or the faulting access runs again), it ends the process.
    ::raise(signal);
}

void catchFaults()
{
    static std::vector<char> stack(1 << 16);
    stack_t alternate{};
    alternate.ss_sp = stack.data();
    alternate.ss_size = stack.size();
    ::sigaltstack(&alternate, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS})
        ::sigaction(signal, &action, nullptr);
}

// Tells, once the main thread has done no work for `limit` (no CPU time,
// no bytes: a load blocked for good) with the context not made, which file
// it waits on; while it works, however slowly on a busy machine, says so
// now and then, so the trial's caller waits on. Started before the driver's
// load, which may hold the loader's lock for ever (no thread could start
// after it).
class Watch {
public:
    Watch(pid_t mainThread, std::chrono::milliseconds limit)
        : m_work(mainThread)
        , m_thread([this, mainThread, limit] { watch(mainThread, limit); })
    {
    }
    ~Watch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    static constexpr std::chrono::milliseconds kLook{100};
    static constexpr std::chrono::milliseconds kTell{1000};

    void watch(pid_t mainThread, std::chrono::milliseconds limit)
    {
        auto toldAt = std::chrono::steady_clock::now();
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_done.wait_for(lock, kLook, [this] { return m_finished; }))
                return;
            const bool worked = m_work.check();
            if (m_work.ended() || m_work.quietFor() >= limit) {
                lock.unlock();
                sayLine("waiting " + QFile::encodeName(WaitingFile::of(mainThread)));
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            if (worked && now - toldAt >= kTell) {
                sayLine("working");
                toldAt = now;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    // Read first here: nothing it calls is looked up for the first time
    // while the driver's load holds the loader.
    ThreadProgress m_work;
    std::thread m_thread;
};

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s --channel FD --limit MILLISECONDS [-platform NAME]\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    // Ends with the thread that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);

    const char* platform = nullptr;
    long limit = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--channel") == 0)
            g_channel = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--limit") == 0)
            limit = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "-platform") == 0)
            platform = argv[i + 1];
        else
            return usage(argv[0]);
    }
    // Never a standard stream: what the driver prints goes there.
    if (g_channel <= STDERR_FILENO || ::fcntl(g_channel, F_GETFD) < 0 || limit <= 0)
        return usage(argv[0]);
    ::fcntl(g_channel, F_SETFD, FD_CLOEXEC);
    catchFaults();

    // Once here before the watch starts: Qt takes the first thread that
    // uses it for the main one, and nothing the watch calls at the limit is
    // looked up for the first time then.
    const pid_t mainThread = pid_t(::gettid());
    WaitingFile::of(mainThread);
    const Watch watch(mainThread, std::chrono::milliseconds(limit));
    std::vector<char*> qtArguments{argv[0]};
    char platformOption[] = "-platform";
    if (platform) {
        qtArguments.push_back(platformOption);
        qtArguments.push_back(const_cast<char*>(platform));
    }
    qtArguments.push_back(nullptr);
    int qtCount = int(qtArguments.size()) - 1;
    QGuiApplication app(qtCount, qtArguments.data());

    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (!context.create()) {
        sayLine("failed no OpenGL context on " + QGuiApplication::platformName().toUtf8());
        std::_Exit(1);
    }
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) {
        sayLine("failed the context cannot be made current");
        std::_Exit(1);
    }
    const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    if (!renderer) {
        sayLine("failed the context does not answer");
        std::_Exit(1);
    }
    sayLine(QByteArray("made ") + renderer);
    // What the driver started needs no orderly end.
    std::_Exit(0);
}
