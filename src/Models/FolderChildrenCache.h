#pragma once

#include "Models/FolderNode.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

// Subfolders of the sidebar's folders, reused for 5 seconds so that rebuilding
// the tree does not list every folder again.
class FolderChildrenCache {
public:
    using Clock = std::function<double()>; // monotonic seconds

    static FolderChildrenCache& shared();

    explicit FolderChildrenCache(Clock clock = {});

    // Immediate subfolders in name order; absent when there are none or the
    // folder cannot be listed.
    std::optional<QList<FolderNode>> children(const QString& folder);

    static constexpr double reuseSeconds = 5.0;

private:
    struct Entry {
        std::optional<QList<FolderNode>> children;
        double readAt = 0;
    };

    Clock m_clock;
    QMutex m_lock;
    QHash<QString, Entry> m_entries;
};
