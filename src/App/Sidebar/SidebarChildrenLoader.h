#pragma once

#include "Models/FolderChildrenCache.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// Lists the sidebar's folders off the main thread, on a pool of its own, so
// a dead network mount blocks at most its three threads, never the window.
// The caller says which folders it wants, most important first; folders it
// no longer wants are skipped before they are listed and their results
// dropped after. Results come back on the main thread in batches, at most
// one per 16 ms.
class SidebarChildrenLoader : public QObject {
    Q_OBJECT
public:
    using Clock = FolderChildrenCache::Clock;

    struct Result {
        QString path;
        std::optional<QStringList> children; // absent: no subfolders, or unlistable
        QStringList names;                   // SidebarTree::childName of each child
        double readAt = 0;
    };

    explicit SidebarChildrenLoader(FolderChildrenCache& cache = FolderChildrenCache::shared(), Clock clock = {},
                                   QObject* parent = nullptr);
    ~SidebarChildrenLoader() override;

    // Replaces what is wanted. Folders already queued or being listed are not
    // listed twice. The first `urgent` paths (the rows the user unfolded) are
    // delivered as soon as they are listed, without waiting for the batch.
    void want(const QStringList& paths, int urgent = 0);

    double now() const { return m_clock(); }
    bool isIdle() const;

    static constexpr int threads = 3;
    static constexpr int batchMilliseconds = 16;
    static constexpr int quitWaitMilliseconds = 1000;

Q_SIGNALS:
    void listed(const QList<SidebarChildrenLoader::Result>& results);

private:
    struct Shared;
    // Delivers what is done; a paced delivery starts the next 16 ms window.
    void flush(bool paced = true);
    void flushNow();
    // A worker finished: deliver now, or when 16 ms have passed since the
    // last batch.
    void flushSoon();

    FolderChildrenCache& m_cache;
    Clock m_clock;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QThreadPool> m_pool;
    QTimer m_batchTimer;
    QElapsedTimer m_sinceFlush;
};
