#pragma once

#include "Models/ImageRecord.h"

#include <QCache>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>

#include <optional>

class ThumbnailCache;

// Thumbnails for the rows on screen: requested for the visible rows only,
// once per file, cancelled when their rows scroll away, and kept in a
// byte-bounded cache keyed by path and modification time, so an edited file
// never shows its old picture under its new date. A file that gave none is
// not asked again until it changes (a new modification time).
class RowThumbnails : public QObject {
    Q_OBJECT
public:
    explicit RowThumbnails(ThumbnailCache& cache, QObject* parent = nullptr);
    ~RowThumbnails() override;

    // The thumbnail of `record` at `pixels`, when it has arrived.
    std::optional<QPixmap> pixmap(const ImageRecord& record, int pixels) const;
    // Asks for the thumbnails of `visible` and cancels every other request.
    void request(const QList<ImageRecord>& visible, int pixels);

    static constexpr qsizetype maxBytes = 48 * 1024 * 1024;
    // Failures remembered at most; past it they are forgotten all at once.
    static constexpr qsizetype maxFailures = 4096;

Q_SIGNALS:
    void arrived(const QString& path);

private:
    static QString key(const ImageRecord& record, int pixels);
    void finished(const QString& key, const QString& path, const QImage& image);

    ThumbnailCache& m_cache;
    QCache<QString, QPixmap> m_pixmaps;
    QHash<QString, QFuture<void>> m_pending; // by key
    QHash<QString, QObject*> m_watchers;     // by key
    QSet<QString> m_failed;                  // keys that gave no picture
};
