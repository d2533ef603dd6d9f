#include "Views/MainWindow/Pop/PopRoundButton.h"

#include "Views/Common/FocusRing.h"
#include "App/Theme/PopPalette.h"
#include "Views/Common/PaintCache.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QPainter>

using LumvexTheme::Token;

namespace {
// How much of the card's colour tints the face on the dark stage.
constexpr qreal kStageTint = 0.18;
} // namespace

PopRoundButton::PopRoundButton(const QString& symbol, int diameter, bool onDark, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_diameter(diameter)
    , m_onDark(onDark)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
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
    // Out of sight (its bar under the viewer) it takes its words as it
    // shows, unheard until then.
    WhenShown::apply(this, QStringLiteral("help"), [this, help] {
        if (toolTip() == help)
            return;
        setToolTip(help);
        setAccessibleName(help);
    });
}

bool PopRoundButton::isHighlighted() const
{
    return isEnabled() && (isDown() || testAttribute(Qt::WA_UnderMouse));
}

void PopRoundButton::paintChrome(QPainter& painter, const QRectF& rect, bool onDark, bool highlighted, bool enabled,
                                 const QWidget* widget)
{
    const bool dark = LumvexTheme::isDark(widget->palette());
    const QColor fill = onDark ? PopStyle::withAlpha(PopPalette::card(dark), kStageTint) : PopPalette::card(dark);
    const QColor over = highlighted && enabled
                            ? (onDark ? PopStyle::withAlpha(Qt::white, 0.12) : ThemeColor::color(Token::chipFill, widget))
                            : QColor(Qt::transparent);
    const QColor line = onDark ? PopStyle::withAlpha(Qt::white, 0.55) : PopPalette::ink(dark);
    const qreal opacity = enabled ? painter.opacity() : 0.4;
    // Kept per look (main thread only): a circle's antialiased outline is
    // enough for Qt to hand its fill to the fill threads on every paint. The
    // opacity goes into the picture, so each layer blends as it did directly.
    static PaintCache pictures(32);
    const QByteArray key = "round|" + QByteArray::number(fill.rgba()) + '|' + QByteArray::number(over.rgba()) + '|'
                           + QByteArray::number(line.rgba()) + '|' + QByteArray::number(opacity);
    painter.save();
    painter.setOpacity(1);
    pictures.draw(painter, rect.topLeft(), rect.size(), key, [&](QPainter& p) {
        p.setOpacity(opacity);
        const QRectF circleRect(QPointF(), rect.size());
        QPainterPath circle;
        circle.addEllipse(circleRect);
        p.fillPath(circle, fill);
        if (over.alpha() > 0)
            p.fillPath(circle, over);
        PopStyle::strokeCapsuleInside(p, circleRect, line, outlineWidth);
    });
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
    painter.setOpacity(1);
    // Inside the ink outline, on the face: on the outline the ring hardly
    // differs from it.
    const QRectF face = circle.adjusted(outlineWidth, outlineWidth, -outlineWidth, -outlineWidth);
    // On the dark stage the ring is made for the face it lies on (the card's
    // tint over the stage), not for the window's ground, which may be light.
    if (hasFocus()) {
        std::optional<QColor> ground;
        if (m_onDark) {
            const QColor stage = ThemeColor::color(Token::viewerBackground, this);
            const QColor card = PopPalette::card(LumvexTheme::isDark(palette()));
            const float tint = float(kStageTint);
            ground = QColor::fromRgbF(card.redF() * tint + stage.redF() * (1 - tint),
                                      card.greenF() * tint + stage.greenF() * (1 - tint),
                                      card.blueF() * tint + stage.blueF() * (1 - tint));
        }
        FocusRing::draw(painter, this, face, face.width() / 2, ground);
    }
}

bool PopRoundButton::hitButton(const QPoint& pos) const
{
    const QRectF circle((width() - m_diameter) / 2.0, (height() - m_diameter) / 2.0, m_diameter, m_diameter);
    return PopStyle::capsuleContains(circle, pos);
}
