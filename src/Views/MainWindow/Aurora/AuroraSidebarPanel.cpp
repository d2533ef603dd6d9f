/*
 * Fills in the brand row's look for the shared sidebar column, which gets it at construction.
 */
#include "Views/MainWindow/Aurora/AuroraSidebarPanel.h"

#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"

namespace {

SidebarBrandRow::Look brand()
{
    SidebarBrandRow::Look look;
    look.word = QStringLiteral("Lumvex");
    look.leading = 12;
    look.top = AuroraSidebarPanel::brandTop;
    look.iconSide = 22;
    look.bottom = 4;
    look.spacing = 7;
    look.trailing = 12;
    look.overhang = 6;
    look.font = [](const QFont& base) { return auroraFont(base, 15, QFont::Black); };
    // Takes the row as an argument, so the colour is looked up for that widget at each call, not
    // fixed here.
    look.ink = [](const QWidget* row) { return ThemeColor::color(LumvexTheme::Token::textPrimary, row); };
    return look;
}

} // namespace

// brand() runs before the base exists, so it must not need the panel.
AuroraSidebarPanel::AuroraSidebarPanel(QWidget* parent)
    : SidebarColumn(brand(), parent)
{
}
