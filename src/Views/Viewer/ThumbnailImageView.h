#pragma once

#include "Models/ImageRecord.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ThumbnailCache;

// The thumbnail of one file record, loaded in the background through the
// thumbnail cache: an image's own thumbnail, any other file's frame or icon.
// It loads again when the record's path or modification time changes; until
// a result arrives the previous picture stays, and a file without one shows
// nothing. Fit or fill, aspect kept.
class ThumbnailImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { fit, fill };

    explicit ThumbnailImageView(ThumbnailCache& cache, int maxPixelSize, ContentMode mode = ContentMode::fit,
                                QWidget* parent = nullptr);

    void setRecord(const std::optional<ImageRecord>& record);
    const std::optional<ImageRecord>& record() const { return m_record; }
    const QImage& image() const { return m_image; }

    // Asks `cache` for the thumbnail of `record` (an image's, or a frame or
    // icon for other files) and hands it to `done` on the main thread, or
    // nothing when there is none; nothing arrives once `context` is gone.
    using Loaded = std::function<void(const std::optional<QImage>& image)>;
    static void load(ThumbnailCache& cache, const ImageRecord& record, int maxPixelSize, QObject* context,
                     Loaded done);

Q_SIGNALS:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThumbnailCache& m_cache;
    int m_maxPixelSize;
    ContentMode m_mode;
    std::optional<ImageRecord> m_record;
    QString m_identity;
    quint64 m_serial = 0;
    QImage m_image;
};
