/*
 * Settles a sidebar row's look once, at construction, and derives its content colour, outline and
 * painting from that stored look. paintBackground fills the outline backgroundShape returns, so
 * the two switches have to cover the same fills. silhouette is static and uses no row state.
 */
#include "Views/MainWindow/Pop/PopNavRowChrome.h"

#include "App/Theme/PopPalette.h"
#include "Views/Common/PaintShapes.h"
#include "Views/MainWindow/Pop/PopBitePill.h"

#include <QPainter>

namespace {

QPainterPath chromeCapsule(const QRectF& rect)
{
    QPainterPath path;
    // Half the shorter side gives fully round ends: a 200 by 26 row gets a radius of 13.
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

PopNavRowChrome::PopNavRowChrome(bool isSelected, bool hovered, bool isDropTargeted)
    : m_look(NavRowLook::decide(SidebarStyle::pop, isSelected, hovered, isDropTargeted))
{
}

QColor PopNavRowChrome::contentColor(const QColor& accent) const
{
    return m_look.contentTint ? accent : QColor(Qt::white);
}

QPainterPath PopNavRowChrome::backgroundShape(const QRectF& rect) const
{
    switch (m_look.fill) {
    case NavRowLook::Fill::popCream:
        // Only the right edge moves: a 200-wide row gets a 206-wide pill, so the painter must be
        // free to draw past `rect`.
        return PopBitePill::path(rect.adjusted(0, 0, pillOverhang, 0));
    case NavRowLook::Fill::popYellow:
    case NavRowLook::Fill::white:
        return chromeCapsule(rect);
    default:
        return {};
    }
}

void PopNavRowChrome::paintBackground(QPainter& painter, const QRectF& rect, bool isDark) const
{
    const QPainterPath shape = backgroundShape(rect);
    switch (m_look.fill) {
    case NavRowLook::Fill::popCream:
        painter.fillPath(shape, PopPalette::cream(isDark));
        break;
    case NavRowLook::Fill::popYellow: {
        painter.fillPath(shape, PaintShapes::withOpacity(PopPalette::yellow(), m_look.fillOpacity));
        // Inside the border: the stroke's centre line is half its width in.
        const qreal inset = dropStrokeWidth / 2;
        painter.strokePath(chromeCapsule(rect.adjusted(inset, inset, -inset, -inset)),
                           QPen(PopPalette::yellow(), dropStrokeWidth));
        break;
    }
    case NavRowLook::Fill::white:
        painter.fillPath(shape, PaintShapes::withOpacity(QColor(Qt::white), m_look.fillOpacity));
        break;
    default:
        break;
    }
}

QPixmap PopNavRowChrome::silhouette(const QPixmap& content, const QColor& color)
{
    // A painter cannot begin on a null pixmap.
    if (content.isNull())
        return content;
    QPixmap out = content;
    out.detach();
    QPainter p(&out);
    // SourceIn keeps the alpha already there and swaps the colour: a half-covered pixel becomes an
    // opaque `color` at half strength.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // Logical units: a 32-pixel pixmap at ratio 2 is filled as 16 by 16.
    p.fillRect(QRectF(QPointF(0, 0), content.deviceIndependentSize()), color);
    return out;
}
