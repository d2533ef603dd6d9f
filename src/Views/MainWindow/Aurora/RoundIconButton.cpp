#include "Views/MainWindow/Aurora/RoundIconButton.h"

#include "Views/Common/FocusRing.h"
#include "Views/Common/PaintCache.h"
#include "Views/Common/Symbols.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"
#include "Views/Common/ThemeColor.h"
#include "Views/Common/WhenShown.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

RoundIconButton::RoundIconButton(const QString& symbol, qreal diameter, bool primary, int symbolPixels,
                                 QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_diameter(diameter)
    , m_primary(primary)
    , m_symbolPixels(symbolPixels)
    , m_frame(int(std::ceil(diameter)), int(std::ceil(diameter)))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RoundIconButton::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void RoundIconButton::setHelp(const QString& help)
{
    // Out of sight (its bar under the viewer) it takes its words as it
    // shows, unheard until then.
    WhenShown::apply(this, QStringLiteral("help"), [this, help] {
        if (toolTip() != help)
            setToolTip(help);
        if (accessibleName() != help)
            setAccessibleName(help);
    });
}

void RoundIconButton::setFrameSize(const QSize& size)
{
    m_frame = size;
    updateGeometry();
    update();
}

RoundButtonLook RoundIconButton::look() const
{
    return RoundButtonLook::decide(m_primary, isDown(), testAttribute(Qt::WA_UnderMouse), isEnabled());
}

QColor RoundIconButton::currentFill() const
{
    const RoundButtonLook l = look();
    QColor fill = l.fill == RoundButtonLook::Fill::label ? palette().color(QPalette::WindowText)
                                                         : ThemeColor::color(l.fillToken, this);
    fill.setAlphaF(float(fill.alphaF() * l.fillOpacity));
    return fill;
}

bool RoundIconButton::hitButton(const QPoint& pos) const
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - centre;
    const qreal r = std::max(m_diameter, qreal(std::min(width(), height()))) / 2;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

namespace {

// Kept as pictures shared by every button, one per fill, size and ratio:
// the dock's buttons repaint with every frame of a scroll under them, and
// an antialiased circle's many spans go to the raster engine's thread pool
// while a blit of its picture does not. Hover and press looks stay kept too.
PaintCache& circles()
{
    static PaintCache cache(32);
    return cache;
}

} // namespace

void RoundIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const RoundButtonLook l = look();
    painter.setOpacity(l.opacity);
    const QPointF centre = QRectF(rect()).center();
    const QColor fill = currentFill();
    const QSizeF frame(size());
    QByteArray key = "circle/";
    key += QByteArray::number(fill.rgba(), 16) + '/' + QByteArray::number(m_diameter);
    circles().draw(painter, QPointF(0, 0), frame, key, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(centre.x() - m_diameter / 2, centre.y() - m_diameter / 2, m_diameter, m_diameter));
    });
    const QIcon icon = auroraSymbol(m_symbol, l.symbol);
    const int s = m_symbolPixels;
    const QRect target(int(std::round(centre.x() - s / 2.0)), int(std::round(centre.y() - s / 2.0)), s, s);
    icon.paint(&painter, target);
    FocusRing::paint(painter, this, QRectF(centre.x() - m_diameter / 2, centre.y() - m_diameter / 2, m_diameter, m_diameter),
                     m_diameter / 2);
}
