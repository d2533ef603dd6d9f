#pragma once

#include <atomic>
#include <memory>

// A shared cancellation flag. Copies share one flag: the owner of a task keeps
// one copy and cancels it, the task polls its own copy.
class CancellationToken {
public:
    CancellationToken() : m_flag(std::make_shared<std::atomic_bool>(false)) {}

    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_flag->load(std::memory_order_relaxed); }

    // A token nobody can cancel, for callers that never cancel.
    static const CancellationToken& never();

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};
