/*
 * Turns the kernel's /proc accounts into a yes or no on whether a thread or process did work
 * between two looks. The folder of the thread or process is read into a Reading of CPU time and
 * bytes, and advanced() compares two of these. An object keeps its last Reading and two times,
 * that of the last check and that of the last progress; check() moves them on, and quietFor() only
 * subtracts them, so its answer changes only through check().
 */
#include "Platform/ThreadProgress.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A whole small /proc file into `buffer`, terminated; false when it is gone.
bool readSmall(const char* path, char* buffer, size_t size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t used = 0;
    // One byte is kept back for the terminator, so a longer file is cut at size - 1 bytes.
    while (used + 1 < size) {
        const ssize_t got = ::read(fd, buffer + used, size - 1 - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += size_t(got);
    }
    ::close(fd);
    buffer[used] = '\0';
    return used > 0;
}

std::optional<std::chrono::nanoseconds> cpuOf(const char* folder)
{
    char path[96];
    char text[1024];
    // Nanoseconds on the CPU, the first field.
    std::snprintf(path, sizeof path, "%s/schedstat", folder);
    if (readSmall(path, text, sizeof text)) {
        char* end = nullptr;
        const unsigned long long ns = std::strtoull(text, &end, 10);
        if (end != text)
            return std::chrono::nanoseconds(ns);
    }
    // Kernels without it: utime and stime, fields 14 and 15, counted after
    // the name in parentheses (which may hold spaces and parentheses).
    std::snprintf(path, sizeof path, "%s/stat", folder);
    if (!readSmall(path, text, sizeof text))
        return std::nullopt;
    // The last parenthesis ends the name: for "12 (a) b) S 1" the search passes over the one
    // inside the name.
    const char* p = std::strrchr(text, ')');
    if (!p)
        return std::nullopt;
    ++p;
    unsigned long long user = 0, system = 0;
    // State is field 3; utime is the 12th field after it.
    if (std::sscanf(p, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return std::nullopt;
    static const long tick = ::sysconf(_SC_CLK_TCK);
    // With 100 ticks a second one tick is 10,000,000 ns, so user 3 and system 2 give 50 ms.
    return std::chrono::nanoseconds((user + system) * (1000000000ULL / unsigned(tick > 0 ? tick : 100)));
}

// rchar and wchar; 0 where io cannot be read (a kernel without task
// accounting), which leaves the CPU time to tell.
std::uint64_t bytesOf(const char* folder)
{
    char path[96];
    char text[512];
    std::snprintf(path, sizeof path, "%s/io", folder);
    if (!readSmall(path, text, sizeof text))
        return 0;
    std::uint64_t total = 0;
    for (const char* key : {"rchar:", "wchar:"}) {
        if (const char* at = std::strstr(text, key))
            total += std::strtoull(at + std::strlen(key), nullptr, 10);
    }
    return total;
}

std::optional<ThreadProgress::Reading> readingOf(const char* folder)
{
    // The CPU time decides whether there is a reading at all; an unreadable io file only leaves
    // the bytes at 0.
    const std::optional<std::chrono::nanoseconds> cpu = cpuOf(folder);
    if (!cpu)
        return std::nullopt;
    return ThreadProgress::Reading{*cpu, bytesOf(folder)};
}

} // namespace

pid_t ThreadProgress::currentThread()
{
    return pid_t(::syscall(SYS_gettid));
}

std::optional<ThreadProgress::Reading> ThreadProgress::ofThread(pid_t thread)
{
    char folder[64];
    std::snprintf(folder, sizeof folder, "/proc/self/task/%d", int(thread));
    return readingOf(folder);
}

std::optional<ThreadProgress::Reading> ThreadProgress::ofProcess(pid_t process)
{
    char folder[64];
    std::snprintf(folder, sizeof folder, "/proc/%d", int(process));
    return readingOf(folder);
}

bool ThreadProgress::advanced(const Reading& before, const Reading& after, std::chrono::steady_clock::duration apart)
{
    if (after.bytes != before.bytes)
        return true;
    const std::chrono::nanoseconds cpu = after.cpu - before.cpu;
    // Both floors must be met. Over 200 ms the share asks for 2 ms, so 1 ms of CPU is noise; over
    // 10 ms the share is just 0.1 ms and kLeastWork decides.
    return cpu >= kLeastWork && cpu * 100 >= std::chrono::duration_cast<std::chrono::nanoseconds>(apart) * kLeastSharePercent;
}

ThreadProgress::ThreadProgress(pid_t thread) : ThreadProgress(thread, false) {}

ThreadProgress ThreadProgress::forProcess(pid_t process)
{
    return ThreadProgress(process, true);
}

// m_checkedAt copies m_progressAt, which needs the header to declare m_progressAt first. Both
// start equal, so quietFor() is zero until the first check().
ThreadProgress::ThreadProgress(pid_t id, bool process)
    : m_id(id)
    , m_process(process)
    , m_progressAt(std::chrono::steady_clock::now())
    , m_checkedAt(m_progressAt)
{
    const std::optional<Reading> first = read();
    m_ended = !first;
    if (first)
        m_last = *first;
}

std::optional<ThreadProgress::Reading> ThreadProgress::read() const
{
    return m_process ? ofProcess(m_id) : ofThread(m_id);
}

bool ThreadProgress::check()
{
    const auto previous = m_checkedAt;
    m_checkedAt = std::chrono::steady_clock::now();
    const std::optional<Reading> now = read();
    m_ended = !now;
    // m_checkedAt has already moved while m_progressAt stays, so quietFor() goes on growing for a
    // thread that is gone.
    if (!now)
        return false;
    const bool worked = advanced(m_last, *now, m_checkedAt - previous);
    m_last = *now;
    if (worked)
        m_progressAt = m_checkedAt;
    return worked;
}

std::chrono::steady_clock::duration ThreadProgress::quietFor() const
{
    return m_checkedAt - m_progressAt;
}
