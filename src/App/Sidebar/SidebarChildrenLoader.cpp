#include "App/Sidebar/SidebarChildrenLoader.h"

#include "App/Sidebar/SidebarTree.h"

#include <QMutex>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <chrono>

struct SidebarChildrenLoader::Shared {
    QMutex lock;
    QSet<QString> wanted;
    QSet<QString> queued; // waiting or being listed
    QSet<QString> ready;  // listed, waiting for the next batch
    QSet<QString> urgent;
    QList<Result> done;
    bool flushPosted = false;
    bool urgentPosted = false;
};

SidebarChildrenLoader::SidebarChildrenLoader(FolderChildrenCache& cache, Clock clock, QObject* parent)
    : QObject(parent)
    , m_cache(cache)
    , m_clock(clock ? std::move(clock) : Clock([] {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }))
    , m_shared(std::make_shared<Shared>())
    , m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(threads);
    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, [this] { flush(); });
}

SidebarChildrenLoader::~SidebarChildrenLoader()
{
    {
        QMutexLocker lock(&m_shared->lock);
        m_shared->wanted.clear();
    }
    m_pool->clear();
    // A listing stuck on a dead network mount must not hold up quitting: it
    // can no longer deliver (nothing is wanted), so after a grace period its
    // pool is left to finish on its own.
    if (!m_pool->waitForDone(quitWaitMilliseconds))
        (void)m_pool.release();
}

void SidebarChildrenLoader::want(const QStringList& paths, int urgent)
{
    QStringList toStart;
    {
        QMutexLocker lock(&m_shared->lock);
        m_shared->wanted = QSet<QString>(paths.cbegin(), paths.cend());
        m_shared->urgent = QSet<QString>(paths.cbegin(), paths.cbegin() + std::clamp<qsizetype>(urgent, 0, paths.size()));
        for (const QString& p : paths) {
            // A listing waiting for its batch is as good as a new one: the
            // viewport that narrows for its scroll bar asks again at once.
            if (!m_shared->queued.contains(p) && !m_shared->ready.contains(p)) {
                m_shared->queued.insert(p);
                toStart.append(p);
            }
        }
    }
    for (const QString& path : toStart) {
        std::shared_ptr<Shared> shared = m_shared;
        FolderChildrenCache* cache = &m_cache;
        Clock clock = m_clock;
        // The pool is joined before the loader goes, so `self` outlives the
        // workers; a posted call still pending then is discarded with it.
        SidebarChildrenLoader* self = this;
        m_pool->start([shared, cache, clock, path, self] {
            {
                QMutexLocker lock(&shared->lock);
                if (!shared->wanted.contains(path)) {
                    shared->queued.remove(path);
                    return;
                }
            }
            const double readAt = clock();
            std::optional<QList<FolderNode>> nodes = cache->children(path);
            std::optional<QStringList> children;
            QStringList names;
            if (nodes) {
                QStringList list;
                list.reserve(nodes->size());
                for (const FolderNode& n : *nodes)
                    list.append(n.path);
                // The rows' names are made here, not on the main thread.
                names = SidebarTree::childNames(list);
                children = std::move(list);
            }
            QMutexLocker lock(&shared->lock);
            shared->queued.remove(path);
            if (!shared->wanted.contains(path))
                return;
            shared->ready.insert(path);
            shared->done.append(Result{path, std::move(children), std::move(names), readAt});
            if (shared->urgent.contains(path)) {
                if (!shared->urgentPosted) {
                    shared->urgentPosted = true;
                    QMetaObject::invokeMethod(self, &SidebarChildrenLoader::flushNow, Qt::QueuedConnection);
                }
            } else if (!shared->flushPosted) {
                shared->flushPosted = true;
                QMetaObject::invokeMethod(self, &SidebarChildrenLoader::flushSoon, Qt::QueuedConnection);
            }
        });
    }
}

void SidebarChildrenLoader::flushSoon()
{
    if (m_batchTimer.isActive())
        return;
    const qint64 waited = m_sinceFlush.isValid() ? m_sinceFlush.elapsed() : batchMilliseconds;
    if (waited >= batchMilliseconds)
        flush();
    else
        m_batchTimer.start(int(batchMilliseconds - waited));
}

void SidebarChildrenLoader::flushNow()
{
    // Out of the batches' rhythm: the rows on screen that the unfolded row
    // brings are listed next and need not wait a window for it.
    m_batchTimer.stop();
    flush(false);
}

bool SidebarChildrenLoader::isIdle() const
{
    QMutexLocker lock(&m_shared->lock);
    return m_shared->queued.isEmpty() && m_shared->done.isEmpty();
}

void SidebarChildrenLoader::flush(bool paced)
{
    QList<Result> batch;
    if (paced)
        m_sinceFlush.start();
    {
        QMutexLocker lock(&m_shared->lock);
        m_shared->flushPosted = false;
        m_shared->urgentPosted = false;
        batch.reserve(m_shared->done.size());
        for (Result& r : m_shared->done) {
            // Asked for once, delivered once: wanted again later means listed again.
            if (m_shared->wanted.contains(r.path))
                batch.append(std::move(r));
        }
        m_shared->done.clear();
        m_shared->ready.clear();
    }
    if (!batch.isEmpty())
        Q_EMIT listed(batch);
}
