#pragma once

#include <QList>
#include <QSet>
#include <QThreadPool>

#include <utility>

// Frees a large list or set on a pool thread when the caller holds its last
// reference: tens of thousands of records cost a millisecond or more to
// destroy, which would otherwise land before the next paint. A shared or
// small list is simply released here.
namespace BackgroundRelease {

inline constexpr qsizetype kMinimumSize = 4096;

template <typename T>
void release(QList<T>&& list)
{
    QList<T> owned = std::move(list);
    if (owned.size() < kMinimumSize || !owned.isDetached())
        return;
    QThreadPool::globalInstance()->start([owned = std::move(owned)]() mutable { owned = QList<T>(); });
}

template <typename T>
void release(QSet<T>&& set)
{
    QSet<T> owned = std::move(set);
    if (owned.size() < kMinimumSize || !owned.isDetached())
        return;
    QThreadPool::globalInstance()->start([owned = std::move(owned)]() mutable { owned = QSet<T>(); });
}

} // namespace BackgroundRelease
