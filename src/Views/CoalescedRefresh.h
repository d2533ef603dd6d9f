#pragma once

#include <QObject>

#include <functional>

// Runs a view's refresh once in the next turn of the event loop however many
// signals asked for it in this one.
class CoalescedRefresh {
public:
    CoalescedRefresh(QObject* owner, std::function<void()> refresh)
        : m_owner(owner)
        , m_refresh(std::move(refresh))
    {
    }

    void request();

private:
    QObject* m_owner;
    std::function<void()> m_refresh;
    bool m_queued = false;
};
