/*
 * Loads one record's thumbnail asynchronously and paints it scaled into the widget. setRecord
 * compares identities, starts load when they differ, and the answer is stored, repainted and
 * announced through imageChanged. A serial number shared by setRecord and its callbacks decides
 * which answer still counts. The static load can also be used without a view.
 */
#include "Views/Viewer/ThumbnailImageView.h"

#include "App/Viewer/PictureFit.h"
#include "App/Viewer/ThumbnailIdentity.h"
#include "Services/FolderScanner.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/Async.h"

#include <QPainter>

ThumbnailImageView::ThumbnailImageView(ThumbnailCache& cache, int maxPixelSize, ContentMode mode, QWidget* parent)
    : QWidget(parent)
    , m_cache(cache)
    , m_maxPixelSize(maxPixelSize)
    , m_mode(mode)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ThumbnailImageView::load(ThumbnailCache& cache, const ImageRecord& record, int maxPixelSize, QObject* context,
                              Loaded done)
{
    if (FolderScanner::isImageExtension(record.format.toLower())) {
        Async::whenReady(context, cache.thumbnailForAsync(record.path, record.modifiedAt, maxPixelSize),
                         [done](const std::optional<QImage>& image) { done(image); });
    } else {
        Async::whenReady(context, cache.fileThumbnailForAsync(record.path, maxPixelSize),
                         [done](const QImage& image) {
                             // A null image becomes nullopt, so both branches report a missing
                             // thumbnail alike.
                             done(image.isNull() ? std::nullopt : std::optional<QImage>(image));
                         });
    }
}

void ThumbnailImageView::setRecord(const std::optional<ImageRecord>& record)
{
    const QString identity = record ? ThumbnailIdentity::text(*record) : QString();
    // Stored before the early return, so record() is current even when the identity is unchanged
    // and nothing reloads.
    m_record = record;
    if (identity == m_identity)
        return;
    m_identity = identity;
    // Raised for a cleared record too, so a late answer can't bring the old picture back. If A
    // took 1 and B took 2, A's answer finds 2 and is dropped.
    const quint64 serial = ++m_serial;
    if (!record) {
        m_image = QImage();
        update();
        Q_EMIT imageChanged();
        return;
    }
    QPointer<ThumbnailImageView> self(this);
    load(m_cache, *record, m_maxPixelSize, this, [self, serial](const std::optional<QImage>& image) {
        // Only the newest request's answer is shown.
        if (!self || self->m_serial != serial)
            return;
        self->m_image = image.value_or(QImage());
        self->update();
        Q_EMIT self->imageChanged();
    });
}

void ThumbnailImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // A thin picture is a line at least, never nothing.
    const QRectF target = PictureFit::letterboxed(QSizeF(m_image.size()), QRectF(rect()), devicePixelRatioF(),
                                                  m_mode == ContentMode::fill);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Filling keeps the aspect, so the target can reach past the widget's edges.
    painter.setClipRect(rect());
    painter.drawImage(target, m_image);
}
