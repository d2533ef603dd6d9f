#include "Views/MainWindow/Info/InfoThumbnailFrame.h"

#include "App/Viewer/PictureFit.h"

#include "Views/Viewer/ThumbnailImageView.h"

#include <QPainter>

#include <cmath>

namespace {

// The picture scaled to the size it is drawn at, once per picture and size
// rather than on every paint, and kept for the panel of the next shell: a
// theme switch shows the same picture. One picture shows at a time (main
// thread).
struct Scaled {
    QImage image;
    qint64 from = 0;
};

Scaled& scaled()
{
    static Scaled kept;
    return kept;
}

} // namespace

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
    const qreal dpr = devicePixelRatioF();
    const QRectF fit = PictureFit::letterboxed(QSizeF(image().size()), area, dpr);
    if (fit.isEmpty())
        return fit;
    // On whole device pixels: a line a pixel wide that straddled two would
    // show as two faint half-tone lines, no longer the picture's colour.
    const QRectF device(fit.topLeft() * dpr, fit.size() * dpr);
    auto span = [](qreal from, qreal length) {
        const qreal whole = std::max<qreal>(1, std::round(length));
        const qreal start = std::round(from + (length - whole) / 2);
        return std::pair(start, whole);
    };
    const auto [x, width] = span(device.x(), device.width());
    const auto [y, height] = span(device.y(), device.height());
    return {x / dpr, y / dpr, width / dpr, height / dpr};
}

void InfoThumbnailFrame::drawPicture(QPainter& painter, const QRectF& area) const
{
    const QImage& image = this->image();
    if (image.isNull())
        return;
    const QRectF target = fitted(area);
    if (target.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize device = (target.size() * dpr).toSize().expandedTo(QSize(1, 1));
    Scaled& kept = scaled();
    if (kept.from != image.cacheKey() || kept.image.size() != device || kept.image.devicePixelRatio() != dpr) {
        kept.image = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        kept.image.setDevicePixelRatio(dpr);
        kept.from = image.cacheKey();
    }
    // Unscaled at a whole device pixel: drawn as it is, never blended again.
    painter.drawImage(target.topLeft(), kept.image);
}
