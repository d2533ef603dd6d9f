#include "Editing/EncodeHeartbeat.h"

#include "Platform/QuitSignals.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace {

// What libvips 8.14 names its worker threads (the name of the thread that
// starts one is inherited).
constexpr std::string_view kWorkerName = "libvips worker";

// A small /proc file's text, or empty.
size_t readSmall(const char* path, char* text, size_t size)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    ssize_t got;
    do {
        got = ::read(fd, text, size - 1);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    return size_t(got);
}

// User and system time of thread `tid` of this process, in clock ticks; 0
// for a thread that is gone.
unsigned long long processorTime(pid_t tid)
{
    char path[64];
    char text[1024];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
    if (!readSmall(path, text, sizeof text))
        return 0;
    // After the name, which may hold spaces and parentheses: the state, then
    // numbers, utime and stime the 11th and 12th of them.
    const char* at = std::strrchr(text, ')');
    if (!at)
        return 0;
    at += 2;
    while (*at && *at != ' ')
        ++at;
    unsigned long long total = 0;
    for (int field = 1; field <= 12 && *at; ++field) {
        char* end = nullptr;
        const unsigned long long value = std::strtoull(at, &end, 10);
        if (end == at)
            return 0;
        at = end;
        if (field == 11 || field == 12)
            total += value;
    }
    return total;
}

bool isWorker(pid_t tid)
{
    char path[64];
    char name[32];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/comm", int(tid));
    const size_t got = readSmall(path, name, sizeof name);
    return got == kWorkerName.size() + 1 && std::string_view(name, got - 1) == kWorkerName;
}

template <typename Each>
void eachThread(Each each)
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return;
    while (const dirent* entry = ::readdir(tasks)) {
        char* end = nullptr;
        const long tid = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && !*end && tid > 0)
            each(pid_t(tid));
    }
    ::closedir(tasks);
}

} // namespace

EncodeHeartbeat::EncodeHeartbeat(std::chrono::milliseconds interval, Beat beat)
    : m_interval(interval), m_beat(std::move(beat)), m_thread([this] { run(); })
{
}

EncodeHeartbeat::~EncodeHeartbeat()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

EncodeHeartbeat& EncodeHeartbeat::shared()
{
    static auto* heartbeat = new EncodeHeartbeat(std::chrono::seconds(1), [](bool worked) {
        if (worked)
            QuitSignals::noteProgress();
    });
    return *heartbeat;
}

EncodeHeartbeat::Computing::Computing(EncodeHeartbeat& heartbeat) : m_heartbeat(&heartbeat), m_thread(::gettid())
{
    m_heartbeat->begin(m_thread);
}

void EncodeHeartbeat::Computing::done()
{
    if (EncodeHeartbeat* heartbeat = std::exchange(m_heartbeat, nullptr))
        heartbeat->end(m_thread);
}

void EncodeHeartbeat::begin(pid_t thread)
{
    // What the thread had used before counts as nothing.
    const unsigned long long before = processorTime(thread);
    {
        const std::lock_guard lock(m_mutex);
        if (m_computing[thread]++ == 0)
            m_seen[thread] = before;
    }
    m_changed.notify_all();
}

void EncodeHeartbeat::end(pid_t thread)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_computing.find(thread);
    if (it != m_computing.end() && --it->second == 0)
        m_computing.erase(it);
}

bool EncodeHeartbeat::look()
{
    std::map<pid_t, unsigned long long> now;
    for (const auto& [thread, count] : m_computing)
        now[thread] = processorTime(thread);
    eachThread([&](pid_t tid) {
        if (!now.count(tid) && isWorker(tid))
            now[tid] = processorTime(tid);
    });
    bool worked = false;
    for (const auto& [thread, time] : now) {
        // A thread first seen now was started since the last look.
        const auto was = m_seen.find(thread);
        if (time > (was == m_seen.end() ? 0 : was->second))
            worked = true;
    }
    m_seen = std::move(now);
    return worked;
}

void EncodeHeartbeat::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_computing.empty()) {
            m_changed.wait(lock, [this] { return m_stopping || !m_computing.empty(); });
            if (m_stopping)
                return;
            // Where the workers stand as the computation begins: what they
            // did before is no step of it. The encoding threads' own marks
            // were taken as they began.
            const std::map<pid_t, unsigned long long> marks = m_seen;
            look();
            for (const auto& [thread, time] : marks)
                m_seen[thread] = time;
        }
        if (m_changed.wait_for(lock, m_interval, [this] { return m_stopping; }))
            return;
        if (m_computing.empty()) {
            m_seen.clear();
            continue;
        }
        const bool worked = look();
        lock.unlock();
        m_beat(worked);
        lock.lock();
    }
}
