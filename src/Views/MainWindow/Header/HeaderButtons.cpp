/*
 * Draws the header's buttons and dividers by hand from one set of metrics and theme colours.
 * StyledHeaderButton keeps the hover flag and asks for a repaint when it changes; the paintEvent()
 * of each button then draws the shade, the content and last the focus ring. sizeHint() and
 * paintEvent() add up the same constants, so a change to one needs the same change in the other.
 */
#include "Views/MainWindow/Header/HeaderButtons.h"

#include "Views/Common/FocusRing.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/ThemeColor.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace CommandButtonStyle {

double shadeOpacity(bool pressed, bool hovered, bool enabled)
{
    if (!enabled)
        return 0;
    // Tested before hover, so a pressed button under the pointer gets 0.14 and not the sum of
    // 0.21.
    if (pressed)
        return 0.14;
    return hovered ? 0.07 : 0;
}

void paintShade(QPainter& painter, const QRectF& rect, const QWidget* widget, double opacity)
{
    if (opacity <= 0)
        return;
    QColor shade = ThemeColor::color(LumvexTheme::Token::textPrimary, widget);
    // Scales the colour's own alpha instead of replacing it: a text colour at 0.8 with an opacity
    // of 0.14 gives 0.112.
    shade.setAlphaF(float(shade.alphaF() * opacity));
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, shade);
    painter.restore();
}

QIcon symbol(const QString& name, LumvexTheme::Token tint)
{
    // The cache lives as long as the program and drops nothing, so it holds one icon for each pair
    // of name and token used. It has no lock, so calls belong on the GUI thread. The icon is
    // returned by value, so a later insert that moves the entries does not affect it.
    static QHash<QPair<QString, int>, QIcon> cache;
    const QPair<QString, int> key(name, int(tint));
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, Symbols::icon(name, tint));
    return *it;
}

void paintSymbol(QPainter& painter, const QString& name, const QRect& rect, bool enabled)
{
    painter.save();
    // Multiplied with the opacity the painter already has, so a caller's own fading still counts:
    // 0.8 becomes 0.4. restore() then gives the caller its value back.
    if (!enabled)
        painter.setOpacity(painter.opacity() * 0.5);
    symbol(name, enabled ? LumvexTheme::Token::textPrimary : LumvexTheme::Token::textSecondary).paint(&painter, rect);
    painter.restore();
}

QColor contentColor(const QWidget* widget, bool enabled)
{
    if (enabled)
        return ThemeColor::color(LumvexTheme::Token::textPrimary, widget);
    QColor c = ThemeColor::color(LumvexTheme::Token::textSecondary, widget);
    // The same half as in paintSymbol(), so the title and the symbol of a disabled button fade
    // alike.
    c.setAlphaF(c.alphaF() * 0.5f);
    return c;
}

} // namespace CommandButtonStyle

namespace {

constexpr int kHeaderIconFrame = 18;
constexpr int kIconSymbol = 15;
constexpr int kCommandSymbol = 15;
constexpr int kIndicator = 8;

} // namespace

// ---------------------------------------------------------------------------

void StyledHeaderButton::enterEvent(QEnterEvent* event)
{
    // Set before update(), so the coming paint reads the new value through paintBackground().
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StyledHeaderButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// The hover flag itself stays as it is; shadeOpacity() returns 0 while the button is disabled.
void StyledHeaderButton::changeEvent(QEvent* event)
{
    // A button disabled under the pointer loses its shade at once.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void StyledHeaderButton::paintFocus(QPainter& painter)
{
    // The ring's corner radius is 5 + 1 = 6, one more than that of the shade.
    FocusRing::paint(painter, this, QRectF(rect()), CommandButtonStyle::cornerRadius + 1);
}

void StyledHeaderButton::paintBackground(QPainter& painter, bool borderless)
{
    if (borderless)
        return;
    CommandButtonStyle::paintShade(painter, QRectF(rect()), this,
                                   CommandButtonStyle::shadeOpacity(isDown(), m_hovered, isEnabled()));
}

// ---------------------------------------------------------------------------

CommandButton::CommandButton(const QString& title, const QString& symbol, const QString& help, QWidget* parent)
    : StyledHeaderButton(parent)
    , m_title(title)
    , m_symbolName(symbol)
{
    // The base class does not draw this text, since paintEvent() is overridden and uses m_title.
    // It gives a screen reader the name of a button with a title.
    setText(title);
    // Tab reaches the button, but a click does not take the keyboard focus from where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setHelp(help);
}

void CommandButton::setSymbolName(const QString& name)
{
    if (m_symbolName == name)
        return;
    m_symbolName = name;
    // A repaint is enough: every symbol is drawn in the same frame, so the size hint does not
    // change.
    update();
}

void CommandButton::setHelp(const QString& help)
{
    // With neither help nor title the tooltip is empty, and so is the accessible name.
    const QString tip = help.isEmpty() ? m_title : help;
    if (toolTip() != tip)
        setToolTip(tip);
    // A screen reader names a symbol-only button by what its tooltip says.
    // Named last: a reader told the new name reads the new tooltip with it
    // (the same words, so no description), never the old one beside it.
    if (m_title.isEmpty() && accessibleName() != tip)
        setAccessibleName(tip);
}

void CommandButton::setMenuIndicator(bool shown)
{
    if (m_menuIndicator == shown)
        return;
    m_menuIndicator = shown;
    // The mark adds 5 + 8 = 13 to the width, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

// Used for measuring and for drawing; with two different fonts the title would not fit the width
// reserved for it.
QFont CommandButton::titleFont() const
{
    QFont f = font();
    f.setPixelSize(CommandButtonStyle::titlePixelSize);
    return f;
}

// With a title 40 wide and a menu mark the width is 16 + 5 + 40 + 5 + 8 = 74, plus 2 × 8 for the
// margins, so 90. With text 15 high the symbol's 16 decides, and the height is 16 + 2 × 5 = 26.
QSize CommandButton::sizeHint() const
{
    using namespace CommandButtonStyle;
    const QFontMetrics metrics(titleFont());
    int width = symbolFrame;
    if (!m_title.isEmpty())
        width += labelSpacing + metrics.horizontalAdvance(m_title);
    if (m_menuIndicator)
        width += labelSpacing + kIndicator;
    const int height = std::max(symbolFrame, metrics.height());
    return {width + 2 * horizontalMargin, height + 2 * verticalMargin};
}

// x moves from left to right in the steps that sizeHint() adds up. A menu button passes its flag
// as borderless and so gets no shade.
void CommandButton::paintEvent(QPaintEvent*)
{
    using namespace CommandButtonStyle;
    QPainter p(this);
    paintBackground(p, m_menuIndicator);
    const bool enabled = isEnabled();
    const int mid = height() / 2;
    int x = horizontalMargin;
    // At a height of 26 the middle is 13 and the symbol starts at 13 - 7 = 6. The spare pixel of
    // the 16 wide frame is lost in the integer division, so the symbol starts at the frame's left
    // edge.
    paintSymbol(p, m_symbolName,
                QRect(x + (symbolFrame - kCommandSymbol) / 2, mid - kCommandSymbol / 2, kCommandSymbol, kCommandSymbol),
                enabled);
    x += symbolFrame;
    if (!m_title.isEmpty()) {
        x += labelSpacing;
        p.setFont(titleFont());
        p.setPen(contentColor(this, enabled));
        const int textWidth = QFontMetrics(p.font()).horizontalAdvance(m_title);
        p.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_title);
        x += textWidth;
    }
    if (m_menuIndicator) {
        x += labelSpacing;
        paintSymbol(p, QStringLiteral("chevron.down"), QRect(x, mid - kIndicator / 2, kIndicator, kIndicator), enabled);
    }
    paintFocus(p);
}

// ---------------------------------------------------------------------------

HeaderIconButton::HeaderIconButton(const QString& symbol, const QString& help, QWidget* parent)
    : StyledHeaderButton(parent)
    , m_symbolName(symbol)
{
    setToolTip(help);
    // It shows only a symbol: the tooltip is its name for a screen reader.
    setAccessibleName(help);
    setFocusPolicy(Qt::TabFocus);
    // In a constructor the call reaches this class's sizeHint(), so an override in a subclass
    // would not change the fixed size.
    setFixedSize(sizeHint());
}

QSize HeaderIconButton::sizeHint() const
{
    using namespace CommandButtonStyle;
    return {kHeaderIconFrame + 2 * horizontalMargin, kHeaderIconFrame + 2 * verticalMargin};
}

void HeaderIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintBackground(p);
    // Centred with integer division: in a button of 34 × 28 the symbol starts at (9, 6).
    const QRect symbol((width() - kIconSymbol) / 2, (height() - kIconSymbol) / 2, kIconSymbol, kIconSymbol);
    CommandButtonStyle::paintSymbol(p, m_symbolName, symbol, isEnabled());
    paintFocus(p);
}

// ---------------------------------------------------------------------------

HeaderDivider::HeaderDivider(QWidget* parent)
    : QWidget(parent)
{
    // Only the height is fixed; the width is left to the layout, and paintEvent() fills all of it.
    setFixedHeight(1);
}

void HeaderDivider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), ThemeColor::color(LumvexTheme::Token::line, this));
}

CommandDivider::CommandDivider(QWidget* parent)
    : QWidget(parent)
{
    // 4 + 1 + 4 = 9: paintEvent() draws the line at x = 4, so the two must change together.
    setFixedSize(9, 18);
}

void CommandDivider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(QRect(4, 0, 1, height()), ThemeColor::color(LumvexTheme::Token::line, this));
}
