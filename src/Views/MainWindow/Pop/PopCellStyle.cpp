/*
 * Paints the pieces of a Pop tile and keeps the slower ones as images. paintPlate and paintCard
 * draw straight onto a painter; baseImage runs both once into an image, with the square or folder
 * icon on top, and drawBase puts that image under a tile. The tag takes two stages: tagImage draws
 * it upright, then turnedTag turns that image through paintTag and keeps the result for
 * drawTurnedTag. Two process-wide caches, each with its own lock, hold the images. Drawing runs
 * with neither lock held, so two threads that miss at once may both draw the same image.
 */
#include "Views/MainWindow/Pop/PopCellStyle.h"

#include "Views/Common/BandedPainting.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <utility>

namespace {

// A 96-dpi image: a point size p here is p pixels, as on every other
// surface of the app.
constexpr qreal kImageDpi = 96;

// Converts the tag's size from pixels to points: a fontSize of 12 becomes 9 pt, which is 12 pixels
// again at 96 dpi.
QFont tagFont(const ThumbnailCellLook::Tag& tag)
{
    QFont font = QApplication::font();
    font.setPointSizeF(tag.fontSize * 72.0 / kImageDpi);
    font.setWeight(tag.weight);
    return font;
}

// `lock` guards both other members. Entries stay until the process ends, and `drawn` counts
// drawings, not entries.
struct TagCache {
    QMutex lock;
    QHash<QString, QImage> images;
    int drawn = 0;
};

struct TurnedTagKey {
    QSizeF tileSize;
    ThumbnailCellLook::Tag tag;
    qreal dpr;
    bool operator==(const TurnedTagKey&) const = default;
};

// `offset` can be negative, since a turned tag may reach above its tile.
struct TurnedTag {
    QImage image;
    QPoint offset;
};

// Few looks meet at once (two file looks, four tiles in four states, at
// one size and ratio), so a short list searched in order will do; the
// oldest goes when it is full.
constexpr qsizetype kCellImagesKept = 32;

struct CellImageCache {
    QMutex lock;
    QList<std::pair<PopCellStyle::Base, QImage>> bases;
    QList<std::pair<TurnedTagKey, TurnedTag>> tags;
    int drawn = 0;
};

CellImageCache& cellImageCache()
{
    static CellImageCache cache;
    return cache;
}

// The pointer leads into the list itself, so the caller must copy the value out before it releases
// the lock; a later keep() may drop or move the entry.
template <typename Key, typename Value>
const Value* findIn(const QList<std::pair<Key, Value>>& list, const Key& key)
{
    for (const auto& [k, v] : list) {
        if (k == key)
            return &v;
    }
    return nullptr;
}

// Call with the lock held. Drops the entry added first, however recently it was used, so the list
// stays at 32 or fewer. Equal keys are not looked for: if two threads add the same one, findIn()
// returns the earlier image, which looks the same.
template <typename Key, typename Value>
void keep(QList<std::pair<Key, Value>>& list, const Key& key, const Value& value)
{
    if (list.size() >= kCellImagesKept)
        list.removeFirst();
    list.append({key, value});
}

TagCache& tagCache()
{
    static TagCache cache;
    return cache;
}

// Measured against an image rather than the screen, so the width agrees with the text as
// tagImage() draws it.
qreal textWidth(const ThumbnailCellLook::Tag& tag)
{
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    return QFontMetricsF(tagFont(tag), &probe).horizontalAdvance(tag.text);
}

} // namespace

void PopCellStyle::paintPlate(QPainter& painter, const QRectF& tile, const ThumbnailCellLook::Plate& plate)
{
    QPainterPath path;
    path.addRoundedRect(tile.translated(plate.offset, plate.offset), cornerRadius, cornerRadius);
    painter.fillPath(path, plate.color);
}

void PopCellStyle::paintCard(QPainter& painter, const QRectF& tile, const ThumbnailCellLook::Card& card)
{
    QPainterPath path;
    path.addRoundedRect(tile, cornerRadius, cornerRadius);
    painter.fillPath(path, card.fill);
    if (card.borderWidth <= 0)
        return;
    // The border lies inside the card, as the card's own edge.
    const qreal half = card.borderWidth / 2;
    // A stroke spreads to both sides of its path. With a border 2 wide the path runs 1 inside the
    // tile with a radius of 11, so the stroke's outer edge meets the card's own edge and its
    // corner of 12.
    QPainterPath edge;
    edge.addRoundedRect(tile.adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
    painter.strokePath(edge, QPen(card.border, card.borderWidth));
}

QSizeF PopCellStyle::tagSize(const ThumbnailCellLook::Tag& tag)
{
    // A text 40.3 wide with a padding of 12 gives 53.
    return QSizeF(std::ceil(textWidth(tag)) + tag.padding, tag.height);
}

QImage PopCellStyle::tagImage(const ThumbnailCellLook::Tag& tag, qreal dpr)
{
    // Ratio and text are the whole key, so tags with the same text are taken to share their font,
    // size and colours.
    const QString key = QString::number(dpr) + QLatin1Char('|') + tag.text;
    TagCache& cache = tagCache();
    {
        QMutexLocker lock(&cache.lock);
        auto it = cache.images.constFind(key);
        if (it != cache.images.constEnd())
            return *it;
    }
    const QSizeF size = tagSize(tag);
    QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF bounds(QPointF(0, 0), size);
        // Half the outline's width inward; on the bounds themselves the outer half of the stroke
        // would be cut off.
        const qreal inset = tag.outlineWidth / 2;
        QPainterPath plate;
        plate.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), tag.cornerRadius, tag.cornerRadius);
        p.fillPath(plate, tag.fill);
        p.strokePath(plate, QPen(tag.ink, tag.outlineWidth));
        p.setFont(tagFont(tag));
        p.setPen(tag.ink);
        p.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, tag.text);
    }
    QMutexLocker lock(&cache.lock);
    ++cache.drawn;
    cache.images.insert(key, image);
    return image;
}

int PopCellStyle::tagImagesDrawn()
{
    QMutexLocker lock(&tagCache().lock);
    return tagCache().drawn;
}

QRectF PopCellStyle::tagRect(const QRectF& tile, const QSizeF& size, const ThumbnailCellLook::Tag& tag)
{
    // On a tile 100 wide at the origin, a 53 by 18 tag with insets 2 and 1 starts at (45, 1).
    return QRectF(QPointF(tile.right() - size.width() - tag.rightInset, tile.top() + tag.topInset), size);
}

QImage PopCellStyle::baseImage(const Base& base)
{
    CellImageCache& cache = cellImageCache();
    {
        QMutexLocker lock(&cache.lock);
        if (const QImage* kept = findIn(cache.bases, base))
            return *kept;
    }
    // Room for the plate's offset and the antialiased edges.
    const QSizeF whole(base.size.width() + base.plate.offset + 2 * imageMargin,
                       base.size.height() + base.plate.offset + 2 * imageMargin);
    // Rounded up so that a fraction of a pixel cuts off no edge: a 100 by 80 tile with a plate
    // offset of 4 needs 106 by 86 points, at ratio 1.25 that is 132.5 by 107.5, so 133 by 108
    // pixels.
    QImage image(QSize(int(std::ceil(whole.width() * base.dpr)), int(std::ceil(whole.height() * base.dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(base.dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(QPointF(imageMargin, imageMargin), base.size);
        paintPlate(p, tile, base.plate);
        paintCard(p, tile, base.card);
        if (!base.square.isEmpty() && base.squareFill.alpha() > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(base.squareFill);
            p.drawRoundedRect(base.square.translated(tile.topLeft()), base.squareRadius, base.squareRadius);
        }
        if (base.icon) {
            // Its shadow lands between pixels.
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            FolderIcon::draw(p, base.icon->rect.translated(tile.topLeft()), base.icon->style, base.icon->dark);
        }
    }
    QMutexLocker lock(&cache.lock);
    ++cache.drawn;
    keep(cache.bases, base, image);
    return image;
}

QImage PopCellStyle::turnedTag(const QSizeF& tileSize, const ThumbnailCellLook::Tag& tag, qreal dpr, QPoint* offset)
{
    const TurnedTagKey key{tileSize, tag, dpr};
    CellImageCache& cache = cellImageCache();
    {
        QMutexLocker lock(&cache.lock);
        if (const TurnedTag* kept = findIn(cache.tags, key)) {
            if (offset)
                *offset = kept->offset;
            return kept->image;
        }
    }
    const QImage flat = tagImage(tag, dpr);
    const QSizeF size = flat.deviceIndependentSize();
    const QPointF centre = tagRect(QRectF(QPointF(), tileSize), size, tag).center();
    QTransform turn;
    turn.rotate(tag.rotation);
    // The box round the turned tag. A 53 by 18 tag centred on (71.5, 10) and turned by 8 degrees
    // spans about 44.01 to 98.99 across and -2.6 to 22.6 down, which gives an origin of (43, -4)
    // and 57 by 28 points.
    const QRectF reach = turn.mapRect(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size)).translated(centre);
    // Whole points, one more on each side for the antialiased edges.
    const QPoint origin(int(std::floor(reach.left())) - 1, int(std::floor(reach.top())) - 1);
    const QSize points(int(std::ceil(reach.right())) + 1 - origin.x(), int(std::ceil(reach.bottom())) + 1 - origin.y());
    QImage image((QSizeF(points) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Shifts the tile's origin to its place in this image, so paintTag() can work in the
        // tile's coordinates.
        p.translate(-origin);
        paintTag(p, QRectF(QPointF(), tileSize), tag, dpr);
    }
    QMutexLocker lock(&cache.lock);
    ++cache.drawn;
    keep(cache.tags, key, TurnedTag{image, origin});
    if (offset)
        *offset = origin;
    return image;
}

void PopCellStyle::drawBase(QPainter& painter, const QRectF& tile, const Base& base)
{
    // A tile at (10.4, 20.6) rounds to (10, 21), so its image goes to (9, 20) and the card inside
    // it lands on the rounded point.
    BandedPainting::drawInBands(painter, tile.topLeft().toPoint() - QPoint(imageMargin, imageMargin), baseImage(base));
}

void PopCellStyle::drawTurnedTag(QPainter& painter, const QRectF& tile, const ThumbnailCellLook::Tag& tag, qreal dpr)
{
    QPoint offset;
    const QImage image = turnedTag(tile.size(), tag, dpr, &offset);
    BandedPainting::drawInBands(painter, tile.topLeft().toPoint() + offset, image);
}

int PopCellStyle::cellImagesDrawn()
{
    QMutexLocker lock(&cellImageCache().lock);
    return cellImageCache().drawn;
}

void PopCellStyle::paintTag(QPainter& painter, const QRectF& tile, const ThumbnailCellLook::Tag& tag, qreal dpr)
{
    const QImage image = tagImage(tag, dpr);
    // Taken from the image, not from tagSize(), because whole pixels can change it: 53 points at
    // ratio 1.5 become 80 pixels, which is 53.33 points.
    const QSizeF size = image.deviceIndependentSize();
    const QRectF rect = tagRect(tile, size, tag);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the tag's centre before the turn, so the image, drawn half its size up
    // and left of it, turns about its own middle.
    painter.translate(rect.center());
    painter.rotate(tag.rotation);
    painter.drawImage(QPointF(-size.width() / 2, -size.height() / 2), image);
    painter.restore();
}
