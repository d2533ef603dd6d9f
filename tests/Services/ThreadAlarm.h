#pragma once

#include <csignal>
#include <ctime>

#include <unistd.h>

// Raises `signal` on the thread that makes it every `intervalNanoseconds`,
// until destroyed. A thread kept off the CPU takes the signal as soon as it
// runs again, so the handler sees the thread's own state at least once per
// interval of its running, however a loaded machine schedules the threads
// around it. A watcher thread spinning on shared state has no such promise:
// it may not run again until the work it watches has ended. The handler runs
// on the working thread and must be async-signal-safe.
class ThreadAlarm {
public:
    ThreadAlarm(int signal, void (*handler)(int), long intervalNanoseconds = 200000) : m_signal(signal)
    {
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, &m_previous);
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = signal;
        event._sigev_un._tid = ::gettid();
        m_created = ::timer_create(CLOCK_MONOTONIC, &event, &m_timer) == 0;
        if (m_created) {
            itimerspec every{};
            every.it_value.tv_nsec = intervalNanoseconds;
            every.it_interval.tv_nsec = intervalNanoseconds;
            m_armed = ::timer_settime(m_timer, 0, &every, nullptr) == 0;
        }
    }

    // On the thread that made it: a signal still pending is taken on the way
    // back from timer_delete, before the old handler returns.
    ~ThreadAlarm()
    {
        if (m_created)
            ::timer_delete(m_timer);
        ::sigaction(m_signal, &m_previous, nullptr);
    }

    ThreadAlarm(const ThreadAlarm&) = delete;
    ThreadAlarm& operator=(const ThreadAlarm&) = delete;

    bool armed() const { return m_armed; }

private:
    int m_signal;
    struct sigaction m_previous {};
    timer_t m_timer{};
    bool m_created = false;
    bool m_armed = false;
};
