/*
 * Measures whether encoding threads and libvips workers used processor time, and reports it once
 * per interval. Computing objects register their thread through begin and end; the loop in run
 * sleeps while none is registered, takes a baseline when one arrives, then compares fresh readings
 * with the last ones at each beat. The mutex guards the counts, the readings and the stop flag.
 */
#include "Editing/EncodeHeartbeat.h"

#include "Platform/QuitSignals.h"
#include "Platform/ThreadProgress.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace {

// What libvips 8.14 names its worker threads (the name of the thread that
// starts one is inherited).
constexpr std::string_view kWorkerName = "libvips worker";

bool isWorker(pid_t tid)
{
    char path[64];
    char name[32];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/comm", int(tid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t got;
    do {
        got = ::read(fd, name, sizeof name);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    // The kernel ends comm with a newline, so the 14 characters of the name arrive as 15 bytes;
    // the length test also rejects longer names with the same start.
    return got == ssize_t(kWorkerName.size() + 1) && std::string_view(name, size_t(got) - 1) == kWorkerName;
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

// m_thread is declared last, so everything run uses is initialized before the thread starts.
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
    // The exchange makes a second call do nothing, so the destructor can follow an explicit done()
    // without lowering the count twice.
    if (EncodeHeartbeat* heartbeat = std::exchange(m_heartbeat, nullptr))
        heartbeat->end(m_thread);
}

void EncodeHeartbeat::begin(pid_t thread)
{
    // What the thread had used before counts as nothing.
    const ThreadProgress::Reading before = ThreadProgress::ofThread(thread).value_or(ThreadProgress::Reading{});
    {
        const std::lock_guard lock(m_mutex);
        // Only the thread's first encode sets the mark; a nested one raises the count and leaves
        // the mark alone.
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
    std::map<pid_t, ThreadProgress::Reading> now;
    const auto read = [&](pid_t thread) {
        if (const std::optional<ThreadProgress::Reading> reading = ThreadProgress::ofThread(thread))
            now[thread] = *reading;
    };
    for (const auto& [thread, count] : m_computing)
        read(thread);
    eachThread([&](pid_t tid) {
        if (!now.count(tid) && isWorker(tid))
            read(tid);
    });
    bool worked = false;
    for (const auto& [thread, reading] : now) {
        // A thread first seen now was started since the last look.
        const auto was = m_seen.find(thread);
        if (ThreadProgress::advanced(was == m_seen.end() ? ThreadProgress::Reading{} : was->second, reading, m_interval))
            worked = true;
    }
    // Replacing the whole map drops threads that have ended, so a reused thread id starts from
    // nothing.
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
            const std::map<pid_t, ThreadProgress::Reading> marks = m_seen;
            // look() overwrites the encoding threads' marks too, so they are put back: a thread at
            // 40 ms in begin and 90 ms here keeps 40, and those 50 ms count in the first beat.
            look();
            for (const auto& [thread, time] : marks)
                m_seen[thread] = time;
        }
        // The predicate tests only the stop flag, so the notification from begin doesn't shorten a
        // beat.
        if (m_changed.wait_for(lock, m_interval, [this] { return m_stopping; }))
            return;
        if (m_computing.empty()) {
            m_seen.clear();
            continue;
        }
        const bool worked = look();
        // Released for the callback, so begin and end don't wait for it.
        lock.unlock();
        m_beat(worked);
        lock.lock();
    }
}
