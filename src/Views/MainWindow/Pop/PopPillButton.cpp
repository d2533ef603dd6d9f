#include "Views/MainWindow/Pop/PopPillButton.h"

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
    setFocusPolicy(Qt::NoFocus);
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
    if (toolTip() == help)
        return;
    setToolTip(help);
    setAccessibleName(help);
}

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
    const QRectF rest(0, 0, width() - PopStyle::shadowOffset, pillHeight);
    // A disabled pill never counts as pressed.
    const bool dropped = m_primary && isEnabled() && isDown();
    return dropped ? rest.translated(PopStyle::shadowOffset, PopStyle::shadowOffset) : rest;
}

qreal PopPillButton::opacity() const
{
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
    painter.setOpacity(opacity());
    const bool dark = LumvexTheme::isDark(palette());
    const QRectF rest(0, 0, width() - PopStyle::shadowOffset, pillHeight);
    if (drawsShadow())
        painter.fillPath(PopStyle::capsule(rest.translated(PopStyle::shadowOffset, PopStyle::shadowOffset)),
                         PopPalette::inkShadow(dark));
    const QRectF pill = pillRect();
    const QPainterPath shape = PopStyle::capsule(pill);
    painter.fillPath(shape, m_primary ? PopPalette::yellow() : PopPalette::card(dark));
    if (isHovered() && !m_primary)
        painter.fillPath(shape, ThemeColor::color(Token::chipFill, this));
    PopStyle::strokeCapsuleInside(painter, pill, PopPalette::ink(dark), outlineWidth);

    const QColor ink = m_primary ? PopPalette::onYellow() : ThemeColor::color(Token::textPrimary, this);
    if (!m_showsTitle || text().isEmpty()) {
        PopStyle::paintSymbol(painter, m_symbol, pill, symbolPixels, ink);
        return;
    }
    const QRectF symbolBox(pill.left() + padding, pill.top(), symbolPixels, pill.height());
    PopStyle::paintSymbol(painter, m_symbol, symbolBox, symbolPixels, ink);
    const QRectF textRect(symbolBox.right() + symbolGap, pill.top(), pill.right() - padding - symbolBox.right() - symbolGap,
                          pill.height());
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width()) + 1));
}

bool PopPillButton::hitButton(const QPoint& pos) const
{
    return PopStyle::capsuleContains(QRectF(0, 0, width() - PopStyle::shadowOffset, pillHeight), pos);
}

void PopPillButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
