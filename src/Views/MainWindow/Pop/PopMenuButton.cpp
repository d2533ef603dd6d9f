/*
 * A round button that opens its menu as soon as it is pressed. paintEvent() doesn't call
 * QToolButton's, so the native frame and menu arrow never show; the chrome and symbol come from
 * PopRoundButton's painting routines.
 */
#include "Views/MainWindow/Pop/PopMenuButton.h"

#include "Views/Common/FocusRing.h"
#include "Views/MainWindow/Pop/PopRoundButton.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QPainter>

PopMenuButton::PopMenuButton(const QString& symbol, int diameter, QWidget* parent)
    : QToolButton(parent)
    , m_symbol(symbol)
    , m_diameter(diameter)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    resize(diameter, diameter);
}

void PopMenuButton::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void PopMenuButton::setHelp(const QString& help)
{
    if (toolTip() == help)
        return;
    setToolTip(help);
    setAccessibleName(help);
}

void PopMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF circle((width() - m_diameter) / 2.0, (height() - m_diameter) / 2.0, m_diameter, m_diameter);
    const bool hovered = isEnabled() && testAttribute(Qt::WA_UnderMouse);
    PopRoundButton::paintChrome(painter, circle, false, hovered, isEnabled(), this);
    // Dims the symbol alone: the chrome is told of the disabled state itself, and full opacity
    // returns before the focus ring.
    if (!isEnabled())
        painter.setOpacity(0.4);
    PopRoundButton::paintRoundSymbol(painter, circle, m_symbol, false, this);
    painter.setOpacity(1);
    // Inside the ink outline, as on the round buttons.
    const qreal outline = PopRoundButton::outlineWidth;
    const QRectF face = circle.adjusted(outline, outline, -outline, -outline);
    FocusRing::paint(painter, this, face, face.width() / 2);
}

// Uses the same centred circle as paintEvent(), so a press in the square's corners does nothing.
// Change both together.
bool PopMenuButton::hitButton(const QPoint& pos) const
{
    const QRectF circle((width() - m_diameter) / 2.0, (height() - m_diameter) / 2.0, m_diameter, m_diameter);
    return PopStyle::capsuleContains(circle, pos);
}
