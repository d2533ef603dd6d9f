#include "Services/PhotoLocationLoader.h"

#include "Platform/ThreadPriority.h"
#include "Utilities/ImageMetadata.h"

#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

PhotoLocationLoader::PhotoLocationLoader(Reader reader, QThreadPool* pool)
    : m_reader(reader ? std::move(reader) : Reader(&ImageMetadata::gpsCoordinateOf))
    , m_pool(pool)
{
    if (!m_pool) {
        m_ownPool = new QThreadPool;
        m_ownPool->setMaxThreadCount(2);
        m_ownPool->setThreadPriority(QThread::LowPriority);
        m_pool = m_ownPool;
    }
}

PhotoLocationLoader::~PhotoLocationLoader()
{
    if (m_ownPool) {
        m_ownPool->waitForDone();
        delete m_ownPool;
    }
}

PhotoLocationLoader& PhotoLocationLoader::shared()
{
    // Never destroyed: reads may still run while the process exits.
    static auto* loader = new PhotoLocationLoader;
    return *loader;
}

QFuture<PhotoLocationLoader::Result> PhotoLocationLoader::coordinateFor(const Key& key)
{
    {
        QMutexLocker lock(&m_mutex);
        // A hit leaves the entry where it is: the cache ages by insertion.
        for (const Entry& entry : m_cache) {
            if (entry.key == key)
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
                return QtFuture::makeReadyValueFuture(entry.coordinate);
#else
                return QtFuture::makeReadyFuture(entry.coordinate);
#endif
        }
    }
    // Not merged with other requests for the same key: each miss reads.
    const bool ownPool = m_pool == m_ownPool;
    return QtConcurrent::run(m_pool, [this, key, ownPool](QPromise<Result>& promise) {
        if (promise.isCanceled())
            return;
        if (ownPool)
            ThreadPriority::lowerCurrentThread(ThreadPriority::background);
        const Result coordinate = m_reader(key.path);
        QMutexLocker lock(&m_mutex);
        // Checked under the lock so a request cancelled during the read never
        // touches the cache.
        if (promise.isCanceled())
            return;
        store(key, coordinate);
        promise.addResult(coordinate);
    });
}

void PhotoLocationLoader::store(const Key& key, const Result& coordinate)
{
    std::erase_if(m_cache, [&](const Entry& e) { return e.key.path == key.path; });
    m_cache.push_back(Entry{key, coordinate});
    if (m_cache.size() > size_t(Capacity))
        m_cache.erase(m_cache.begin(), m_cache.end() - Capacity);
}

std::vector<PhotoLocationLoader::Key> PhotoLocationLoader::cachedKeys() const
{
    QMutexLocker lock(&m_mutex);
    std::vector<Key> keys;
    keys.reserve(m_cache.size());
    for (const Entry& entry : m_cache)
        keys.push_back(entry.key);
    return keys;
}
