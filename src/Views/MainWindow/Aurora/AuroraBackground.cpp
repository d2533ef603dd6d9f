#include "Views/MainWindow/Aurora/AuroraBackground.h"

#include "App/AppNotifications.h"
#include "App/Theme/LumvexTheme.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/ShadowCache.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Aurora/AuroraSurfaces.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QRadialGradient>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The panel's shadow: black at 14 %, blur 15, 10 down.
constexpr qreal kPanelShadowBlur = 15;
constexpr qreal kPanelShadowDy = 10;
const QColor kPanelShadow(0, 0, 0, 36);

std::function<qint64()> g_backdropClock;

qint64 backdropNow()
{
    if (g_backdropClock)
        return g_backdropClock();
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

} // namespace

void AuroraBackground::setClock(std::function<qint64()> clock)
{
    g_backdropClock = std::move(clock);
}

AuroraBackground::AuroraBackground(QWidget* parent)
    : WindowDragArea(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, [this] { update(); });
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(settleMs);
    connect(m_settle, &QTimer::timeout, this, [this] {
        // The size must have held for the whole while on the clock.
        const qint64 held = backdropNow() - m_lastResize;
        if (held < settleMs) {
            m_settle->start(int(settleMs - held));
            return;
        }
        m_resizing = false;
        m_panelTint = {};
        m_glassTint = {};
        update();
    });
}

void AuroraBackground::resizeEvent(QResizeEvent* event)
{
    // A size following the last one closely is part of a drag.
    const qint64 now = backdropNow();
    m_resizing = m_lastResize >= 0 && now - m_lastResize < settleMs;
    m_lastResize = now;
    if (m_resizing)
        m_settle->start(settleMs);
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
    // Over glows stretched mid-drag the composite is made the quick way;
    // once the size holds it is made again in full.
    const bool quick = m_resizing && m_cacheSize != size();
    if (!m_composite.isNull() && m_composedFrom == quarter.cacheKey() && m_composedSize == size()
        && m_composedSurfaces == m_surfaces && m_composedTheme == theme && m_composedQuick == quick)
        return m_composite;
    // Scaled up straight into the buffer: cheaper than keeping the glows at
    // full size and copying them.
    m_composite = QImage();
    m_composite = over(m_compositeBuffer, deviceSize(size(), m_cacheRatio));
    if (quick) {
        composeQuick(quarter);
    } else {
        scaleInto(m_composite, quarter, size(), m_cacheRatio);
        QPainter painter(&m_composite);
        paintSurfaces(painter);
    }
    m_composedFrom = quarter.cacheKey();
    m_composedSize = size();
    m_composedSurfaces = m_surfaces;
    m_composedTheme = theme;
    m_composedQuick = quick;
    ++m_composes;
    return m_composite;
}

void AuroraBackground::paintSurfaces(QPainter& painter, const QRectF& clip) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal dpr = m_cacheRatio;
    const Surfaces& s = m_surfaces;
    const auto reaches = [&](const QRectF& bounds) { return clip.isNull() || clip.intersects(bounds); };
    const qreal m = kPanelShadowBlur * 2 + kPanelShadowDy;
    if (!s.panel.isEmpty() && reaches(QRectF(s.panel).adjusted(-m, -m, m, m))) {
        paintOuterShadow(painter, s.panel, s.panelRadius, kPanelShadow, kPanelShadowBlur, kPanelShadowDy, clip);
        fillRounded(painter, QRectF(s.panel), s.panelRadius, ThemeColor::color(LumvexTheme::Token::contentPanel, this),
                    dpr, clip);
    }
    if (!s.sidebar.isEmpty() && reaches(QRectF(s.sidebar)))
        paintGlass(painter, QRectF(s.sidebar), s.sidebarRadius, this, clip);
    if (!s.card.isEmpty() && reaches(QRectF(s.card)))
        paintGlass(painter, QRectF(s.card), s.cardRadius, this, clip);
}

namespace {

// `rect` (logical) in device pixels, shrunk to the whole pixels it covers
// and by one more, so rounding at any ratio keeps inside it.
QRect deviceInside(const QRectF& rect, qreal dpr)
{
    const int left = int(std::ceil(rect.left() * dpr)) + 1;
    const int top = int(std::ceil(rect.top() * dpr)) + 1;
    const int right = int(std::floor(rect.right() * dpr)) - 2;
    const int bottom = int(std::floor(rect.bottom() * dpr)) - 2;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// `inner` less the part of it `outer` covers from one side.
QRect beside(QRect inner, const QRect& outer)
{
    if (!inner.intersects(outer))
        return inner;
    if (inner.center().x() < outer.left())
        inner.setRight(outer.left() - 1);
    else if (inner.center().x() > outer.right())
        inner.setLeft(outer.right() + 1);
    else
        return {};
    return inner;
}

} // namespace

void AuroraBackground::composeQuick(const QImage& quarter) const
{
    // The glows stretched nearest-neighbour (they are smooth: while the size
    // changes nothing shows it), and the surfaces painted in full only near
    // their edges. Their insides, where every layer over the glows is one
    // flat colour, take those colours laid over the small glows, stretched
    // the same way: the same pixels for a fraction of the blending.
    QImage& out = m_composite;
    const qreal dpr = m_cacheRatio;
    out.setDevicePixelRatio(dpr);
    const int width = out.width(), height = out.height();
    const int qw = quarter.width(), qh = quarter.height();
    std::vector<int> sx(static_cast<size_t>(width));
    const qreal spanX = size().width() * dpr, spanY = size().height() * dpr;
    for (int x = 0; x < width; ++x)
        sx[size_t(x)] = std::min(qw - 1, int((x + 0.5) * qw / spanX));
    const auto sourceRow = [&](int y) { return std::min(qh - 1, int((y + 0.5) * qh / spanY)); };

    // The small glows under each inside's colours, kept while the glows are
    // (a whole drag).
    const QColor panelFill = ThemeColor::color(LumvexTheme::Token::contentPanel, this);
    const QColor glassFill = ThemeColor::color(LumvexTheme::Token::glassFill, this);
    const auto tinted = [&](Tint& tint, std::initializer_list<QColor> colours) -> const QImage& {
        const QList<QColor> list(colours);
        if (tint.from == quarter.cacheKey() && tint.colours == list)
            return tint.image;
        tint.image = quarter.copy();
        QPainter p(&tint.image);
        for (const QColor& c : list)
            BandedPainting::fillInBands(p, tint.image.rect(), c);
        tint.from = quarter.cacheKey();
        tint.colours = list;
        return tint.image;
    };

    struct Inside {
        QRect rect; // device pixels
        const QImage* tint;
    };
    std::vector<Inside> insides;
    const Surfaces& s = m_surfaces;
    QRect shadowReach;
    if (!s.panel.isEmpty()) {
        const qreal radius = std::min(s.panelRadius, std::min<qreal>(s.panel.width(), s.panel.height()) / 2);
        const ShadowCache::Patch& patch = ShadowCache::ninePatch(radius, kPanelShadowBlur, kPanelShadow, dpr);
        const qreal reach = patch.margin / dpr;
        const QRectF outer = QRectF(s.panel).translated(0, kPanelShadowDy).adjusted(-reach, -reach, reach, reach);
        shadowReach = QRect(QPoint(int(std::floor(outer.left() * dpr)) - 2, int(std::floor(outer.top() * dpr)) - 2),
                            QPoint(int(std::ceil(outer.right() * dpr)) + 2, int(std::ceil(outer.bottom() * dpr)) + 2));
        const qreal corner = patch.corner / dpr;
        if (patch.corner > 0 && outer.width() > 2 * corner + 1 && outer.height() > 2 * corner + 1) {
            // Under the shadow's flat middle and inside the panel's corners.
            const QRectF middle = outer.adjusted(corner, corner, -corner, -corner);
            const QRectF flat = QRectF(s.panel).adjusted(radius, radius, -radius, -radius);
            const QRect inside = deviceInside(middle.intersected(flat), dpr);
            if (inside.width() > 4 && inside.height() > 4)
                insides.push_back(
                    {inside, &tinted(m_panelTint, {patch.image.pixelColor(patch.corner, patch.corner), panelFill})});
        }
    }
    for (const auto& [rect, radius] : {std::pair{s.sidebar, s.sidebarRadius}, std::pair{s.card, s.cardRadius}}) {
        if (rect.isEmpty())
            continue;
        // Past the rounded ends and the outline, and off the panel's shadow.
        const qreal edge = std::ceil(std::min(radius, std::min<qreal>(rect.width(), rect.height()) / 2)) + 2;
        QRect inside = deviceInside(QRectF(rect).adjusted(edge, edge, -edge, -edge), dpr);
        if (!shadowReach.isNull())
            inside = beside(inside, shadowReach);
        if (inside.width() > 4 && inside.height() > 4)
            insides.push_back({inside, &tinted(m_glassTint, {glassFill})});
    }

    // Each source row stretched once into a row of its own.
    std::vector<QRgb> stretched(static_cast<size_t>(width));
    const auto stretch = [&](const QImage& image, int from, int left, int right) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(from));
        for (int x = left; x <= right; ++x)
            stretched[size_t(x)] = src[sx[size_t(x)]];
    };

    // The glows wherever the surfaces are painted in full: everywhere but
    // the insides, reaching a little into them so no rounding of the clip
    // leaves a seam.
    std::vector<QRect> cores;
    QRegion edges(out.rect());
    for (const Inside& in : insides) {
        cores.push_back(in.rect.adjusted(2, 2, -2, -2));
        edges -= cores.back();
    }
    int lastFrom = -1;
    for (int y = 0; y < height; ++y) {
        const int from = sourceRow(y);
        if (from != lastFrom) {
            stretch(quarter, from, 0, width - 1);
            lastFrom = from;
        }
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        int x = 0;
        // Spans left of each core on this row, in order.
        std::vector<std::pair<int, int>> skip;
        for (const QRect& c : cores) {
            if (y >= c.top() && y <= c.bottom())
                skip.emplace_back(c.left(), c.right());
        }
        std::sort(skip.begin(), skip.end());
        for (const auto& [l, r] : skip) {
            if (l > x)
                std::memcpy(line + x, stretched.data() + x, size_t(l - x) * sizeof(QRgb));
            x = std::max(x, r + 1);
        }
        if (x < width)
            std::memcpy(line + x, stretched.data() + x, size_t(width - x) * sizeof(QRgb));
    }

    {
        QPainter painter(&out);
        for (const QRect& r : edges) {
            const QRectF clip(QPointF(r.topLeft()) / dpr, QSizeF(r.size()) / dpr);
            painter.save();
            painter.setClipRect(clip);
            paintSurfaces(painter, clip);
            painter.restore();
        }
    }

    // The insides over that.
    for (const Inside& in : insides) {
        const int left = std::max(0, in.rect.left()), right = std::min(width - 1, in.rect.right());
        if (right < left)
            continue;
        lastFrom = -1;
        for (int y = std::max(0, in.rect.top()); y <= std::min(height - 1, in.rect.bottom()); ++y) {
            const int from = sourceRow(y);
            if (from != lastFrom) {
                stretch(*in.tint, from, left, right);
                lastFrom = from;
            }
            std::memcpy(reinterpret_cast<QRgb*>(out.scanLine(y)) + left, stretched.data() + left,
                        size_t(right - left + 1) * sizeof(QRgb));
        }
    }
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
