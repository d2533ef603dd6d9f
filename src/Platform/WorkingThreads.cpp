/*
 * Keeps a list of threads at work and lets a caller wait as long as one of them still makes
 * progress. A Mark enters its thread when made and takes it out when destroyed. waitWhileWorking()
 * copies the list at each step, compares each thread's reading with the one before, and gives up
 * once none has advanced for `quiet`.
 */
#include "Platform/WorkingThreads.h"

#include "Platform/ThreadProgress.h"

#include <algorithm>
#include <map>

WorkingThreads::Mark::Mark(WorkingThreads& owner)
    : m_owner(owner)
    , m_thread(ThreadProgress::currentThread())
{
    const std::lock_guard lock(m_owner.m_mutex);
    m_owner.m_threads.push_back(m_thread);
}

WorkingThreads::Mark::~Mark()
{
    const std::lock_guard lock(m_owner.m_mutex);
    // Removes a single entry: with two Marks on one thread its id is listed twice, and the other
    // still counts.
    const auto found = std::find(m_owner.m_threads.begin(), m_owner.m_threads.end(), m_thread);
    if (found != m_owner.m_threads.end())
        m_owner.m_threads.erase(found);
}

std::vector<pid_t> WorkingThreads::threads() const
{
    const std::lock_guard lock(m_mutex);
    // A copy, so the /proc reads run without the mutex and hold up no Mark.
    return m_threads;
}

bool WorkingThreads::waitWhileWorking(const std::function<bool(std::chrono::milliseconds)>& waitDone,
                                      std::chrono::milliseconds quiet,
                                      const std::function<void()>& progressed) const
{
    using Clock = std::chrono::steady_clock;
    // Short enough that a task ending is noticed at once, long enough that
    // a working thread's share of the processor shows above the noise.
    const auto step = std::clamp(quiet / 5, std::chrono::milliseconds(20), std::chrono::milliseconds(200));
    std::map<pid_t, ThreadProgress::Reading> seen;
    auto readAll = [&] {
        std::map<pid_t, ThreadProgress::Reading> now;
        for (const pid_t thread : threads()) {
            if (const std::optional<ThreadProgress::Reading> reading = ThreadProgress::ofThread(thread))
                now.emplace(thread, *reading);
        }
        return now;
    };
    seen = readAll();
    Clock::time_point readAt = Clock::now();
    Clock::time_point lastWork = readAt;
    for (;;) {
        // A `quiet` of 500 ms gives steps of 100 ms; 5 s is clamped to 200 ms.
        if (waitDone(step))
            return true;
        const Clock::time_point at = Clock::now();
        std::map<pid_t, ThreadProgress::Reading> now = readAll();
        bool worked = false;
        for (const auto& [thread, reading] : now) {
            const auto before = seen.find(thread);
            // A thread that took a task since the last reading has nothing to
            // compare with yet.
            if (before != seen.end() && ThreadProgress::advanced(before->second, reading, at - readAt))
                worked = true;
        }
        seen = std::move(now);
        readAt = at;
        if (worked) {
            lastWork = at;
            if (progressed)
                progressed();
        } else if (at - lastWork >= quiet) {
            // One last look without waiting, as the task may have ended while the readings were
            // taken.
            return waitDone(std::chrono::milliseconds(0));
        }
    }
}
