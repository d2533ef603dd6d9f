/*
 * Answers folder lookups from a map guarded by a mutex, and lists the folder again once its entry
 * is 5 seconds old. An entry read at 100.0 still serves at 104.9 but not at 105.0.
 */
#include "Models/FolderChildrenCache.h"

#include "Services/FolderScanner.h"

#include <chrono>

namespace {

double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

FolderChildrenCache& FolderChildrenCache::shared()
{
    static FolderChildrenCache instance;
    return instance;
}

FolderChildrenCache::FolderChildrenCache(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(monotonicSeconds))
{
}

std::optional<QList<FolderNode>> FolderChildrenCache::children(const QString& folder)
{
    const double now = m_clock();
    {
        QMutexLocker lock(&m_lock);
        auto it = m_entries.constFind(folder);
        if (it != m_entries.constEnd() && now - it->readAt < reuseSeconds)
            return it->children;
    }

    // The listing touches the disk: never under the lock.
    const QStringList folders = FolderScanner::subfolders(folder);
    std::optional<QList<FolderNode>> result;
    if (!folders.isEmpty()) {
        QList<FolderNode> nodes;
        nodes.reserve(folders.size());
        for (const QString& f : folders)
            nodes.append(FolderNode{f});
        result = std::move(nodes);
    }

    // Two threads that miss together both list the folder, and the later insert wins. An absent
    // result is stored too, so childless folders are not listed each time.
    QMutexLocker lock(&m_lock);
    m_entries.insert(folder, Entry{result, now});
    return result;
}
