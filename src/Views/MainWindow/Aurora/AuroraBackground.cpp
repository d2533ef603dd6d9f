#include "Views/MainWindow/Aurora/AuroraBackground.h"

#include "App/AppNotifications.h"
#include "App/Theme/LumvexTheme.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QRadialGradient>
#include <QTimer>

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
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(settleMs);
    connect(m_settle, &QTimer::timeout, this, [this] {
        m_resizing = false;
        update();
    });
}

void AuroraBackground::resizeEvent(QResizeEvent* event)
{
    // A size following the last one closely is part of a drag.
    m_resizing = m_lastResize.isValid() && m_lastResize.elapsed() < settleMs;
    m_lastResize.start();
    if (m_resizing)
        m_settle->start();
    WindowDragArea::resizeEvent(event);
}

qreal AuroraBackground::reach(const QSizeF& size)
{
    return std::max(size.width(), size.height()) * 0.62;
}

namespace {

// An RGB32 image of `size` over `buffer`, which only ever grows (by half
// again), so a resize does not fault in fresh pages at every step.
QImage over(std::vector<uchar>& buffer, const QSize& size)
{
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t needed = size_t(bytesPerLine) * size_t(size.height());
    if (buffer.size() < needed) {
        buffer.clear();
        buffer.shrink_to_fit();
        buffer.resize(std::max(needed, needed * 3 / 2));
    }
    return QImage(buffer.data(), size.width(), size.height(), bytesPerLine, QImage::Format_RGB32);
}

QSize deviceSize(const QSize& size, qreal ratio)
{
    return QSize(std::max(1, int(std::ceil(size.width() * ratio))), std::max(1, int(std::ceil(size.height() * ratio))));
}

} // namespace

QImage AuroraBackground::render(const QSize& size, qreal ratio, bool dark)
{
    QImage out(deviceSize(size, ratio), QImage::Format_RGB32);
    scaleInto(out, renderQuarter(size, ratio, dark), size, ratio);
    return out;
}

QImage AuroraBackground::renderQuarter(const QSize& size, qreal ratio, bool dark)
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
    return small.convertToFormat(QImage::Format_RGB32);
}

void AuroraBackground::scaleInto(QImage& out, const QImage& quarter, const QSize& size, qreal ratio)
{
    // Bilinear through the painter: a fraction of QImage::scaled's cost, and
    // the glows have no detail to lose.
    out.setDevicePixelRatio(ratio);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, size.width(), size.height()), quarter);
}

void AuroraBackground::setSurfaces(const Surfaces& surfaces)
{
    if (m_surfaces == surfaces)
        return;
    const int m = int(kPanelShadowBlur * 2 + kPanelShadowDy);
    QRegion changed;
    for (const Surfaces& s : {m_surfaces, surfaces}) {
        changed += s.panel.adjusted(-m, -m, m, m);
        changed += s.sidebar;
        changed += s.card;
    }
    m_surfaces = surfaces;
    update(changed);
}

const QImage& AuroraBackground::glows() const
{
    const qreal ratio = devicePixelRatioF();
    const int dark = LumvexTheme::isDark(palette()) ? 1 : 0;
    // Mid-drag, the glows of another size stretched: they are smooth, and
    // rendering them anew is most of what a new size costs.
    const bool stretch = m_resizing && !m_quarter.isNull() && m_cacheRatio == ratio && m_cacheDark == dark;
    if (m_quarter.isNull() || (m_cacheSize != size() && !stretch) || m_cacheRatio != ratio || m_cacheDark != dark) {
        m_quarter = renderQuarter(size(), ratio, dark == 1);
        m_cacheSize = size();
        m_cacheRatio = ratio;
        m_cacheDark = dark;
        ++m_renders;
    }
    return m_quarter;
}

const QImage& AuroraBackground::composite() const
{
    const QImage& quarter = glows();
    const int theme = int(LumvexTheme::activeKind());
    if (!m_composite.isNull() && m_composedFrom == quarter.cacheKey() && m_composedSize == size()
        && m_composedSurfaces == m_surfaces && m_composedTheme == theme)
        return m_composite;
    // Scaled up straight into the buffer: cheaper than keeping the glows at
    // full size and copying them.
    m_composite = QImage();
    m_composite = over(m_compositeBuffer, deviceSize(size(), m_cacheRatio));
    scaleInto(m_composite, quarter, size(), m_cacheRatio);
    {
        QPainter painter(&m_composite);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal dpr = m_cacheRatio;
        const Surfaces& s = m_surfaces;
        if (!s.panel.isEmpty()) {
            paintOuterShadow(painter, s.panel, s.panelRadius, kPanelShadow, kPanelShadowBlur, kPanelShadowDy);
            fillRounded(painter, QRectF(s.panel), s.panelRadius,
                        ThemeColor::color(LumvexTheme::Token::contentPanel, this), dpr);
        }
        if (!s.sidebar.isEmpty())
            paintGlass(painter, QRectF(s.sidebar), s.sidebarRadius, this);
        if (!s.card.isEmpty())
            paintGlass(painter, QRectF(s.card), s.cardRadius, this);
    }
    m_composedFrom = quarter.cacheKey();
    m_composedSize = size();
    m_composedSurfaces = m_surfaces;
    m_composedTheme = theme;
    ++m_composes;
    return m_composite;
}

void AuroraBackground::paintArea(QPainter& painter, const QRectF& area) const
{
    // Band by band: a tall blend under a clip of several rectangles would go
    // to the raster engine's thread pool and wait for it.
    BandedPainting::drawPartInBands(painter, area.toAlignedRect(), composite());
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
