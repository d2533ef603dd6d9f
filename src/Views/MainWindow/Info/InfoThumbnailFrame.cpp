#include "Views/MainWindow/Info/InfoThumbnailFrame.h"

#include "App/Viewer/PictureFit.h"

#include "Views/Viewer/ThumbnailImageView.h"

InfoThumbnailFrame::InfoThumbnailFrame(ThumbnailImageView* source, int height, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("infoThumbnail"));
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
    // Letterboxed on the frame's background; a thin picture a line at least.
    return PictureFit::letterboxed(QSizeF(image().size()), area, devicePixelRatioF());
}
