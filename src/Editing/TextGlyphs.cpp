/*
 * Measures and outlines a line of text against one shared 96-dpi device, so results do not depend
 * on the screen.
 */
#include "Editing/TextGlyphs.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>

namespace TextGlyphs {

namespace {

// A 96-dpi device, so a point is 4/3 pixel wherever this runs.
const QImage& pixelDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 3780 dots per metre × 0.0254 is about 96 dpi.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return device;
}

} // namespace

QFont sized(QFont font, double pixelSize)
{
    // Pixels to points: 32 becomes 24 pt, which the 96-dpi device turns back into 32 pixels. The
    // floor matters because Qt rejects point sizes of zero or less.
    font.setPointSizeF(std::max(pixelSize, 0.01) * 72.0 / 96.0);
    return font;
}

QRectF glyphBounds(const QFont& font, const QString& text)
{
    return glyphPath(font, text).boundingRect();
}

QPainterPath glyphPath(const QFont& font, const QString& text)
{
    QPainterPath path;
    path.addText(0, 0, QFont(font, &pixelDevice()), text);
    return path;
}

QSizeF lineSize(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font, &pixelDevice());
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

} // namespace TextGlyphs
