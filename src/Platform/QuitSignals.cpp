#include "Platform/QuitSignals.h"

#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/auxv.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace QuitSignals {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Not a signal's number: the state changed, look again.
constexpr unsigned char kWake = 0;

int g_pipe[2] = {-1, -1};
// How often a quit's interface thread is looked at, from how long after the
// quit or the signal on (most quits are over by then and are never looked at).
constexpr std::chrono::milliseconds kLook{100};
constexpr std::chrono::milliseconds kLookAfter{250};

// The dynamic loader's writable memory, where its locks live: read at
// install, before any load can be under way.
struct Span {
    uintptr_t from = 0;
    uintptr_t to = 0;
};
// Never destroyed: the thread reads it while the exit handlers run.
std::vector<Span>& loaderData()
{
    static auto* spans = new std::vector<Span>;
    return *spans;
}

void findLoaderData()
{
    const uintptr_t base = uintptr_t(::getauxval(AT_BASE));
    if (!base)
        return; // linked statically: no loader
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            if (info->dlpi_addr != *static_cast<const uintptr_t*>(data))
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W))
                    loaderData().push_back({info->dlpi_addr + segment.p_vaddr,
                                            info->dlpi_addr + segment.p_vaddr + segment.p_memsz});
            }
            return 1;
        },
        const_cast<uintptr_t*>(&base));
}

// Whether thread `tid` waits on a lock in the loader's memory.
bool waitsOnTheLoader(pid_t tid)
{
    if (!tid || loaderData().empty())
        return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", int(tid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[256];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return false;
    text[got] = '\0';
    char* end = nullptr;
    const long call = std::strtol(text, &end, 10);
    if (end == text || call != SYS_futex)
        return false;
    const uintptr_t address = uintptr_t(std::strtoull(end, nullptr, 16));
    for (const Span& span : loaderData()) {
        if (address >= span.from && address < span.to)
            return true;
    }
    return false;
}

// What the process's other threads have done so far: CPU time, pages read
// in and bytes read, summed over every thread but `skip` (the watchdog's
// own reads of /proc would count). A load that progresses (relocating,
// running constructors, faulting pages in from a cold disk) moves it; one
// held by a FIFO or a dead mount does not. Raw system calls only: a thread
// frozen in a load may hold malloc's or stdio's lock.
struct Effort {
    unsigned long long cpu = 0;
    unsigned long long faults = 0;
    unsigned long long read = 0;
    int threads = 0;
    bool operator==(const Effort&) const = default;
};

// The text of a small /proc file, or empty.
size_t readSmall(const char* path, char* text, size_t size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t got = ::read(fd, text, size - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    return size_t(got);
}

void addTaskEffort(pid_t tid, Effort& effort)
{
    char path[64];
    char text[1024];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
    if (readSmall(path, text, sizeof text)) {
        // After the name, which may hold spaces and parentheses: the
        // state, then numbers (minflt is the 7th of them, majflt the 9th,
        // utime and stime the 11th and 12th).
        if (const char* at = std::strrchr(text, ')')) {
            at += 2;
            while (*at && *at != ' ')
                ++at;
            for (int field = 1; field <= 12 && *at; ++field) {
                char* end = nullptr;
                const unsigned long long value = std::strtoull(at, &end, 10);
                if (end == at)
                    break;
                at = end;
                if (field == 7 || field == 9)
                    effort.faults += value;
                else if (field == 11 || field == 12)
                    effort.cpu += value;
            }
        }
    }
    std::snprintf(path, sizeof path, "/proc/self/task/%d/io", int(tid));
    if (readSmall(path, text, sizeof text)) {
        for (const char* key : {"rchar: ", "read_bytes: "}) {
            if (const char* at = std::strstr(text, key))
                effort.read += std::strtoull(at + std::strlen(key), nullptr, 10);
        }
    }
    ++effort.threads;
}

Effort othersEffort(pid_t skip)
{
    Effort effort;
    const int fd = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return effort;
    alignas(8) char buffer[4096];
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (long at = 0; at < got;) {
            struct Entry {
                uint64_t inode;
                int64_t next;
                unsigned short length;
                unsigned char type;
                char name[1];
            };
            const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
            at += entry->length;
            char* end = nullptr;
            const long tid = std::strtol(entry->name, &end, 10);
            if (end == entry->name || *end || tid <= 0 || pid_t(tid) == skip)
                continue;
            addTaskEffort(pid_t(tid), effort);
        }
    }
    ::close(fd);
    return effort;
}

struct State {
    std::mutex mutex;
    QObject* context = nullptr; // cleared by its owner before it goes
    std::function<void(int)> receiver;
    std::function<void()> lastSave;
    int signal = 0; // the first one taken
    Clock::time_point signalAt;
    bool handedOver = false;
    bool loopRunning = false;
    Clock::time_point loopAt;
    std::optional<Clock::time_point> quitAt;
    std::optional<int> savedStatus;
    pid_t interfaceThread = 0;
};

// The last step of work a quit waits for, in Clock ticks.
std::atomic<Clock::rep> g_lastProgress{0};

// Outlives main: the thread reads it to the process's end.
State& state()
{
    static State* s = new State;
    return *s;
}

extern "C" void onQuitSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void wake()
{
    if (g_pipe[1] < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &kWake, 1);
}

// Under the lock: the receiver is asked on its own thread, in a later turn.
void handOver(State& s)
{
    if (s.handedOver || !s.signal || !s.context || !s.receiver)
        return;
    s.handedOver = true;
    QMetaObject::invokeMethod(
        s.context,
        [receiver = s.receiver, signal = s.signal] { receiver(signal); }, Qt::QueuedConnection);
}

void writeError(const char* text)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

[[noreturn]] void forceEnd(const char* why = nullptr)
{
    State& s = state();
    std::function<void()> save;
    std::optional<int> status;
    int signal = 0;
    bool began = false;
    {
        const std::lock_guard lock(s.mutex);
        save = s.lastSave;
        status = s.savedStatus;
        signal = s.signal;
        began = s.quitAt.has_value();
    }
    writeError(why     ? why
               : began ? "Lumvex: the quit did not finish in time; ending now\n"
                       : "Lumvex: the interface did not answer the quit signal; ending now\n");
    if (!status && save)
        save();
    // Not stdio's: a frozen thread may hold its lock.
    ::_exit(status ? *status : signal ? 128 + signal : 1);
}

// The quit's limit counts from its last step of work, or from its start.
Clock::time_point quitDeadline(Clock::time_point quitAt)
{
    const Clock::time_point progress{Clock::duration(g_lastProgress.load(std::memory_order_relaxed))};
    return std::max(quitAt, progress) + kQuitLimit;
}

std::optional<Clock::time_point> deadline(const State& s)
{
    if (s.savedStatus)
        return s.quitAt ? std::optional(quitDeadline(*s.quitAt)) : std::nullopt;
    if (s.quitAt)
        return quitDeadline(*s.quitAt);
    if (!s.signal)
        return std::nullopt;
    if (!s.loopRunning)
        return s.signalAt + kStartLimit;
    return std::max(s.signalAt, s.loopAt) + kAnswerLimit;
}

void watch()
{
    State& s = state();
    const pid_t self = pid_t(::gettid());
    // Since when the interface has waited on the loader while nothing else
    // moved, and what the other threads had done then.
    std::optional<Clock::time_point> onTheLoaderSince;
    Effort effortThen;
    for (;;) {
        std::optional<Clock::time_point> until;
        std::optional<Clock::time_point> lookFrom;
        pid_t watched = 0;
        {
            const std::lock_guard lock(s.mutex);
            until = deadline(s);
            // A quit under way, or a signal the interface has yet to answer.
            if (s.quitAt)
                lookFrom = *s.quitAt + kLookAfter;
            else if (s.signal && s.loopRunning)
                lookFrom = std::max(s.signalAt, s.loopAt) + kLookAfter;
            if (lookFrom && Clock::now() >= *lookFrom)
                watched = s.interfaceThread;
        }
        int timeout = -1;
        if (until) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*until - Clock::now()).count();
            if (left <= 0)
                forceEnd();
            timeout = int(std::min<long long>(left, 1 << 30));
        }
        // An interface held by the loader's lock by a load that never
        // returns never goes on: the quit ends once the wait has lasted with
        // nothing moving, not at the deadline. A slow load that works (a
        // cold disk, a driver's constructors) is waited for.
        if (watched && waitsOnTheLoader(watched)) {
            const auto now = Clock::now();
            const Effort effort = othersEffort(self);
            if (!onTheLoaderSince || !(effort == effortThen)) {
                onTheLoaderSince = now;
                effortThen = effort;
            } else if (now - *onTheLoaderSince >= kLoaderWait) {
                forceEnd("Lumvex: the interface waits on the dynamic loader, held by a load that does not return; ending now\n");
            }
        } else {
            onTheLoaderSince.reset();
        }
        if (lookFrom) {
            const auto toLook = std::max<long long>(
                watched ? kLook.count()
                        : std::chrono::duration_cast<std::chrono::milliseconds>(*lookFrom - Clock::now()).count() + 1,
                1);
            timeout = timeout < 0 ? int(toLook) : int(std::min<long long>(timeout, toLook));
        }
        pollfd ready{g_pipe[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, timeout);
        if (polled <= 0)
            continue;
        unsigned char bytes[16];
        const ssize_t got = ::read(g_pipe[0], bytes, sizeof bytes);
        const std::lock_guard lock(s.mutex);
        for (ssize_t i = 0; i < got; ++i) {
            if (bytes[i] == kWake || s.signal || s.quitAt)
                continue;
            s.signal = bytes[i];
            s.signalAt = Clock::now();
            handOver(s);
        }
    }
}

} // namespace

bool install()
{
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe2(g_pipe, O_CLOEXEC) != 0)
        return false;
    findLoaderData();
    try {
        std::thread(watch).detach();
    } catch (const std::system_error&) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kQuitSignals)
        ::sigaction(s, &action, nullptr);
    return true;
}

bool isInstalled()
{
    return g_pipe[0] >= 0;
}

void setReceiver(QObject* context, std::function<void(int)> quit)
{
    State& s = state();
    {
        const std::lock_guard lock(s.mutex);
        s.context = context;
        s.receiver = context ? std::move(quit) : nullptr;
        if (context)
            s.interfaceThread = pid_t(::gettid());
        handOver(s);
    }
    if (!context)
        return;
    // The first turn of the loop: from then on a frozen interface is told
    // from a busy start.
    QTimer::singleShot(0, context, [] {
        State& s = state();
        {
            const std::lock_guard lock(s.mutex);
            if (s.loopRunning)
                return;
            s.loopRunning = true;
            s.loopAt = Clock::now();
        }
        wake();
    });
}

void setLastSave(std::function<void()> save)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.lastSave = std::move(save);
}

void quitBegan()
{
    if (!isInstalled())
        return;
    State& s = state();
    {
        const std::lock_guard lock(s.mutex);
        if (s.quitAt)
            return;
        s.quitAt = Clock::now();
    }
    wake();
}

void noteProgress()
{
    g_lastProgress.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void quitSaved(int status)
{
    if (!isInstalled())
        return;
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.savedStatus = status;
}

void endNow(int status)
{
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace QuitSignals
