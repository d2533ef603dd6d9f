/*
 * Keeps a mutex-guarded set of file paths that threads add and remove, and unlinks those still
 * registered on request.
 */
#include "Services/PartialOutputs.h"

#include "Platform/PosixFile.h"

#include <unistd.h>

PartialOutputs& PartialOutputs::shared()
{
    static PartialOutputs registry;
    return registry;
}

void PartialOutputs::add(const QString& path)
{
    std::lock_guard lock(m_lock);
    m_paths.insert(path);
}

void PartialOutputs::remove(const QString& path)
{
    std::lock_guard lock(m_lock);
    // Does nothing when removeAllFiles() has already taken the path.
    m_paths.remove(path);
}

void PartialOutputs::removeAllFiles()
{
    QSet<QString> taken;
    {
        std::lock_guard lock(m_lock);
        // Leaves the set empty, so paths added from here on wait for the next call.
        taken.swap(m_paths);
    }
    // Outside the lock: a slow disk must not hold up a run that registers.
    for (const QString& path : taken)
        ::unlink(PosixFile::encoded(path).constData());
}

QSet<QString> PartialOutputs::paths() const
{
    std::lock_guard lock(m_lock);
    // Copied before the lock is released.
    return m_paths;
}
