#include "Views/MainWindow/Info/InfoThumbnailFrame.h"

#include "Views/Viewer/ThumbnailImageView.h"

InfoThumbnailFrame::InfoThumbnailFrame(ThumbnailImageView* source, int height, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(source, &ThumbnailImageView::imageChanged, this, [this] { update(); });
}

const QImage& InfoThumbnailFrame::image() const
{
    return m_source->image();
}

QRectF InfoThumbnailFrame::fitted(const QRectF& area) const
{
    const QSizeF size = QSizeF(image().size()).scaled(area.size(), Qt::KeepAspectRatio);
    return {QPointF(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2),
            size};
}
