#include "Views/MainWindow/Pop/PopSlantTag.h"

#include "App/Theme/PopGeometry.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QPainter>

PopSlantTag::PopSlantTag(const QString& title, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_color(color)
{
    setFont(PopStyle::font(font(), 10, QFont::Black));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void PopSlantTag::setColor(const QColor& color)
{
    if (m_color == color)
        return;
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
    painter.setTransform(PopGeometry::slant());
    const QRect block(QPoint(0, 0), blockSize());
    painter.fillRect(block, m_color);
    painter.setFont(font());
    // A hard ink shadow under the white type, which is faint on the light fills.
    painter.setPen(QColor(0x1A, 0x1A, 0x2E, 110));
    painter.drawText(QRectF(block).translated(0.8, 0.8), Qt::AlignCenter | Qt::TextSingleLine, m_title);
    painter.setPen(Qt::white);
    painter.drawText(block, Qt::AlignCenter | Qt::TextSingleLine, m_title);
}
