/*
 * Fetches row thumbnails in the background and holds them for painting. request starts a future
 * for each visible key not already held, pending or failed, then cancels pending keys outside the
 * new set. Results reach finished, which stores a pixmap and emits arrived, or remembers the
 * failure. pixmap only looks up and starts nothing.
 */
#include "Views/MainWindow/Browser/RowThumbnails.h"

#include "Services/FolderScanner.h"
#include "Services/ThumbnailCache.h"

#include <QSet>

RowThumbnails::RowThumbnails(ThumbnailCache& cache, QObject* parent)
    : QObject(parent)
    , m_cache(cache)
    , m_pixmaps(maxBytes)
{
}

RowThumbnails::~RowThumbnails()
{
    for (QFuture<void>& f : m_pending)
        f.cancel();
}

QString RowThumbnails::key(const ImageRecord& record, int pixels)
{
    // For example, path /a/b.png, time 12.5 and 32 pixels give "/a/b.png|12.500|32", so each size
    // is held apart.
    return record.path + QLatin1Char('|') + QString::number(record.modifiedAt, 'f', 3) + QLatin1Char('|')
        + QString::number(pixels);
}

std::optional<QPixmap> RowThumbnails::pixmap(const ImageRecord& record, int pixels) const
{
    if (const QPixmap* p = m_pixmaps.object(key(record, pixels)))
        return *p;
    return std::nullopt;
}

void RowThumbnails::request(const QList<ImageRecord>& visible, int pixels)
{
    QSet<QString> wanted;
    for (const ImageRecord& r : visible) {
        const QString k = key(r, pixels);
        wanted.insert(k);
        // A file without a picture would cost a worker's read and decode on
        // every scroll, switch and reset.
        if (m_pixmaps.contains(k) || m_pending.contains(k) || m_failed.contains(k))
            continue;
        const QString path = r.path;
        QFuture<void> done;
        auto* watcher = new QFutureWatcher<void>(this);
        if (FolderScanner::isImageExtension(r.format)) {
            done = m_cache.thumbnailForAsync(path, r.modifiedAt, pixels).then(this, [this, k, path](const std::optional<QImage>& image) {
                finished(k, path, image.value_or(QImage()));
            });
        } else {
            done = m_cache.fileThumbnailForAsync(path, pixels).then(this, [this, k, path](const QImage& image) {
                finished(k, path, image);
            });
        }
        m_pending.insert(k, done);
        m_watchers.insert(k, watcher);
        connect(watcher, &QFutureWatcher<void>::finished, this, [this, k, watcher] {
            // A key can be dropped and asked for again before its old watcher finishes. Only the
            // watcher still on record may clear the entries, or the old one would remove the newer
            // request.
            if (m_watchers.value(k) == watcher) {
                m_pending.remove(k);
                m_watchers.remove(k);
            }
            watcher->deleteLater();
        });
        // Set after the connect, so a future already done still reaches the handler.
        watcher->setFuture(done);
    }
    // Rows that left the screen give up their requests.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        it->cancel();
        m_watchers.remove(it.key());
        it = m_pending.erase(it);
    }
}

void RowThumbnails::finished(const QString& key, const QString& path, const QImage& image)
{
    if (image.isNull()) {
        // At 4096 keys the set empties first, so it then holds just the new one.
        if (m_failed.size() >= maxFailures)
            m_failed.clear();
        m_failed.insert(key);
        return;
    }
    auto* pixmap = new QPixmap(QPixmap::fromImage(image));
    const qsizetype bytes = qsizetype(image.sizeInBytes());
    // The cache owns the pixmap from here; its cost is the image's bytes.
    m_pixmaps.insert(key, pixmap, std::max<qsizetype>(1, bytes));
    Q_EMIT arrived(path);
}
