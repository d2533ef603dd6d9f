/*
 * Paints a menu key in one unchanging state: the drop shadow through paintDropShadow(), then face,
 * subclass content and focus ring in paintEvent().
 */
#include "Views/MainWindow/Clay/ClayMenuKey.h"

#include "Views/Common/FocusRing.h"
#include "App/Theme/ClayPalette.h"
#include "Views/Common/ThemeColor.h"

#include <QPainter>

ClayMenuKey::ClayMenuKey(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setPopupMode(QToolButton::InstantPopup);
}

void ClayMenuKey::paintDropShadow(QPainter& painter, const QRectF& face) const
{
    paintClayDrop(painter, face, 10, false, clayIsDark(this));
}

void ClayMenuKey::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = clayIsDark(this);
    paintClaySurface(painter, QRectF(rect()), 10, ClayPalette::surface(dark), false, dark, false);
    // The subclass draws with this same painter, so a clip or transform it leaves behind would
    // also affect the focus ring.
    paintContent(painter, ThemeColor::color(LumvexTheme::Token::textPrimary, this));
    FocusRing::paint(painter, this, QRectF(rect()), 10);
}
