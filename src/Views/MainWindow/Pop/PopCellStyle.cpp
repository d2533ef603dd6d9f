#include "Views/MainWindow/Pop/PopCellStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A 96-dpi image: a point size p here is p pixels, as on every other
// surface of the app.
constexpr qreal kImageDpi = 96;

QFont tagFont(const ThumbnailCellLook::Tag& tag)
{
    QFont font = QApplication::font();
    font.setPointSizeF(tag.fontSize * 72.0 / kImageDpi);
    font.setWeight(tag.weight);
    return font;
}

struct TagCache {
    QMutex lock;
    QHash<QString, QImage> images;
    int drawn = 0;
};

TagCache& tagCache()
{
    static TagCache cache;
    return cache;
}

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
    QPainterPath edge;
    edge.addRoundedRect(tile.adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
    painter.strokePath(edge, QPen(card.border, card.borderWidth));
}

QSizeF PopCellStyle::tagSize(const ThumbnailCellLook::Tag& tag)
{
    return QSizeF(std::ceil(textWidth(tag)) + tag.padding, tag.height);
}

QImage PopCellStyle::tagImage(const ThumbnailCellLook::Tag& tag, qreal dpr)
{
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
    return QRectF(QPointF(tile.right() - size.width() - tag.rightInset, tile.top() + tag.topInset), size);
}

void PopCellStyle::paintTag(QPainter& painter, const QRectF& tile, const ThumbnailCellLook::Tag& tag, qreal dpr)
{
    const QImage image = tagImage(tag, dpr);
    const QSizeF size = image.deviceIndependentSize();
    const QRectF rect = tagRect(tile, size, tag);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(rect.center());
    painter.rotate(tag.rotation);
    painter.drawImage(QPointF(-size.width() / 2, -size.height() / 2), image);
    painter.restore();
}
