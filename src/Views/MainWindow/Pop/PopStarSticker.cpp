#include "Views/MainWindow/Pop/PopStarSticker.h"

#include "App/Theme/PopGeometry.h"
#include "App/Theme/PopPalette.h"
#include "Views/Common/WhenShown.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

PopStarSticker::PopStarSticker(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(m_side, m_side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PopStarSticker::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Hidden while a folder is listed, it is named as it shows again.
    WhenShown::setName(this, text);
    fit();
    update();
}

QFont PopStarSticker::textFont() const
{
    return PopStyle::font(font(), fontPixels, QFont::Black);
}

void PopStarSticker::fit()
{
    const QFontMetricsF metrics(textFont());
    // One line, or two broken at the space that leaves them most even.
    QString shown = m_text;
    qreal widest = metrics.horizontalAdvance(m_text);
    for (qsizetype space = m_text.indexOf(QLatin1Char(' ')); space > 0;
         space = m_text.indexOf(QLatin1Char(' '), space + 1)) {
        const qreal w = std::max(metrics.horizontalAdvance(m_text.left(space)),
                                 metrics.horizontalAdvance(m_text.mid(space + 1)));
        if (w < widest && metrics.horizontalAdvance(m_text) > side - 2 * textPadding) {
            widest = w;
            shown = m_text.left(space) + QLatin1Char('\n') + m_text.mid(space + 1);
        }
    }
    // The text keeps its size; the star grows around it.
    const int needed = int(std::ceil(widest)) + 2 * textPadding;
    const int grown = std::clamp(needed, int(side), int(largestSide));
    if (needed > largestSide) {
        const qreal room = largestSide - 2 * textPadding;
        QStringList lines = shown.split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = metrics.elidedText(line, Qt::ElideRight, room);
        shown = lines.join(QLatin1Char('\n'));
    }
    m_shown = shown;
    if (grown != m_side) {
        m_side = grown;
        setFixedSize(m_side, m_side);
        updateGeometry();
    }
}

void PopStarSticker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(0, 0, m_side, m_side);
    painter.save();
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(rotation);
    painter.translate(-m_side / 2.0, -m_side / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PopPalette::sticker());
    painter.drawPolygon(PopGeometry::starburst(box, points, innerRatio));
    painter.restore();
    // The type stands upright on the turned star: turned glyphs blur.
    painter.setFont(textFont());
    const QRectF textBox = box.adjusted(textPadding, 0, -textPadding, 0);
    // White on orange is faint: a hard ink shadow under the type keeps it legible.
    painter.setPen(PopStyle::withAlpha(PopPalette::onYellow(), 0.55));
    const int flags = Qt::AlignCenter | (m_shown.contains(QLatin1Char('\n')) ? 0 : Qt::TextSingleLine);
    painter.drawText(textBox.translated(1, 1), flags, m_shown);
    painter.setPen(Qt::white);
    painter.drawText(textBox, flags, m_shown);
}

void PopStarSticker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit();
}
