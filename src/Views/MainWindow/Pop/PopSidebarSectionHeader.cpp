/*
 * Derives the section title's font from a base font and draws the title, left-aligned and
 * vertically centred, in translucent white.
 */
#include "Views/MainWindow/Pop/PopSidebarSectionHeader.h"

#include <QPainter>

#include <algorithm>

QFont PopSidebarSectionHeader::font(const QFont& base, int logicalDpiY)
{
    QFont f = base;
    // At 96 dpi this gives 7.875 points, which is 10.5 pixels; the floor of 1 avoids dividing by
    // zero.
    f.setPointSizeF(pointSize * 72.0 / std::max(1, logicalDpiY));
    f.setWeight(QFont::Bold);
    return f;
}

void PopSidebarSectionHeader::paint(QPainter& painter, const QRectF& rect, const QString& title, const QFont& font)
{
    QColor ink(Qt::white);
    ink.setAlphaF(opacity);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect.adjusted(leadingPadding, topPadding, 0, -bottomPadding),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}
