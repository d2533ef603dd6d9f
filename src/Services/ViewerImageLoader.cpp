#include "Services/ViewerImageLoader.h"

#include "Platform/PosixFile.h"
#include "Services/ImageLoader.h"
#include "Utilities/ImageMetadata.h"

#include <QMetaObject>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileVersion {
    double modifiedAt = 0;
    qint64 size = 0;
    bool operator==(const FileVersion&) const = default;
};

// Read the way the folder listing reads a record's time and size, so the
// two compare exactly.
std::optional<FileVersion> versionOf(const QString& path)
{
    struct statx sx {};
    if (statx(AT_FDCWD, PosixFile::encoded(path).constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_SIZE | STATX_MTIME, &sx)
            != 0
        || !(sx.stx_mask & STATX_MTIME) || !(sx.stx_mask & STATX_SIZE))
        return std::nullopt;
    return FileVersion{double(sx.stx_mtime.tv_sec) + double(sx.stx_mtime.tv_nsec) / 1e9, qint64(sx.stx_size)};
}

} // namespace

qint64 ViewerImageLoader::defaultCacheBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return kMaxCacheBytes;
    return std::min(kMaxCacheBytes, qint64(pages) * qint64(pageSize) / 8);
}

ViewerImageLoader::ViewerImageLoader(QObject* parent) : ViewerImageLoader(Options{}, parent) {}

ViewerImageLoader::ViewerImageLoader(Options options, QObject* parent)
    : QObject(parent)
    , m_options(options)
{
    m_options.threads = std::max(1, m_options.threads);
    m_pool.setMaxThreadCount(m_options.threads);
}

ViewerImageLoader::~ViewerImageLoader()
{
    shutdown();
}

ViewerImageLoader::Image ViewerImageLoader::cached(const Key& key) const
{
    const auto found = m_cache.constFind(key);
    if (found == m_cache.constEnd())
        return nullptr;
    found->lastUse = ++m_useClock;
    return found->image;
}

void ViewerImageLoader::show(Lane lane, const Key& key, QObject* context, Done done)
{
    if (m_shutDown)
        return;
    const int l = int(lane);
    const quint64 serial = ++m_serial;
    m_shown[l] = Wish{key, serial, context, std::move(done), context != nullptr};
    m_current[l] = key;
    if (cached(key)) {
        // Answered in a later turn like a decode, unless a newer request
        // comes first.
        QMetaObject::invokeMethod(
            this,
            [this, lane, serial] {
                const std::optional<Wish>& wish = m_shown[int(lane)];
                if (!wish || wish->serial != serial)
                    return;
                if (Image image = cached(wish->key))
                    deliver(lane, image);
                else
                    pump(); // evicted meanwhile: decode it
            },
            Qt::QueuedConnection);
    }
    schedulePump();
}

void ViewerImageLoader::closeLane(Lane lane)
{
    if (m_shutDown)
        return;
    m_shown[int(lane)].reset();
    m_current[int(lane)].reset();
    schedulePump();
}

void ViewerImageLoader::prefetch(const QList<Key>& keys)
{
    if (m_shutDown)
        return;
    m_prefetch = keys;
    // A neighbour that gave nothing to keep is not tried again while it
    // stays a neighbour.
    for (auto it = m_tried.begin(); it != m_tried.end();) {
        if (keys.contains(*it))
            ++it;
        else
            it = m_tried.erase(it);
    }
    schedulePump();
}

QList<ViewerImageLoader::Key> ViewerImageLoader::neighbours(const std::optional<Key>& previous,
                                                            const std::optional<Key>& next, int direction)
{
    QList<Key> keys;
    const std::optional<Key>& first = direction < 0 ? previous : next;
    const std::optional<Key>& second = direction < 0 ? next : previous;
    if (first)
        keys.append(*first);
    if (second && !(first && *first == *second))
        keys.append(*second);
    return keys;
}

void ViewerImageLoader::close()
{
    if (m_shutDown)
        return;
    ++m_serial;
    m_shown[int(Lane::viewer)].reset();
    m_prefetch.clear();
    m_tried.clear();
    const QList<Key> keys = m_cache.keys();
    for (const Key& key : keys) {
        if (!isCurrent(key))
            removeEntry(key);
    }
    schedulePump();
}

void ViewerImageLoader::evict(const QString& path)
{
    if (m_shutDown)
        return;
    const QList<Key> keys = m_cache.keys();
    for (const Key& key : keys) {
        if (key.path == path)
            removeEntry(key);
    }
    for (auto it = m_tried.begin(); it != m_tried.end();) {
        if (it->path == path)
            it = m_tried.erase(it);
        else
            ++it;
    }
    // A decode under way may have read the file before it was exchanged.
    for (const std::shared_ptr<Job>& job : m_running) {
        if (job->key.path == path) {
            job->discarded = true;
            job->token.cancel();
        }
    }
    schedulePump();
}

void ViewerImageLoader::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    for (std::optional<Wish>& wish : m_shown)
        wish.reset();
    m_prefetch.clear();
    for (const std::shared_ptr<Job>& job : m_running)
        job->token.cancel();
    m_pool.waitForDone();
    // Their answers, still queued, find the loader shut down.
    m_running.clear();
    m_cache.clear();
    m_cachedBytes = 0;
}

ViewerImageLoader::Decoded ViewerImageLoader::decode(const Key& key, const Options& options,
                                                     const CancellationToken& token)
{
    const std::function<bool()> isCancelled = [token] { return token.isCancelled(); };
    const std::optional<FileVersion> before = versionOf(key.path);
    if (!before || isCancelled())
        return {};
    std::optional<QImage> pixels
        = ImageLoader::loadFullImage(key.path, options.maxPixelSize, isCancelled, ImageLoader::PixelLayout::Rgb32);
    if (!pixels || isCancelled())
        return {};
    const std::optional<QSizeF> original = ImageMetadata::orientedPixelSizeOf(key.path);
    Image image = ViewerImage::make(key, std::move(*pixels), original, options.smallestLevel, isCancelled);
    if (!image)
        return {};
    // Kept only under the version it was decoded from: a file changed
    // during the decode, or since its record was read, still shows, but a
    // later request for that record decodes again.
    const bool keep = *before == FileVersion{key.modifiedAt, key.fileSize} && versionOf(key.path) == before;
    return {std::move(image), keep};
}

void ViewerImageLoader::schedulePump()
{
    // Requests of one turn (show, then prefetch) are weighed together.
    if (m_pumpQueued || m_shutDown)
        return;
    m_pumpQueued = true;
    QMetaObject::invokeMethod(this, &ViewerImageLoader::pump, Qt::QueuedConnection);
}

bool ViewerImageLoader::isDecoding(const Key& key) const
{
    return std::any_of(m_running.cbegin(), m_running.cend(), [&](const std::shared_ptr<Job>& job) {
        return job->key == key && !job->token.isCancelled();
    });
}

bool ViewerImageLoader::isWanted(const Key& key) const
{
    return std::any_of(m_shown.cbegin(), m_shown.cend(), [&](const std::optional<Wish>& wish) {
        return wish && wish->key == key;
    }) || m_prefetch.contains(key);
}

bool ViewerImageLoader::isCurrent(const Key& key) const
{
    return std::any_of(m_current.cbegin(), m_current.cend(),
                       [&](const std::optional<Key>& current) { return current == key; });
}

void ViewerImageLoader::pump()
{
    m_pumpQueued = false;
    if (m_shutDown)
        return;
    for (const std::shared_ptr<Job>& job : m_running) {
        if (!job->token.isCancelled() && !isWanted(job->key))
            job->token.cancel();
    }
    // Stopped decodes hold their threads until libvips returns; the picture
    // on screen waits for the first free one, and neighbours take a thread
    // only once it has one.
    while (int(m_running.size()) < m_options.threads) {
        std::optional<Key> next;
        for (const std::optional<Wish>& wish : m_shown) {
            if (wish && !m_cache.contains(wish->key) && !isDecoding(wish->key)) {
                next = wish->key;
                break;
            }
        }
        if (!next) {
            for (const Key& key : std::as_const(m_prefetch)) {
                if (!m_cache.contains(key) && !isDecoding(key) && !m_tried.contains(key)) {
                    next = key;
                    break;
                }
            }
        }
        if (!next)
            break;
        start(*next);
    }
}

void ViewerImageLoader::start(const Key& key)
{
    auto job = std::make_shared<Job>();
    job->key = key;
    m_running.push_back(job);
    ++m_decodesStarted;
    const Options options = m_options;
    const CancellationToken token = job->token;
    m_pool.start([this, job, key, options, token] {
        Decoded decoded = decode(key, options, token);
        // The loader outlives its workers: shutdown() waits for them.
        QMetaObject::invokeMethod(
            this, [this, job, decoded = std::move(decoded)] { finished(job, decoded); }, Qt::QueuedConnection);
    });
}

void ViewerImageLoader::finished(const std::shared_ptr<Job>& job, const Decoded& decoded)
{
    const auto it = std::find(m_running.begin(), m_running.end(), job);
    if (it != m_running.end())
        m_running.erase(it);
    if (m_shutDown)
        return;
    if (!job->discarded) {
        const bool stopped = job->token.isCancelled() && !decoded.image;
        if (decoded.image && decoded.keep)
            keep(decoded.image);
        else if (!stopped)
            m_tried.insert(job->key);
        for (int l = 0; l < kLaneCount && !stopped; ++l) {
            if (m_shown[l] && m_shown[l]->key == job->key)
                deliver(Lane(l), decoded.image);
        }
    }
    pump();
}

void ViewerImageLoader::deliver(Lane lane, const Image& image)
{
    Wish wish = std::move(*m_shown[int(lane)]);
    m_shown[int(lane)].reset();
    if (wish.hasContext && !wish.context)
        return;
    if (wish.done)
        wish.done(image);
}

void ViewerImageLoader::keep(const Image& image)
{
    removeEntry(image->key());
    m_cache.insert(image->key(), Entry{image, ++m_useClock});
    m_cachedBytes += image->bytes();
    trimCache();
}

void ViewerImageLoader::removeEntry(const Key& key)
{
    const auto found = m_cache.constFind(key);
    if (found == m_cache.constEnd())
        return;
    m_cachedBytes -= found->image->bytes();
    m_cache.erase(found);
}

void ViewerImageLoader::trimCache()
{
    while (m_cachedBytes > m_options.cacheBytes) {
        // The least recently used picture that is neither on screen nor a
        // neighbour, then neighbours from the last, never the one on screen.
        std::optional<Key> victim;
        quint64 oldest = 0;
        for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it) {
            if (isCurrent(it.key()) || isWanted(it.key()))
                continue;
            if (!victim || it->lastUse < oldest) {
                victim = it.key();
                oldest = it->lastUse;
            }
        }
        if (!victim) {
            for (qsizetype i = m_prefetch.size() - 1; i >= 0 && !victim; --i) {
                if (!isCurrent(m_prefetch[i]) && m_cache.contains(m_prefetch[i]))
                    victim = m_prefetch[i];
            }
            // A neighbour that does not fit is not decoded again while it
            // stays one.
            if (victim)
                m_tried.insert(*victim);
        }
        if (!victim)
            return;
        removeEntry(*victim);
    }
}
