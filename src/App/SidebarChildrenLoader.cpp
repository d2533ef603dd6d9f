/*
 * Lists the subfolders of wanted folders on a thread pool and hands the results over in batches.
 * want() replaces the set of wanted paths and queues those not yet under way; the workers put
 * results into shared state, and a timer on the object's own thread collects them and emits
 * listed(). Wantedness is checked before listing, after it and again at delivery, so results
 * nobody asks for any more are dropped.
 */
#include "App/SidebarChildrenLoader.h"

#include <QMutex>
#include <QSet>
#include <QThreadPool>

#include <chrono>

// The lock guards all three containers. Tasks hold this by shared pointer, apart from the loader
// itself.
struct SidebarChildrenLoader::Shared {
    QMutex lock;
    QSet<QString> wanted;
    QSet<QString> queued; // waiting or being listed
    QList<Result> done;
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
    m_batchTimer.setInterval(batchMilliseconds);
    connect(&m_batchTimer, &QTimer::timeout, this, &SidebarChildrenLoader::flush);
}

SidebarChildrenLoader::~SidebarChildrenLoader()
{
    {
        // Emptying the set first makes tasks that have not begun listing return early. The wait is
        // needed because running tasks use the cache through a plain pointer.
        QMutexLocker lock(&m_shared->lock);
        m_shared->wanted.clear();
    }
    m_pool->clear();
    m_pool->waitForDone();
}

void SidebarChildrenLoader::want(const QStringList& paths)
{
    QStringList toStart;
    {
        QMutexLocker lock(&m_shared->lock);
        m_shared->wanted = QSet<QString>(paths.cbegin(), paths.cend());
        for (const QString& p : paths) {
            // Marking the path at once also catches a path given twice in the same call.
            if (!m_shared->queued.contains(p)) {
                m_shared->queued.insert(p);
                toStart.append(p);
            }
        }
    }
    for (const QString& path : toStart) {
        std::shared_ptr<Shared> shared = m_shared;
        FolderChildrenCache* cache = &m_cache;
        Clock clock = m_clock;
        m_pool->start([shared, cache, clock, path] {
            {
                QMutexLocker lock(&shared->lock);
                if (!shared->wanted.contains(path)) {
                    // Unmarked under the same lock as the test, so a later want() can queue the
                    // path again.
                    shared->queued.remove(path);
                    return;
                }
            }
            // Taken before the read, so a change made during the listing is later than its time
            // stamp.
            const double readAt = clock();
            std::optional<QList<FolderNode>> nodes = cache->children(path);
            std::optional<QStringList> children;
            if (nodes) {
                QStringList list;
                list.reserve(nodes->size());
                for (const FolderNode& n : *nodes)
                    list.append(n.path);
                children = std::move(list);
            }
            // Unmarking and storing share one lock, so isIdle() and flush() cannot find the path
            // in neither place while its result is on the way.
            QMutexLocker lock(&shared->lock);
            shared->queued.remove(path);
            if (shared->wanted.contains(path))
                shared->done.append(Result{path, std::move(children), readAt});
        });
    }
    if (!toStart.isEmpty() && !m_batchTimer.isActive())
        m_batchTimer.start();
}

bool SidebarChildrenLoader::isIdle() const
{
    QMutexLocker lock(&m_shared->lock);
    return m_shared->queued.isEmpty() && m_shared->done.isEmpty();
}

void SidebarChildrenLoader::flush()
{
    QList<Result> batch;
    bool more = false;
    {
        QMutexLocker lock(&m_shared->lock);
        batch.reserve(m_shared->done.size());
        for (Result& r : m_shared->done) {
            // Asked for once, delivered once: wanted again later means listed again.
            if (m_shared->wanted.contains(r.path))
                batch.append(std::move(r));
        }
        m_shared->done.clear();
        // Read under the lock that emptied done: with nothing queued, no further result can arrive
        // and the timer may stop.
        more = !m_shared->queued.isEmpty();
    }
    if (!more)
        m_batchTimer.stop();
    // Emitted with the lock released and the timer settled, so a slot may call want() and start
    // the timer again.
    if (!batch.isEmpty())
        Q_EMIT listed(batch);
}
