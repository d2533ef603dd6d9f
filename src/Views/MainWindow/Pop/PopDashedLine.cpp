/*
 * Paints a dashed rule along the top of a widget that is fixed at 2 px high, stretches sideways
 * with its layout and lets mouse events through to what lies beneath.
 */
#include "Views/MainWindow/Pop/PopDashedLine.h"

#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QPainter>

PopDashedLine::PopDashedLine(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PopDashedLine::paintEvent(QPaintEvent*)
{
    if (width() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(PopStyle::withAlpha(ThemeColor::color(LumvexTheme::Token::textSecondary, this), 0.6), lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Qt counts dashes in pen widths: 3 px on, 3 px off.
    pen.setDashPattern({3 / lineWidth, 3 / lineWidth});
    pen.setDashOffset(0);
    painter.setPen(pen);
    // Centred at y = 0.75, the 1.5-px stroke covers 0 to 1.5 and so stays inside the widget.
    painter.drawLine(QPointF(0, lineWidth / 2), QPointF(width(), lineWidth / 2));
}
