#include "Views/MainWindow/Pop/PopStickerButton.h"

#include "Views/Common/FocusRing.h"
#include "Views/MainWindow/Pop/PopStyle.h"

#include <QPainter>

#include <cmath>

PopStickerButton::PopStickerButton(const QString& title, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setText(title);
    setFocusPolicy(Qt::TabFocus);
    setFont(PopStyle::font(font(), 12, QFont::Black));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

namespace {
// The title's width rounded up: rounded down, a heavy face's fractions
// would make a short name that fits look too long and elide it.
int titleWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}
} // namespace

QSize PopStickerButton::sizeHint() const
{
    const int w = padding + symbolPixels + symbolGap + titleWidth(font(), text()) + padding;
    return {w + int(PopStyle::shadowOffset), capsuleHeight + int(PopStyle::shadowOffset)};
}

QSize PopStickerButton::minimumSizeHint() const
{
    return {padding + symbolPixels + padding + int(PopStyle::shadowOffset), capsuleHeight + int(PopStyle::shadowOffset)};
}

QRectF PopStickerButton::capsuleRect() const
{
    const QRectF rest(0, 0, width() - PopStyle::shadowOffset, capsuleHeight);
    return isDown() ? rest.translated(PopStyle::shadowOffset, PopStyle::shadowOffset) : rest;
}

QString PopStickerButton::shownTitle() const
{
    const int room = width() - int(PopStyle::shadowOffset) - 2 * padding - symbolPixels - symbolGap;
    if (titleWidth(font(), text()) <= room)
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, std::max(0, room));
}

void PopStickerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rest(0, 0, width() - PopStyle::shadowOffset, capsuleHeight);
    painter.fillPath(PopStyle::capsule(rest.translated(PopStyle::shadowOffset, PopStyle::shadowOffset)), Qt::black);
    const QRectF capsule = capsuleRect();
    painter.fillPath(PopStyle::capsule(capsule), Qt::white);
    PopStyle::strokeCapsuleInside(painter, capsule, ink(), outlineWidth);
    const QRectF symbolBox(capsule.left() + padding, capsule.top(), symbolPixels, capsule.height());
    PopStyle::paintSymbol(painter, m_symbol, symbolBox, symbolPixels, ink());
    painter.setFont(font());
    painter.setPen(ink());
    painter.drawText(QRectF(symbolBox.right() + symbolGap, capsule.top(),
                            capsule.right() - padding - symbolBox.right() - symbolGap + 1, capsule.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownTitle());
    // Focused, the application's ring lies over the outline: a thicker ink
    // outline alone is the dark stage's own dark. The band is made to stand
    // out from the ink it covers, which is a shade lighter than the stage
    // around it, so it stands out from both.
    if (hasFocus())
        FocusRing::draw(painter, this, PopStyle::capsule(capsule), ink());
}

bool PopStickerButton::hitButton(const QPoint& pos) const
{
    return PopStyle::capsuleContains(QRectF(0, 0, width() - PopStyle::shadowOffset, capsuleHeight), pos);
}
