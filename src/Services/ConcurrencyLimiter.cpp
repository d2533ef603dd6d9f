#include "Services/ConcurrencyLimiter.h"

#include <algorithm>

ConcurrencyLimiter::ConcurrencyLimiter(int limit)
    : m_limit(std::max(1, limit))
{
}

void ConcurrencyLimiter::acquire()
{
    std::unique_lock lock(m_mutex);
    if (m_running < m_limit && m_issuedTickets == m_admittedTickets) {
        ++m_running;
        return;
    }
    const std::uint64_t ticket = m_issuedTickets++;
    m_admitted.wait(lock, [&] { return ticket < m_admittedTickets; });
    // The slot was handed over by release(); m_running already counts it.
}

void ConcurrencyLimiter::release()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_admittedTickets < m_issuedTickets) {
            ++m_admittedTickets;
        } else {
            if (m_running > 0)
                --m_running;
            return;
        }
    }
    // Every waiter checks its own ticket; only the oldest one proceeds.
    m_admitted.notify_all();
}

int ConcurrencyLimiter::running() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

int ConcurrencyLimiter::waiting() const
{
    std::lock_guard lock(m_mutex);
    return int(m_issuedTickets - m_admittedTickets);
}
