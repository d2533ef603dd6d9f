#include "Views/MainWindow/Pop/PopStarSticker.h"

#include "App/Theme/PopGeometry.h"
#include "App/Theme/PopPalette.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

PopStarSticker::PopStarSticker(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PopStarSticker::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    fit();
    update();
}

QFont PopStarSticker::textFont(qreal scale) const
{
    return PopStyle::font(font(), fontPixels * scale, QFont::Black);
}

void PopStarSticker::fit()
{
    const qreal room = side - 2 * textPadding;
    const qreal full = QFontMetricsF(textFont(1)).horizontalAdvance(m_text);
    if (full <= room || full <= 0) {
        m_scale = 1;
        m_shown = m_text;
        return;
    }
    // Type scales about linearly with its size; check the result and step down until it fits.
    m_scale = std::max(minimumScale, room / full);
    while (m_scale > minimumScale && QFontMetricsF(textFont(m_scale)).horizontalAdvance(m_text) > room)
        m_scale = std::max(minimumScale, m_scale - 0.02);
    const QFontMetricsF metrics(textFont(m_scale));
    if (metrics.horizontalAdvance(m_text) <= room) {
        m_shown = m_text;
        return;
    }
    // Longer languages ("10000 items") break at a space onto two lines
    // before anything is elided.
    const qsizetype space = m_text.lastIndexOf(QLatin1Char(' '));
    if (space > 0) {
        const QString lines = m_text.left(space) + QLatin1Char('\n') + m_text.mid(space + 1);
        auto widest = [&](qreal scale) {
            const QFontMetricsF m(textFont(scale));
            return std::max(m.horizontalAdvance(m_text.left(space)), m.horizontalAdvance(m_text.mid(space + 1)));
        };
        qreal scale = std::min<qreal>(1, std::max(minimumScale, room / widest(1)));
        while (scale > minimumScale && widest(scale) > room)
            scale = std::max(minimumScale, scale - 0.02);
        if (widest(scale) <= room) {
            m_scale = scale;
            m_shown = lines;
            return;
        }
    }
    m_shown = metrics.elidedText(m_text, Qt::ElideRight, room);
}

void PopStarSticker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(rotation);
    painter.translate(-side / 2.0, -side / 2.0);
    const QRectF box(0, 0, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PopPalette::sticker());
    painter.drawPolygon(PopGeometry::starburst(box, points, innerRatio));
    painter.setFont(textFont(m_scale));
    const QRectF textBox = box.adjusted(textPadding, 0, -textPadding, 0);
    // White on orange is faint at this size: a hard ink shadow under the type keeps it legible.
    painter.setPen(PopStyle::withAlpha(PopPalette::onYellow(), 0.55));
    const int flags = Qt::AlignCenter | (m_shown.contains(QLatin1Char('\n')) ? 0 : Qt::TextSingleLine);
    painter.drawText(textBox.translated(0.8, 0.8), flags, m_shown);
    painter.setPen(Qt::white);
    painter.drawText(textBox, flags, m_shown);
}

void PopStarSticker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit();
}
