#include "Views/MainWindow/Pop/PopRoundButton.h"

#include "App/Theme/PopPalette.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QPainter>

using LumvexTheme::Token;

PopRoundButton::PopRoundButton(const QString& symbol, int diameter, bool onDark, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_diameter(diameter)
    , m_onDark(onDark)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    resize(diameter, diameter);
}

void PopRoundButton::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void PopRoundButton::setHelp(const QString& help)
{
    if (toolTip() == help)
        return;
    setToolTip(help);
    setAccessibleName(help);
}

bool PopRoundButton::isHighlighted() const
{
    return isEnabled() && (isDown() || testAttribute(Qt::WA_UnderMouse));
}

void PopRoundButton::paintChrome(QPainter& painter, const QRectF& rect, bool onDark, bool highlighted, bool enabled,
                                 const QWidget* widget)
{
    const bool dark = LumvexTheme::isDark(widget->palette());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter.setOpacity(0.4);
    QPainterPath circle;
    circle.addEllipse(rect);
    painter.fillPath(circle, onDark ? PopStyle::withAlpha(PopPalette::card(dark), 0.18) : PopPalette::card(dark));
    if (highlighted && enabled)
        painter.fillPath(circle, onDark ? PopStyle::withAlpha(Qt::white, 0.12) : ThemeColor::color(Token::chipFill, widget));
    PopStyle::strokeCapsuleInside(painter, rect, onDark ? PopStyle::withAlpha(Qt::white, 0.55) : PopPalette::ink(dark),
                                  outlineWidth);
    painter.restore();
}

void PopRoundButton::paintRoundSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, bool onDark,
                                      const QWidget* widget)
{
    const QColor ink = onDark ? QColor(Qt::white) : ThemeColor::color(Token::textPrimary, widget);
    PopStyle::paintSymbol(painter, symbol, rect, symbolPixels, ink);
}

void PopRoundButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF circle((width() - m_diameter) / 2.0, (height() - m_diameter) / 2.0, m_diameter, m_diameter);
    paintChrome(painter, circle, m_onDark, isHighlighted(), isEnabled(), this);
    if (!isEnabled())
        painter.setOpacity(0.4);
    paintRoundSymbol(painter, circle, m_symbol, m_onDark, this);
}

bool PopRoundButton::hitButton(const QPoint& pos) const
{
    const QRectF circle((width() - m_diameter) / 2.0, (height() - m_diameter) / 2.0, m_diameter, m_diameter);
    return PopStyle::capsuleContains(circle, pos);
}
