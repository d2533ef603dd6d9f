/*
 * Draws a folder as a tile with up to three preview pictures tucked between its back and its
 * front. Back and front come from a pixmap cache shared by all tiles, and each tile keeps its
 * finished picture in `m_drawn` until size, look, pixel ratio or content changes. Setting a folder
 * cancels the old request and starts a new one; the answer stores the preview, drops `m_drawn` and
 * asks for a repaint. Tiles list themselves in a shared set, through which they can all be made to
 * ask again.
 */
#include "Views/MainWindow/Clay/ClayFolderTile.h"

#include "App/Theme/ClayFolderTileGeometry.h"
#include "Utilities/Localization.h"
#include "Views/Common/BandedPainting.h"
#include "Views/Common/PaintShapes.h"
#include "Views/Common/ShadowCache.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace Tile = ClayFolderTileGeometry;

namespace {

struct LayerKey {
    int u10; // u in tenths
    int index;
    bool dark;
    bool front;
    int dpr100;
    bool operator==(const LayerKey&) const = default;
};

size_t qHash(const LayerKey& k, size_t seed = 0)
{
    // A field added to the key belongs here too; the defaulted comparison picks it up by itself,
    // the hash does not.
    return qHashMulti(seed, k.u10, k.index, k.dark, k.front, k.dpr100);
}

// The back (ground shadow, tab, back) or the front (its shadow, face,
// gradient, rims) of a folder of side u, drawn once per size, colour and
// look, with the square's origin at the layer's origin plus `pad`.
// Room around the square for the shadows, which reach 0.11u below.
int padFor(double u)
{
    // For u = 100 this is 12 + 4 = 16 px on each side, more than the 11 px the shadows need.
    return int(std::ceil(0.12 * u)) + 4;
}

QPixmap layer(double u, int index, bool dark, bool front, qreal dpr)
{
    // Shared by all tiles and not locked, so this function belongs on the GUI thread, as `QPixmap`
    // itself does.
    static QHash<LayerKey, QPixmap> cache;
    const LayerKey key{int(std::lround(u * 10)), index, dark, front, int(std::lround(dpr * 100))};
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    const int pad = padFor(u);
    const int side = int(std::ceil(u)) + 2 * pad;
    // For u = 100 the side is 100 + 2 * 16 = 132, which at a pixel ratio of 1.5 makes 198 device
    // pixels.
    QPixmap pixmap(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    // Dereferenced without a check: `paintTile` calls this only after `geometry()` has given a
    // result for its own square.
    const Tile::Geometry g = *Tile::geometry(QRectF(pad, pad, u, u));
    const Tile::Colors colors = Tile::colors(index);
    {
        // The inner scope ends the painter before the pixmap is copied into the cache and
        // returned.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        if (!front) {
            QColor inner = colors.base;
            inner.setAlphaF(float(Tile::groundAlpha(dark)));
            QColor outer = colors.base;
            outer.setAlphaF(0);
            p.save();
            p.translate(g.ground.center());
            // A radial gradient is round, so a circle is drawn and squashed. A ground of 80 by 20
            // becomes a circle of radius 40 scaled by 0.25 vertically.
            p.scale(1, g.ground.height() / g.ground.width());
            QRadialGradient gradient(QPointF(0, 0), g.ground.width() / 2);
            gradient.setColorAt(0, inner);
            gradient.setColorAt(1, outer);
            p.setPen(Qt::NoPen);
            p.setBrush(gradient);
            p.drawEllipse(QPointF(0, 0), g.ground.width() / 2, g.ground.width() / 2);
            p.restore();
            const QColor shade = Tile::shade(colors.base);
            p.fillPath(PaintShapes::roundedRect(g.tab, g.tabRadius), shade);
            p.fillPath(PaintShapes::roundedRect(g.back, g.backRadius), shade);
        } else {
            QColor shadow(0, 0, 0);
            shadow.setAlphaF(float(Tile::frontShadowAlpha(dark)));
            ShadowCache::paint(p, g.front, g.frontRadius, g.frontShadowBlur, shadow, QPointF(0, g.frontShadowOffset));
            const QPainterPath face = PaintShapes::roundedRect(g.front, g.frontRadius);
            QLinearGradient gradient(g.front.topLeft(), g.front.bottomLeft());
            gradient.setColorAt(0, colors.top);
            gradient.setColorAt(1, colors.base);
            p.fillPath(face, gradient);
            // Clipping to the face makes the two straight rims follow its rounded corners.
            p.setClipPath(face);
            QColor light(255, 255, 255);
            light.setAlphaF(0.55f);
            p.fillRect(g.frontHighlight, light);
            QColor edge(0, 0, 0);
            edge.setAlphaF(0.14f);
            p.fillRect(g.frontEdge, edge);
        }
    }
    // The check comes before the insert, so the cache holds at most 97 layers and is then emptied
    // as a whole. Pixmaps already handed out live on, because `QPixmap` is implicitly shared.
    if (cache.size() > 96)
        cache.clear();
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace

void ClayFolderTiles::reload()
{
    // A copy: a tile may be dropped while another asks.
    const std::set<ClayFolderTile*> tiles = live;
    for (ClayFolderTile* tile : tiles) {
        // The pointer is only compared until it is known to be in the live set, since the tile
        // behind it may already be destroyed.
        if (live.count(tile))
            tile->reload();
    }
}

ClayFolderTile::ClayFolderTile(ClayFolderPreviews& previews, std::function<void()> repaint,
                               std::shared_ptr<ClayFolderTiles> tiles)
    : m_previews(previews)
    , m_repaint(std::move(repaint))
    , m_tiles(std::move(tiles))
{
    if (m_tiles)
        m_tiles->live.insert(this);
}

ClayFolderTile::~ClayFolderTile()
{
    // The pending callback captures `this`, so the request has to be withdrawn before the members
    // go.
    cancel();
    if (m_tiles)
        m_tiles->live.erase(this);
}

FolderDecorationFactory ClayFolderTile::factory(ClayFolderPreviews& previews, std::shared_ptr<ClayFolderTiles> tiles)
{
    // The previews are captured by reference and must outlive the factory and every tile it makes.
    // The tile set is captured by shared pointer and lives as long as any holder.
    return [&previews, tiles](std::function<void()> repaint) -> std::unique_ptr<FolderDecoration> {
        return std::make_unique<ClayFolderTile>(previews, std::move(repaint), tiles);
    };
}

void ClayFolderTile::setFolder(const QString& path)
{
    // `m_hasFolder` tells a tile that was never set from one set to an empty path, which would
    // otherwise compare equal to the initial `m_folder`.
    if (m_hasFolder && m_folder == path)
        return;
    // Must come before `m_folder` changes, because the cancellation names the old folder along
    // with the token.
    cancel();
    m_folder = path;
    m_hasFolder = true;
    m_preview.reset();
    m_drawn = QPixmap();
    request();
    if (m_repaint)
        m_repaint();
}

void ClayFolderTile::reload()
{
    // The reset cancelled every job: nothing to cancel here.
    m_token = 0;
    m_preview.reset();
    m_drawn = QPixmap();
    request();
    if (m_repaint)
        m_repaint();
}

void ClayFolderTile::cancel()
{
    // Zero stands for no request.
    if (m_token != 0)
        m_previews.cancel(m_token, m_folder);
    m_token = 0;
}

void ClayFolderTile::request()
{
    if (!m_hasFolder || m_folder.isEmpty())
        return;
    // The callback keeps its own copy of the path, so an answer for a folder the tile has since
    // left is dropped.
    const QString asked = m_folder;
    // The tile cancels its request before it goes or changes folder, so the
    // answer always finds it.
    m_token = m_previews.request(m_folder, [this, asked](const ClayFolderPreviews::Preview& preview) {
        if (m_folder != asked)
            return;
        m_preview = preview;
        m_drawn = QPixmap();
        if (m_repaint)
            m_repaint();
    });
}

void ClayFolderTile::paint(QPainter& painter, const QRectF& square, bool isDark)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSizeF size = square.size();
    // A new folder or preview resets `m_drawn`, so the null test covers changes of content and the
    // others cover changes of appearance.
    if (m_drawn.isNull() || m_drawnSize != size || m_drawnDark != isDark || m_drawn.devicePixelRatio() != dpr) {
        // With room for the shadows around the square.
        const int pad = padFor(std::min(size.width(), size.height()));
        const QSize whole = QSizeF(size.width() + 2 * pad, size.height() + 2 * pad).toSize();
        // A 100 by 100 square with 16 px of padding gives 132 by 132, or 264 by 264 device pixels
        // at a ratio of 2.
        m_drawn = QPixmap(whole * dpr);
        m_drawn.setDevicePixelRatio(dpr);
        m_drawn.fill(Qt::transparent);
        QPainter p(&m_drawn);
        paintTile(p, QRectF(QPointF(pad, pad), size), isDark, QFileInfo(m_folder).fileName(), m_preview);
        m_drawnSize = size;
        m_drawnDark = isDark;
    }
    // Worked out again because the block above is skipped when the picture is reused. It must be
    // the same value, as the square sits `pad` inside `m_drawn`.
    const int pad = padFor(std::min(size.width(), size.height()));
    // At whole pixels: a fractional position would resample the tile.
    BandedPainting::drawInBands(painter, (square.topLeft() - QPointF(pad, pad)).toPoint(), m_drawn);
}

void ClayFolderTile::paintTile(QPainter& painter, const QRectF& square, bool isDark, const QString& name,
                               const std::optional<ClayFolderPreviews::Preview>& preview)
{
    // A square that yields no geometry leaves the picture transparent.
    const std::optional<Tile::Geometry> geometry = Tile::geometry(square);
    if (!geometry)
        return;
    const Tile::Geometry& g = *geometry;
    const int index = Tile::colorIndex(name);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Undoes the padding `layer()` puts around its square, so both layers line up with `g.square`.
    const QPointF origin = g.square.topLeft() - QPointF(padFor(g.u), padFor(g.u));
    painter.drawPixmap(origin, layer(g.u, index, isDark, false, dpr));

    const qsizetype images = preview ? preview->images.size() : 0;
    // The count is capped at 3 before it is narrowed to int. It is 0 without a preview, and the
    // indices returned have to stay below it, as the loop dereferences `preview` unchecked.
    for (int i : Tile::printOrder(int(std::min<qsizetype>(images, 3)))) {
        const Tile::Slot slot = Tile::slot(i);
        painter.save();
        // Slot positions are fractions of the side: x = 0.5 at u = 100 is 50 px from the left. The
        // rotation then turns about that point, and `g.card` and `g.photo` are relative to it.
        painter.translate(g.square.left() + g.u * slot.x, g.square.top() + g.u * slot.y);
        painter.rotate(slot.rotation);
        QColor shadow(0, 0, 0);
        shadow.setAlphaF(0.2f);
        ShadowCache::paint(painter, g.card, g.cardRadius, g.printShadowBlur, shadow, QPointF(0, g.printShadowOffset));
        painter.fillPath(PaintShapes::roundedRect(g.card, g.cardRadius), Qt::white);
        const QImage& image = preview->images[i];
        if (const std::optional<QRectF> target = Tile::fillRect(g.photo, QSizeF(image.size()))) {
            // The picture is scaled to fill the photo area and may overhang it, so the clip trims
            // it. The `restore()` below lifts clip and rotation before the next print.
            painter.setClipPath(PaintShapes::roundedRect(g.photo, g.photoRadius), Qt::IntersectClip);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(*target, image);
        }
        painter.restore();
    }

    // Drawn after the prints, so the front covers their lower parts and they seem to stand inside
    // the folder.
    painter.drawPixmap(origin, layer(g.u, index, isDark, true, dpr));

    // Tests whether a count is present, not whether it is above zero; a count of 0 is passed on to
    // `showsCount`.
    if (preview && preview->imageCount) {
        QFont font = QApplication::font();
        // `setPixelSize` rejects sizes below 1, which a very small tile could otherwise round down
        // to.
        font.setPixelSize(std::max(1, int(std::lround(g.countFontSize))));
        font.setWeight(QFont::Bold);
        const QFontMetricsF metrics(font);
        const QString text = Localization::format("%lld 张照片", *preview->imageCount);
        const double width = metrics.horizontalAdvance(text);
        // The text is measured first because whether the label appears depends on its real width
        // in this tile.
        if (Tile::showsCount(g, preview->imageCount, width)) {
            QColor ink(255, 255, 255);
            ink.setAlphaF(0.92f);
            painter.setFont(font);
            painter.setPen(ink);
            const QPointF at = Tile::countOrigin(g, width, metrics.height());
            painter.drawText(QRectF(at, QSizeF(width + 1, metrics.height())), Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
    painter.restore();
}
