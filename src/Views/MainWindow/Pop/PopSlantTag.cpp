/*
 * Measures and paints a slanted label. The upright block, computed from the title and the widget's
 * font, drives both the size hint and the painting, so the two agree. Painting shears only the
 * fill, then sets the type upright over it.
 */
#include "Views/MainWindow/Pop/PopSlantTag.h"

#include "App/Theme/PopGeometry.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QPainter>

PopSlantTag::PopSlantTag(const QString& title, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_color(color)
{
    // Set here because blockSize() and the painting both read the widget's own font.
    setFont(PopStyle::font(font(), fontPixels, QFont::Black));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void PopSlantTag::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    // Colour has no part in the size, so a repaint is enough.
    m_color = color;
    update();
}

QSize PopSlantTag::blockSize() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_title) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

QSize PopSlantTag::sizeHint() const
{
    return blockSize() + QSize(slantRoom, 0);
}

void PopSlantTag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect block(QPoint(0, 0), blockSize());
    const QTransform slant = PopGeometry::slant();
    painter.setTransform(slant);
    painter.fillRect(block, m_color);
    // The type stands upright over the leaning block's middle: sheared
    // glyphs lose their hinting and blur.
    painter.resetTransform();
    const QPointF middle = slant.map(QRectF(block).center());
    // Only x is taken from the sheared middle; y stays 0, so the text box keeps the block's size
    // and moves just sideways.
    const QRectF text(QPointF(middle.x() - block.width() / 2.0, 0), QSizeF(block.size()));
    painter.setFont(font());
    // A hard ink shadow under the white type, which is faint on the light fills.
    painter.setPen(QColor(0x1A, 0x1A, 0x2E, 110));
    painter.drawText(text.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, m_title);
    painter.setPen(Qt::white);
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, m_title);
}
