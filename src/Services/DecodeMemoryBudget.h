#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// Bytes of decode memory shared by parallel decoders. A decoder reserves what
// its decode is expected to hold at its peak and waits until that fits beside
// what the others hold; waiters are admitted strictly in arrival order, so a
// large decode is not starved by later small ones. A reservation larger than
// the whole budget is admitted once nothing else is held.
//
// reserve() blocks the calling thread; call it from background threads only.
class DecodeMemoryBudget {
public:
    explicit DecodeMemoryBudget(std::int64_t capacity);
    DecodeMemoryBudget(const DecodeMemoryBudget&) = delete;
    DecodeMemoryBudget& operator=(const DecodeMemoryBudget&) = delete;

    std::int64_t capacity() const { return m_capacity; }
    std::int64_t inUse() const;
    int waiting() const;

    // Holds its bytes for its lifetime.
    class Reservation {
    public:
        Reservation(DecodeMemoryBudget& budget, std::int64_t bytes);
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

    private:
        DecodeMemoryBudget* m_budget;
        std::int64_t m_bytes;
    };

private:
    std::int64_t acquire(std::int64_t bytes);
    void release(std::int64_t bytes);

    const std::int64_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int64_t m_used = 0;
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_serving = 0;
};
