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
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(block, Qt::AlignCenter | Qt::TextSingleLine, m_title);
}
