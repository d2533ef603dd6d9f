/*
 * Supplies the brand row's text, measures, font and ink to the SidebarColumn base at construction,
 * and paints the band's ground behind the column's content.
 */
#include "Views/MainWindow/Pop/PopSidebarBand.h"

#include "App/Theme/PopPalette.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QPainter>

namespace {

SidebarBrandRow::Look popBrand()
{
    SidebarBrandRow::Look look;
    look.word = QStringLiteral("LUMVEX");
    look.leading = PopSidebarBand::brandLeading;
    look.top = PopSidebarBand::brandTop;
    look.iconSide = PopSidebarBand::iconSide;
    look.bottom = PopSidebarBand::brandBottom;
    look.spacing = PopSidebarBand::brandSpacing;
    look.overhang = 8;
    // A function rather than a fixed font: it derives the brand font from whatever base font it is
    // given.
    look.font = [](const QFont& base) {
        QFont f = PopStyle::font(base, PopSidebarBand::brandPixels, QFont::Black);
        f.setLetterSpacing(QFont::AbsoluteSpacing, PopSidebarBand::brandTracking);
        return f;
    };
    look.ink = [](const QWidget*) { return QColor(Qt::white); };
    return look;
}

} // namespace

PopSidebarBand::PopSidebarBand(QWidget* parent)
    : SidebarColumn(popBrand(), parent)
{
}

void PopSidebarBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The palette is read at each paint, so a switch between light and dark needs only a repaint.
    painter.fillRect(rect(), PopPalette::band(LumvexTheme::isDark(palette())));
}
