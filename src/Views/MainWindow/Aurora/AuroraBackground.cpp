#include "Views/MainWindow/Aurora/AuroraBackground.h"

#include "App/AppNotifications.h"
#include "App/Theme/LumvexTheme.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace {

// The panel's shadow: black at 14 %, blur 15, 10 down.
constexpr qreal kPanelShadowBlur = 15;
constexpr qreal kPanelShadowDy = 10;
const QColor kPanelShadow(0, 0, 0, 36);

} // namespace

AuroraBackground::AuroraBackground(QWidget* parent)
    : WindowDragArea(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] { update(); });
}

qreal AuroraBackground::reach(const QSizeF& size)
{
    return std::max(size.width(), size.height()) * 0.62;
}

QImage AuroraBackground::render(const QSize& size, qreal ratio, bool dark)
{
    using LumvexTheme::Token;
    const QPalette palette; // the tokens used here are the theme's own, never the palette's
    auto token = [&](Token t) { return LumvexTheme::color(t, ThemeKind::aurora, dark, palette); };
    const QSize quarter(std::max(1, int(std::ceil(size.width() * ratio / 4))),
                        std::max(1, int(std::ceil(size.height() * ratio / 4))));
    // Sixteen bits a channel while the translucent glows stack, so faint
    // edges of each glow do not add up to visible contours.
    QImage small(quarter, QImage::Format_RGBX64);
    {
        QPainter p(&small);
        p.scale(qreal(quarter.width()) / std::max(1, size.width()), qreal(quarter.height()) / std::max(1, size.height()));
        const QRectF area(0, 0, size.width(), size.height());
        p.fillRect(area, token(Token::wall));
        const qreal r = reach(QSizeF(size));
        struct Glow {
            Token token;
            qreal x, y;
        };
        const Glow glows[] = {{Token::glow1, 0, 0}, {Token::glow2, 1, 0}, {Token::glow3, 0.25, 1}, {Token::glow4, 1, 1}};
        for (const Glow& g : glows) {
            const QPointF centre(area.width() * g.x, area.height() * g.y);
            QRadialGradient gradient(centre, r);
            QColor inner = token(g.token);
            QColor outer = inner;
            outer.setAlpha(0);
            gradient.setColorAt(0, inner);
            gradient.setColorAt(1, outer);
            p.fillRect(area, gradient);
        }
    }
    const QSize full(std::max(1, int(std::ceil(size.width() * ratio))), std::max(1, int(std::ceil(size.height() * ratio))));
    QImage out = small.convertToFormat(QImage::Format_RGB32).scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(ratio);
    return out;
}

void AuroraBackground::setPanel(const QRect& rect, qreal radius)
{
    if (m_panel == rect && m_panelRadius == radius)
        return;
    const QRect old = m_panel;
    m_panel = rect;
    m_panelRadius = radius;
    const int m = int(kPanelShadowBlur * 2 + kPanelShadowDy);
    update(old.adjusted(-m, -m, m, m));
    update(rect.adjusted(-m, -m, m, m));
}

const QPixmap& AuroraBackground::backdrop() const
{
    const qreal ratio = devicePixelRatioF();
    const int dark = LumvexTheme::isDark(palette()) ? 1 : 0;
    if (m_cache.isNull() || m_cacheSize != size() || m_cacheRatio != ratio || m_cacheDark != dark) {
        m_cache = QPixmap::fromImage(render(size(), ratio, dark == 1));
        m_cacheSize = size();
        m_cacheRatio = ratio;
        m_cacheDark = dark;
        ++m_renders;
    }
    return m_cache;
}

void AuroraBackground::paintArea(QPainter& painter, const QRectF& area) const
{
    const QPixmap& pixmap = backdrop();
    const qreal ratio = pixmap.devicePixelRatio();
    const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio);
    painter.drawPixmap(area, pixmap, source);
    if (!m_panel.isEmpty()) {
        const int m = int(kPanelShadowBlur * 2 + kPanelShadowDy);
        const QRectF band = QRectF(m_panel).adjusted(-m, -m, m, m);
        // Inside the panel (away from its rounded edge) the shadow is left out anyway.
        const qreal inset = m_panelRadius + 1;
        const QRectF core = QRectF(m_panel).adjusted(inset, inset, -inset, -inset);
        if (area.intersects(band) && !core.contains(area)) {
            painter.save();
            painter.setClipRect(area, Qt::IntersectClip);
            paintOuterShadow(painter, m_panel, m_panelRadius, kPanelShadow, kPanelShadowBlur, kPanelShadowDy);
            painter.restore();
        }
    }
}

void AuroraBackground::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (const QRect& r : event->region())
        paintArea(painter, r);
}

void AuroraBackground::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    WindowDragArea::changeEvent(event);
}
