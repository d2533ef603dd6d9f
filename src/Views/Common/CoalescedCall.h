#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Many notifications, one call: schedule() queues `call` for the next turn
// of the event loop once, however often it is asked before then. Nothing
// runs once `owner` is gone. Keep it as a member of `owner`.
class CoalescedCall {
public:
    CoalescedCall(QObject* owner, std::function<void()> call)
        : m_owner(owner)
        , m_call(std::move(call))
    {
    }
    CoalescedCall(const CoalescedCall&) = delete;
    CoalescedCall& operator=(const CoalescedCall&) = delete;

    void schedule()
    {
        if (m_queued)
            return;
        m_queued = true;
        QTimer::singleShot(0, m_owner, [this] {
            m_queued = false;
            m_call();
        });
    }

private:
    QObject* m_owner;
    std::function<void()> m_call;
    bool m_queued = false;
};
