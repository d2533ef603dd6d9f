/*
 * Paints a folder icon whose shapes are all fractions of the side of one square. The drawing
 * routine is the centre: the icon engine calls it at each paint, and the bitmap renderer calls it
 * once on a transparent image. The flap's shadow is a separate alpha mask, made at device
 * resolution, blurred and drawn beneath the flap. Two function-local caches, one of icons and one
 * of recent bitmaps, have no lock, so their callers must stay on one thread.
 */
#include "Utilities/FolderIcon.h"

#include "App/Theme/LumvexTheme.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Palette {
    QColor back, frontTop, frontBottom, highlight;
};

// QColor::fromRgb ignores the alpha byte and gives an opaque colour, so the constants can leave it
// out.
QColor rgb(QRgb value) { return QColor::fromRgb(value); }

Palette paletteFor(FolderIcon::Style style, bool dark)
{
    if (style == FolderIcon::Style::systemBlue) {
        return dark ? Palette { rgb(0x3577BA), rgb(0x6EAEE6), rgb(0x438DD4), rgb(0x9CCBF2) }
                    : Palette { rgb(0x3A86D0), rgb(0x7EC0F5), rgb(0x4D9EE8), rgb(0xB8DDFB) };
    }
    return dark ? Palette { rgb(0xC98F22), rgb(0xF2C85E), rgb(0xE2A82F), rgb(0xF8DB8C) }
                : Palette { rgb(0xE0A126), rgb(0xFFD970), rgb(0xF7B935), rgb(0xFFEBA8) };
}

QColor paperColor(bool dark) { return rgb(dark ? 0xECECEC : 0xFFFFFF); }

// "16.0", "16.5": the size with at least one fractional digit.
QString cacheKey(qreal size, FolderIcon::Style style)
{
    QString number = QString::number(size, 'g', QLocale::FloatingPointShortest);
    if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e')) && std::isfinite(size))
        number += QStringLiteral(".0");
    return rawValue(style) + QLatin1Char('_') + number;
}

// Three box passes approximate a Gaussian of the given deviation (in pixels).
void blurAlpha(QImage& image, qreal sigma)
{
    // The smallest window below, three pixels in three passes, already has a deviation of about
    // 1.4, far more than is asked for here.
    if (sigma < 0.3)
        return;
    // A box n pixels wide has variance (n² - 1) / 12, so three give (n² - 1) / 4. Setting that to
    // sigma² gives n = sqrt(4 sigma² + 1), and the radius is (n - 1) / 2. For sigma 3, n is 6.08
    // and the radius 2.54, rounded to 3.
    const int radius = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    const int w = image.width(), h = image.height();
    std::vector<int> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int length = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> uchar& {
                return horizontal ? image.scanLine(l)[i] : image.scanLine(i)[l];
            };
            // The sums need the values from before this pass, but at() overwrites them, so they
            // are read from a copy.
            for (int i = 0; i < length; ++i)
                line[i] = at(i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < length) ? line[i] : 0;
            const int window = 2 * radius + 1;
            for (int i = 0; i < length; ++i) {
                at(i) = uchar(sum / window);
                const int out = i - radius, in = i + radius + 1;
                sum -= (out >= 0) ? line[out] : 0;
                sum += (in < length) ? line[in] : 0;
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

// Device pixels per logical unit, measured as the length of a transformed horizontal unit vector,
// so rotation does not change it. The lower bound keeps a collapsed transform from giving zero.
qreal deviceScale(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    return std::max<qreal>(std::sqrt(t.m11() * t.m11() + t.m12() * t.m12()), 0.01);
}

void drawShadow(QPainter& painter, const QPainterPath& shape, qreal offsetY, qreal blur)
{
    const qreal scale = deviceScale(painter);
    // Twice the blur is four deviations, which leaves the shadow room to fade out before the
    // mask's edge cuts it.
    const qreal margin = 2.0 * blur + 1.0;
    const QRectF area = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    QImage mask(std::max(1, int(std::ceil(area.width() * scale))), std::max(1, int(std::ceil(area.height() * scale))),
        QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The inner block ends this painter before blurAlpha works on the same pixels.
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.scale(scale, scale);
        m.translate(-area.topLeft());
        m.fillPath(shape, Qt::black);
    }
    // The platform's shadow blur radius is about two deviations.
    blurAlpha(mask, blur * scale / 2.0);
    painter.save();
    painter.setOpacity(painter.opacity() * 0.18);
    // The mask's size was rounded up to whole pixels; drawing it into the exact area scales it
    // back. Only the target is shifted, so the offset needs no room in the mask.
    painter.drawImage(area.translated(0, offsetY), mask);
    painter.restore();
}

class FolderIconEngine : public QIconEngine {
public:
    explicit FolderIconEngine(FolderIcon::Style style)
        : m_style(style)
    {
    }

    // Mode and state are ignored: a disabled or selected icon is painted like a normal one.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // Resolved at every draw, so one icon follows the appearance.
        FolderIcon::draw(*painter, rect, m_style, LumvexTheme::isDark(QGuiApplication::palette()));
    }

    QIconEngine* clone() const override { return new FolderIconEngine(m_style); }
    QString key() const override { return QStringLiteral("LumvexFolderIcon"); }

private:
    FolderIcon::Style m_style;
};

} // namespace

namespace FolderIcon {

QIcon image(qreal size, Style style)
{
    static QHash<QString, QIcon> cache;
    const QString key = cacheKey(size, style);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // The size goes into the key alone; the engine paints into whatever rectangle it is given. The
    // QIcon owns the engine. Entries are not evicted, so the cache grows with each new pair of
    // size and style.
    const QIcon icon(new FolderIconEngine(style));
    cache.insert(key, icon);
    return icon;
}

void draw(QPainter& painter, const QRectF& rect, Style style, bool dark)
{
    // A 40 × 20 rectangle gives a side of 20, moved 10 to the right. An empty one draws nothing.
    const qreal w = std::min(rect.width(), rect.height());
    if (w <= 0)
        return;
    const qreal x = rect.x() + (rect.width() - w) / 2.0;
    const qreal y = rect.y() + (rect.height() - w) / 2.0;
    const Palette colors = paletteFor(style, dark);
    const qreal r = std::max(0.07 * w, 1.0);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Back with its tab.
    const qreal L = x + 0.06 * w, R = x + 0.94 * w, T = y + 0.20 * w, B = y + 0.86 * w;
    const qreal tabTop = y + 0.12 * w;
    // Clockwise from the left edge. For a side of 100, the tab's top is at 12, the body runs from
    // 20 to 86, and the flap drawn later covers 34 to 86.
    QPainterPath back;
    back.moveTo(L, T + r);
    back.lineTo(L, tabTop + r);
    // With both control points on the corner itself, the curve stays closer to the corner than a
    // circular arc would.
    back.cubicTo(QPointF(L, tabTop), QPointF(L, tabTop), QPointF(L + r, tabTop));
    back.lineTo(x + 0.38 * w, tabTop);
    back.lineTo(x + 0.44 * w, T);
    back.lineTo(R - r, T);
    back.cubicTo(QPointF(R, T), QPointF(R, T), QPointF(R, T + r));
    back.lineTo(R, B - r);
    back.cubicTo(QPointF(R, B), QPointF(R, B), QPointF(R - r, B));
    back.lineTo(L + r, B);
    back.cubicTo(QPointF(L, B), QPointF(L, B), QPointF(L, B - r));
    back.closeSubpath();
    painter.fillPath(back, colors.back);

    // Paper sheet, only where it can be seen.
    if (w >= 24) {
        // The sheet starts at 0.25 of the side and the flap at 0.34, so a strip of 0.09 shows:
        // about 2 units at side 24.
        QPainterPath paper;
        paper.addRoundedRect(QRectF(x + 0.13 * w, y + 0.25 * w, 0.74 * w, 0.40 * w), 0.6 * r, 0.6 * r);
        painter.fillPath(paper, paperColor(dark));
    }

    // Front flap with its shadow and vertical gradient.
    const QRectF flap(x + 0.06 * w, y + 0.34 * w, 0.88 * w, 0.52 * w);
    QPainterPath front;
    front.addRoundedRect(flap, r, r);
    // Drawn before the flap, which then hides all of the shadow but its rim.
    drawShadow(painter, front, std::max(0.015 * w, 0.5), std::max(0.03 * w, 0.5));
    painter.fillPath(front, colors.frontBottom);
    QLinearGradient gradient(flap.topLeft(), flap.bottomLeft());
    gradient.setColorAt(0, colors.frontTop);
    gradient.setColorAt(1, colors.frontBottom);
    painter.fillPath(front, gradient);

    if (w >= 16) {
        // The line's centre lies this far below the flap's top edge. At side 100 it is 1.8 thick
        // and centred at 1.2, so it spans 0.3 to 2.1 and stays inside the flap.
        const qreal t = std::max(0.012 * w, 0.5);
        QPen pen(colors.highlight, std::max(0.018 * w, 0.5));
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(flap.left() + 0.8 * r, flap.top() + t), QPointF(flap.right() - 0.8 * r, flap.top() + t));
    }
    painter.restore();
}

QImage render(qreal size, Style style, bool dark, qreal scale)
{
    const int side = std::max(1, int(std::ceil(size * scale)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // Lets draw work in points, so its size limits are in points too: size 16 at scale 2 fills 32
    // pixels but still has no paper sheet.
    image.setDevicePixelRatio(scale);
    // A new QImage has uninitialised pixels, and the icon leaves part of the square unpainted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QRectF(0, 0, size, size), style, dark);
    return image;
}

QImage rendered(qreal size, Style style, bool dark, qreal scale)
{
    struct Kept {
        qreal size;
        Style style;
        bool dark;
        qreal scale;
        QImage image;
    };
    static std::vector<Kept> kept;
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->size == size && it->style == style && it->dark == dark && it->scale == scale) {
            // Moves the hit to the front and keeps the order of the rest: A B C with a hit on C
            // becomes C A B. The last entry is therefore the least recently used, the one dropped
            // when the list is full.
            std::rotate(kept.begin(), it, it + 1); // most recent first
            return kept.front().image;
        }
    }
    constexpr std::size_t limit = 8;
    if (kept.size() == limit)
        kept.pop_back();
    kept.insert(kept.begin(), Kept{size, style, dark, scale, render(size, style, dark, scale)});
    return kept.front().image;
}

} // namespace FolderIcon
