#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

// The threads of this process doing one owner's tasks (a pool's), and a wait
// for those tasks that lasts as long as the threads show work, as the kernel
// counts it (CPU time, bytes read or written; ThreadProgress): a task that
// computes or reads however slowly is waited for, one blocked for good (a
// share that stopped answering) is given up on after a quiet stretch.
// Thread-safe.
class WorkingThreads {
public:
    // Held by a task while it runs on its thread.
    class Mark {
    public:
        explicit Mark(WorkingThreads& owner);
        ~Mark();
        Mark(const Mark&) = delete;
        Mark& operator=(const Mark&) = delete;

    private:
        WorkingThreads& m_owner;
        pid_t m_thread;
    };

    std::vector<pid_t> threads() const;

    // Calls `waitDone(step)` (true once every task has ended) until it
    // answers true, or until no marked thread has worked for `quiet`;
    // `progressed` is told of each step in which one did. True when the
    // tasks ended.
    bool waitWhileWorking(const std::function<bool(std::chrono::milliseconds step)>& waitDone,
                          std::chrono::milliseconds quiet, const std::function<void()>& progressed = {}) const;

private:
    mutable std::mutex m_mutex;
    std::vector<pid_t> m_threads;
};
