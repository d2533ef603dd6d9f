/*
 * Draws a capsule button and works out its size, hit area and press feedback. Size, painting and
 * hit testing all start from the same resting rectangle, the widget less the shadow's strip at the
 * right and bottom. pillRect and opacity turn the button's state into a position and a fade, and
 * paintEvent reads both, drawing the capsule through m_chrome and the focus ring, symbol and title
 * directly on top. Whatever changes the width, the title's visibility or the font, has to call
 * updateGeometry.
 */
#include "Views/MainWindow/Pop/PopPillButton.h"

#include "Views/Common/FocusRing.h"
#include "App/Theme/PopPalette.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QEvent>
#include <QPainter>

using LumvexTheme::Token;

PopPillButton::PopPillButton(const QString& title, const QString& symbol, bool isPrimary, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_primary(isPrimary)
{
    setText(title);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setFont(PopStyle::font(font(), 11, QFont::Bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PopPillButton::setShowsTitle(bool shows)
{
    if (m_showsTitle == shows)
        return;
    m_showsTitle = shows;
    updateGeometry();
    update();
}

void PopPillButton::setHelp(const QString& help)
{
    // An unchanged tooltip returns before the accessible name is touched too.
    if (toolTip() == help)
        return;
    setToolTip(help);
    setAccessibleName(help);
}

// With a title 40 wide: 10 + 12 + 10 + 4 + 40 = 76, plus 2 for the shadow, so 78 by 28. Without it
// the pill is 32 and the widget 34 wide. An empty title adds no gap.
QSize PopPillButton::sizeFor(bool showsTitle) const
{
    int w = padding + symbolPixels + padding;
    if (showsTitle && !text().isEmpty())
        w += symbolGap + fontMetrics().horizontalAdvance(text());
    return {w + int(PopStyle::shadowOffset), pillHeight + int(PopStyle::shadowOffset)};
}

bool PopPillButton::isHovered() const
{
    return isEnabled() && testAttribute(Qt::WA_UnderMouse);
}

QRectF PopPillButton::pillRect() const
{
    // Plain pills show a press by fading, so only a primary one moves.
    const QRectF rest(0, 0, width() - PopStyle::shadowOffset, pillHeight);
    // A disabled pill never counts as pressed.
    const bool dropped = m_primary && isEnabled() && isDown();
    return dropped ? rest.translated(PopStyle::shadowOffset, PopStyle::shadowOffset) : rest;
}

qreal PopPillButton::opacity() const
{
    // Disabled comes first, so it wins over a press. A pressed primary pill stays at 1 because its
    // drop already shows the press.
    if (!isEnabled())
        return 0.4;
    if (isDown() && !m_primary)
        return 0.7;
    return 1;
}

void PopPillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = LumvexTheme::isDark(palette());
    const QRectF rest(0, 0, width() - PopStyle::shadowOffset, pillHeight);
    const QRectF pill = pillRect();
    const QColor shadow = drawsShadow() ? PopPalette::inkShadow(dark) : QColor(Qt::transparent);
    const QColor fill = m_primary ? PopPalette::yellow() : PopPalette::card(dark);
    const QColor over = isHovered() && !m_primary ? ThemeColor::color(Token::chipFill, this) : QColor(Qt::transparent);
    const QColor line = PopPalette::ink(dark);
    const qreal alpha = opacity();
    // The capsule and its shadow kept per look and size: their antialiased
    // outlines went through Qt's fill threads on every paint. The opacity
    // goes into the picture, so each layer blends as it did directly.
    m_chrome.draw(painter, QPointF(), QSizeF(size()),
                  QByteArray::number(shadow.rgba()) + '|' + QByteArray::number(fill.rgba()) + '|'
                      + QByteArray::number(over.rgba()) + '|' + QByteArray::number(line.rgba()) + '|'
                      + QByteArray::number(alpha) + '|' + QByteArray::number(pill.x()) + ','
                      + QByteArray::number(pill.y()) + ',' + QByteArray::number(pill.width()) + ','
                      + QByteArray::number(pill.height()),
                  [&](QPainter& p) {
                      p.setOpacity(alpha);
                      // The shadow is placed from the resting rectangle, not from `pill`. That is
                      // just where a pressed primary pill lands, so the pill then covers it whole.
                      if (shadow.alpha() > 0)
                          p.fillPath(PopStyle::capsule(rest.translated(PopStyle::shadowOffset, PopStyle::shadowOffset)),
                                     shadow);
                      const QPainterPath shape = PopStyle::capsule(pill);
                      p.fillPath(shape, fill);
                      if (over.alpha() > 0)
                          p.fillPath(shape, over);
                      PopStyle::strokeCapsuleInside(p, pill, line, outlineWidth);
                  });
    // Set after the chrome, whose picture already holds the alpha; the ring, symbol and title
    // still need it.
    painter.setOpacity(alpha);
    FocusRing::paint(painter, this, PopStyle::capsule(pill));

    const QColor ink = m_primary ? PopPalette::onYellow() : ThemeColor::color(Token::textPrimary, this);
    if (!m_showsTitle || text().isEmpty()) {
        PopStyle::paintSymbol(painter, m_symbol, pill, symbolPixels, ink);
        return;
    }
    const QRectF symbolBox(pill.left() + padding, pill.top(), symbolPixels, pill.height());
    PopStyle::paintSymbol(painter, m_symbol, symbolBox, symbolPixels, ink);
    // In the 76-wide pill the symbol spans 10 to 22, so the title starts at 26 and gets 76 - 10 -
    // 22 - 4 = 40, just what sizeFor allowed for it.
    const QRectF textRect(symbolBox.right() + symbolGap, pill.top(), pill.right() - padding - symbolBox.right() - symbolGap,
                          pill.height());
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width()) + 1));
}

bool PopPillButton::hitButton(const QPoint& pos) const
{
    // Tested against the resting capsule, not pillRect: if the area moved with the pressed pill, a
    // pointer near the upper left edge would fall outside it and the press would let go.
    return PopStyle::capsuleContains(QRectF(0, 0, width() - PopStyle::shadowOffset, pillHeight), pos);
}

void PopPillButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // The title's width follows the font, so layouts must ask for the size hint again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
