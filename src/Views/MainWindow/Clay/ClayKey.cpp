/*
 * Draws two kinds of push key and decides when the pointer is on them. An ordinary key reduces on,
 * pressed, hovered and enabled to one face in face(), which both its painting and its shadow read,
 * so the two agree. The shadow is painted by the parent: a state change that alters it must call
 * updateShadowOf(), as repainting the key alone would leave the old shadow standing. The violet
 * key keeps one face and varies its glow and rims with the press. Both share the label drawing and
 * the rounded hit test.
 */
#include "Views/MainWindow/Clay/ClayKey.h"

#include "App/Theme/ClayPalette.h"
#include "Views/Common/FocusRing.h"
#include "Views/Common/PaintShapes.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"
#include "Views/MainWindow/Clay/ClaySurface.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

using LumvexTheme::Token;

namespace {

constexpr int kKeySymbol = 12;
constexpr int kSymbolGap = 4;

// Tests the centre of the pixel instead of its corner. With radius 10, the pixel at (0, 0) is
// tested as (0.5, 0.5), about 13.4 from the arc's centre at (10, 10), so it lies outside and a
// click there misses the key.
bool insideRounded(const QWidget* w, qreal radius, const QPoint& pos)
{
    return PaintShapes::roundedRect(QRectF(w->rect()), radius).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

// Symbol, then the title, centred in `box`.
void paintLabel(QPainter& painter, const QWidget* w, const QRectF& box, const QString& symbol, const QString& title,
                const QColor& ink)
{
    const QFontMetrics metrics(w->font());
    const int textWidth = title.isEmpty() ? 0 : metrics.horizontalAdvance(title);
    // The gap counts only between a symbol and a title. With a title 40 wide the label is 12 + 4 +
    // 40 = 56; in a box 80 wide it starts at 40 - 28 = 12 and the title at 28. A symbol alone is
    // 12 wide.
    const int width = (symbol.isEmpty() ? 0 : kKeySymbol) + (symbol.isEmpty() || title.isEmpty() ? 0 : kSymbolGap) + textWidth;
    qreal x = box.center().x() - width / 2.0;
    if (!symbol.isEmpty()) {
        const QPixmap glyph = claySymbol(symbol, ink, kKeySymbol, w->devicePixelRatioF());
        // Rounded to whole units, because a pixmap drawn at a fractional position is resampled and
        // blurs.
        painter.drawPixmap(QPointF(std::round(x), std::round(box.center().y() - kKeySymbol / 2.0)), glyph);
        x += kKeySymbol + kSymbolGap;
    }
    if (!title.isEmpty()) {
        painter.setFont(w->font());
        painter.setPen(ink);
        painter.drawText(QRectF(x, box.top(), textWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    }
}

} // namespace

ClayKey::ClayKey(const QString& symbol, qreal cornerRadius, int height, int minWidth, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_radius(cornerRadius)
    , m_height(height)
    , m_minWidth(minWidth)
{
    setAttribute(Qt::WA_Hover);
    // Tab reaches the key, while a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setFont(clayFont(font(), 11.5, QFont::Bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A pressed key sinks: its shadow goes.
    connect(this, &QAbstractButton::pressed, this, [this] { updateShadowOf(this); });
    // Dragging off a held key emits released and dragging back emits pressed, so the shadow
    // follows the pointer as well as the button. isDown() has already changed when either arrives.
    connect(this, &QAbstractButton::released, this, [this] { updateShadowOf(this); });
}

// Separate from the checked state of QAbstractButton: it emits no signal, and a click does not
// change it.
void ClayKey::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
    updateShadowOf(this);
}

void ClayKey::paintDropShadow(QPainter& painter, const QRectF& face) const
{
    // The parameter hides the method of the same name, hence this->.
    const Face f = this->face();
    if (f != Face::sunken)
        paintClayDrop(painter, face, m_radius, f == Face::lifted, clayIsDark(this));
}

void ClayKey::setHelp(const QString& help)
{
    // A key out of sight (the viewer's twin while browsing) takes its words
    // as it shows, unheard until then.
    WhenShown::apply(this, QStringLiteral("help"), [this, help] {
        if (toolTip() == help)
            return;
        // Named last: a reader told the new name reads the new description
        // with it, never the old one beside it.
        setToolTip(help);
        setAccessibleDescription(help);
        // A titled key is named by its title, a key with a symbol alone by its help. The title is
        // read at this moment, so set it before the help: a later title does not reach the name
        // while the help stays the same.
        setAccessibleName(text().isEmpty() ? help : text());
    });
}

ClayKey::Face ClayKey::face() const
{
    // Sunken wins over hover, and a disabled key that is on still shows sunken. m_hovered may stay
    // true while disabled, so the enabled state is checked here too.
    if (m_on || isDown())
        return Face::sunken;
    return m_hovered && isEnabled() ? Face::lifted : Face::raised;
}

QSize ClayKey::sizeHint() const
{
    int content = m_symbol.isEmpty() ? 0 : kKeySymbol;
    if (!text().isEmpty())
        content += (m_symbol.isEmpty() ? 0 : kSymbolGap) + fontMetrics().horizontalAdvance(text());
    // Leaves 8 on each side: a symbol alone gives 12 + 16 = 28, a symbol with a title 40 wide
    // gives 56 + 16 = 72. m_minWidth applies when it is larger.
    return QSize(std::max(m_minWidth, content + 16), m_height);
}

bool ClayKey::hitButton(const QPoint& pos) const
{
    return insideRounded(this, m_radius, pos);
}

bool ClayKey::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::Enter:
        // Enter and hover events can both come for one move of the pointer; the flag lets the
        // first act and the second pass.
        if (!m_hovered) {
            m_hovered = true;
            update();
            updateShadowOf(this);
        }
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        if (m_hovered) {
            m_hovered = false;
            update();
            updateShadowOf(this);
        }
        break;
    // Disabling a hovered key takes it from lifted to raised. QWidget repaints the key itself, but
    // the shadow belongs to the parent.
    case QEvent::EnabledChange:
        updateShadowOf(this);
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void ClayKey::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const bool dark = clayIsDark(this);
    const QRectF box(rect());
    const Face f = face();
    // The shadow is the parent's to paint (paintChildShadows).
    if (f == Face::sunken)
        paintClayWell(painter, box, m_radius, dark, 2.5, 2);
    else
        paintClaySurface(painter, box, m_radius, ClayPalette::surface(dark), f == Face::lifted, dark, false);
    const QColor ink = ThemeColor::color(f == Face::sunken ? Token::accent : Token::textPrimary, this);
    paintLabel(painter, this, box, m_symbol, text(), ink);
    FocusRing::paint(painter, this, box, m_radius);
}

ClayPrimaryKey::ClayPrimaryKey(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setFont(clayFont(font(), 11.5, QFont::Bold));
    setText(title);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, [this] { updateShadowOf(this); });
    connect(this, &QAbstractButton::released, this, [this] { updateShadowOf(this); });
}

void ClayPrimaryKey::setHelp(const QString& help)
{
    if (toolTip() != help) {
        setToolTip(help);
        setAccessibleDescription(help);
    }
}

QSize ClayPrimaryKey::sizeHint() const
{
    // Counts symbol, gap and title without checking for empty ones, as this key is meant to have
    // both. A title 40 wide gives 56 + 20 = 76.
    const int content = kKeySymbol + kSymbolGap + fontMetrics().horizontalAdvance(text());
    return QSize(std::max(28, content + 20), 28);
}

bool ClayPrimaryKey::hitButton(const QPoint& pos) const
{
    return insideRounded(this, 10, pos);
}

void ClayPrimaryKey::paintDropShadow(QPainter& painter, const QRectF& face) const
{
    const bool pressed = isDown();
    QColor glow = ClayPalette::accentFill();
    // Pressed, the glow is fainter, tighter and closer to the face. Disabling multiplies on top:
    // 0.4 at opacity 0.5 shows as 0.2.
    glow.setAlphaF(pressed ? 0.2f : 0.4f);
    if (!isEnabled())
        painter.setOpacity(0.5);
    paintClayShadow(painter, face, 10, pressed ? 3 : 7, glow, QPointF(0, pressed ? 2 : 5));
}

void ClayPrimaryKey::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const bool pressed = isDown();
    // The drawing is kept under this name, so whatever changes it must change the name; pressed is
    // the one state the callback captures. Disabled fading is set on the outer painter and needs
    // no name of its own.
    paintKept(painter, rect(), pressed ? QStringLiteral("primary/pressed") : QStringLiteral("primary"),
              [pressed](QPainter& p, const QRectF& box) {
                  p.setRenderHint(QPainter::Antialiasing);
                  const QPainterPath shape = PaintShapes::roundedRect(box, 10);
                  QLinearGradient gradient(box.topLeft(), box.bottomLeft());
                  gradient.setColorAt(0, ClayPalette::accentFillTop());
                  gradient.setColorAt(1, ClayPalette::accentFill());
                  p.fillPath(shape, gradient);
                  QColor light(255, 255, 255);
                  light.setAlphaF(pressed ? 0.15f : 0.45f);
                  // Taking away a copy shifted 1.5 down leaves a thin sliver along the top edge,
                  // the light rim.
                  p.fillPath(shape.subtracted(shape.translated(0, 1.5)), light);
                  QColor deep(0x1E, 0x0A, 0x78);
                  deep.setAlphaF(0.35f);
                  // The sign picks the edge: shifted up by 3 the remainder is at the bottom,
                  // shifted down by 2 it is at the top, over the light rim.
                  const qreal dy = pressed ? 2 : -3;
                  p.fillPath(shape.subtracted(shape.translated(0, dy)), deep);
              });
    // Kept out of the stored drawing, since symbol and title differ from key to key.
    paintLabel(painter, this, QRectF(rect()), m_symbol, text(), QColor(Qt::white));
    FocusRing::paint(painter, this, QRectF(rect()), 10);
}
