/*
 * Gives each path one holder at a time within the process: the constructor waits until the cleaned
 * path is absent from a shared set, and the destructor removes it and wakes the waiters.
 */
#include "Editing/EditPathLock.h"

#include <QDir>
#include <QSet>

#include <condition_variable>
#include <mutex>

namespace {

std::mutex& guard()
{
    static std::mutex m;
    return m;
}

std::condition_variable& released()
{
    static std::condition_variable c;
    return c;
}

QSet<QString>& held()
{
    static QSet<QString> paths;
    return paths;
}

} // namespace

EditPathLock::EditPathLock(const QString& path) : m_path(QDir::cleanPath(path))
{
    std::unique_lock lock(guard());
    released().wait(lock, [this] { return !held().contains(m_path); });
    held().insert(m_path);
}

EditPathLock::~EditPathLock()
{
    {
        std::lock_guard lock(guard());
        held().remove(m_path);
    }
    // Waiters for different paths share this condition, so waking just one could pick the wrong
    // one.
    released().notify_all();
}
