#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// A counting gate with a first-in-first-out wait list.
//
// Ordering guarantee: callers that find every slot taken are admitted strictly
// in the order in which they called acquire(). A released slot passes straight
// to the oldest waiter (the count of held slots does not drop in between), so a
// caller arriving later can never overtake someone already waiting.
//
// acquire() blocks the calling thread; call it from background threads only.
// Each completed acquire() must be followed by exactly one release(), from any
// thread. Waiting is not interruptible: a caller that no longer needs its slot
// takes its turn and gives it back at once.
class ConcurrencyLimiter {
public:
    explicit ConcurrencyLimiter(int limit);
    ConcurrencyLimiter(const ConcurrencyLimiter&) = delete;
    ConcurrencyLimiter& operator=(const ConcurrencyLimiter&) = delete;

    int limit() const { return m_limit; }

    void acquire();
    void release();

    // Slots held (including ones handed to a waiter that has not woken yet).
    int running() const;
    // Callers still waiting for their turn.
    int waiting() const;

    // Holds one slot for its lifetime.
    class Guard {
    public:
        explicit Guard(ConcurrencyLimiter& limiter) : m_limiter(&limiter) { m_limiter->acquire(); }
        ~Guard() { m_limiter->release(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        ConcurrencyLimiter* m_limiter;
    };

private:
    const int m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_admitted;
    int m_running = 0;
    // Waiters draw consecutive tickets; release() admits them by raising
    // m_admittedTickets, so tickets below it hold a slot.
    std::uint64_t m_issuedTickets = 0;
    std::uint64_t m_admittedTickets = 0;
};
