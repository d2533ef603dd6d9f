#include "Views/Common/ScrollBarPictures.h"

#include "App/Theme/LumvexTheme.h"
#include "Views/Common/BandedPainting.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace {

// Paints `picture` (device pixels of `bar.rect`) band by band. Styles set
// clips of their own, so each band is an image over the picture's rows:
// its edges bound what the style paints.
void paintPicture(QImage& picture, const QStyleOptionSlider& bar, qreal dpr, const QPainter& like,
                  const std::function<void(QPainter*)>& paint)
{
    const QSize pixels = bar.rect.size() * int(dpr);
    if (picture.size() != pixels || picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const int rows = BandedPainting::bandRows;
    for (int y = 0; y < pixels.height(); y += rows) {
        QImage band(picture.bits() + qsizetype(y) * picture.bytesPerLine(), pixels.width(),
                    std::min(rows, pixels.height() - y), picture.bytesPerLine(), picture.format());
        band.setDevicePixelRatio(dpr);
        QPainter painter(&band);
        painter.setRenderHints(like.renderHints());
        painter.setFont(like.font());
        painter.translate(-bar.rect.left(), -bar.rect.top() - y / dpr);
        paint(&painter);
    }
    picture.setDevicePixelRatio(dpr);
}

} // namespace

ScrollBarPictures::ScrollBarPictures(int most)
    : m_most(std::max(1, most))
{
}

void ScrollBarPictures::draw(QPainter& painter, const QStyleOptionSlider& bar, const QStyle* style,
                             const std::function<void(QPainter*)>& paint)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A fractional ratio would put the bands between device rows, and a
    // scaled or turned painter would draw the picture resampled.
    if (dpr != std::round(dpr) || painter.worldTransform().type() > QTransform::TxTranslate || bar.rect.isEmpty()) {
        paint(&painter);
        return;
    }
    const Key key{bar.rect.size(),   int(bar.orientation), bar.minimum,      bar.maximum,
                  bar.sliderPosition, bar.pageStep,        bar.upsideDown,   int(bar.state),
                  int(bar.activeSubControls), int(bar.subControls), bar.direction, bar.palette.cacheKey(),
                  LumvexTheme::activeKind(), style, dpr};
    auto it = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept& kept) { return kept.key == key; });
    if (it == m_kept.end()) {
        // A scrolling bar misses at every step: the oldest picture's memory
        // serves the new one.
        QImage picture;
        if (int(m_kept.size()) >= m_most) {
            picture = std::move(m_kept.back().picture);
            m_kept.pop_back();
        }
        paintPicture(picture, bar, dpr, painter, paint);
        m_kept.push_front({key, std::move(picture)});
    } else if (it != m_kept.begin()) {
        std::rotate(m_kept.begin(), it, std::next(it));
    }
    BandedPainting::drawInBands(painter, bar.rect.topLeft(), m_kept.front().picture);
}
