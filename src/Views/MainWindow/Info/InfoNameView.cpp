#include "Views/MainWindow/Info/InfoNameView.h"

#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Info/InfoPanelView.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

InfoNameView::InfoNameView(QWidget* parent, int narrowest) : QWidget(parent), m_narrowest(narrowest)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(fontMetrics().lineSpacing());
}

void InfoNameView::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Painted, so a screen reader reads the whole name from here.
    setAccessibleName(text);
    relayout();
}

void InfoNameView::resizeEvent(QResizeEvent*)
{
    relayout();
}

void InfoNameView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        relayout();
    QWidget::changeEvent(event);
}

void InfoNameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ThemeColor::color(LumvexTheme::Token::textPrimary, this));
    const QFontMetrics metrics = fontMetrics();
    int y = metrics.ascent();
    for (const QString& line : m_lines) {
        painter.drawText(0, y, line);
        y += metrics.lineSpacing();
    }
}

void InfoNameView::relayout()
{
    m_lines = InfoPanelView::elidedLines(m_text, font(), std::max(m_narrowest, width()), 2);
    const int height = fontMetrics().lineSpacing() * int(std::max<qsizetype>(1, m_lines.size()));
    if (height != this->height())
        setFixedHeight(height);
    update();
}
