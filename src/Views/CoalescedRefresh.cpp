/*
 * Folds repeated requests into one zero-delay timer call, using m_queued.
 */
#include "Views/CoalescedRefresh.h"

#include <QTimer>

void CoalescedRefresh::request()
{
    if (m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, m_owner, [this] {
        // Cleared first, so a request made during m_refresh queues another run.
        m_queued = false;
        m_refresh();
    });
}
