/*
 * Shares out a fixed byte capacity through a ticket queue. A Reservation draws a ticket in its
 * constructor, sleeps until that ticket is being served and its bytes fit, and gives back on
 * destruction exactly what it was granted.
 */
#include "Services/DecodeMemoryBudget.h"

#include <algorithm>

DecodeMemoryBudget::DecodeMemoryBudget(std::int64_t capacity) : m_capacity(std::max<std::int64_t>(1, capacity)) {}

std::int64_t DecodeMemoryBudget::inUse() const
{
    std::lock_guard lock(m_mutex);
    return m_used;
}

int DecodeMemoryBudget::waiting() const
{
    std::lock_guard lock(m_mutex);
    return int(m_nextTicket - m_serving);
}

std::int64_t DecodeMemoryBudget::acquire(std::int64_t bytes)
{
    // More than the whole budget holds the whole budget, alone.
    const std::int64_t held = std::clamp<std::int64_t>(bytes, 0, m_capacity);
    std::unique_lock lock(m_mutex);
    const std::uint64_t ticket = m_nextTicket++;
    // With a capacity of 100 and 80 held, a request for 30 waits, and a later one for 10 waits
    // behind it although it would fit.
    m_changed.wait(lock, [&] { return ticket == m_serving && m_used + held <= m_capacity; });
    m_used += held;
    ++m_serving;
    lock.unlock();
    m_changed.notify_all(); // the next in line may fit too
    return held;
}

void DecodeMemoryBudget::release(std::int64_t bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_used -= bytes;
    }
    // Wakes all waiters, since a single wake could reach one whose turn has not come.
    m_changed.notify_all();
}

DecodeMemoryBudget::Reservation::Reservation(DecodeMemoryBudget& budget, std::int64_t bytes)
    : m_budget(&budget), m_bytes(budget.acquire(bytes))
{
}

DecodeMemoryBudget::Reservation::~Reservation()
{
    m_budget->release(m_bytes);
}
