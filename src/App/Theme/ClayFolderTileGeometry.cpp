/*
 * Turns a folder name, an image count and a tile rectangle into the colours, print placements and
 * shapes of a drawn folder, keeping no state between calls. A name is hashed to an index, and the
 * index picks a pair of colours. geometry() scales its shapes from the shorter side of the bounds,
 * and showsCount() and countOrigin() then work from its result, so they can only follow a call
 * that returned one. Prints come in two halves: slot() gives a centre and a tilt, while the card
 * in the geometry is laid around the origin.
 */
#include "App/Theme/ClayFolderTileGeometry.h"

#include <algorithm>
#include <array>

namespace ClayFolderTileGeometry {

namespace {

struct Row {
    quint32 top;
    quint32 base;
};

constexpr std::array<Row, colorCount> kColors {{
    {0xFF8FB1, 0xFF5C8A},
    {0x9D8BFF, 0x6A4EE8},
    {0xFFD36B, 0xFFA51F},
    {0x6FE0C8, 0x18B897},
    {0x7FB2FF, 0x4C82F0},
    {0xFFB36B, 0xFF7A2F},
}};

constexpr std::array<Slot, 3> kSlots {{
    {0.5, 0.24, 0},
    {0.3, 0.3, -9},
    {0.7, 0.3, 9},
}};

} // namespace

quint32 nameHash(const QString& name)
{
    quint32 hash = 5381;
    for (char32_t scalar : name.toUcs4())
        hash = hash * 33u + quint32(scalar);
    return hash;
}

int colorIndex(const QString& name)
{
    // The unsigned remainder is 0 to 5. The name "a" hashes to 5381 * 33 + 97 = 177670, which
    // leaves 4, the fifth row; an empty name keeps 5381 and leaves 5. Reordering the colour rows
    // therefore recolours folders.
    return int(nameHash(name) % quint32(colorCount));
}

Colors colors(int index)
{
    // An index outside the table takes the nearest end row instead of reading past the array.
    const Row& row = kColors[size_t(std::clamp(index, 0, colorCount - 1))];
    return {QColor(QRgb(0xFF000000u | row.top)), QColor(QRgb(0xFF000000u | row.base))};
}

QColor shade(const QColor& base)
{
    const QColor c = base.toRgb();
    return QColor::fromRgbF(c.redF() * 0.82f, c.greenF() * 0.82f, c.blueF() * 0.82f, c.alphaF());
}

Slot slot(int imageIndex)
{
    return kSlots[size_t(std::clamp(imageIndex, 0, 2))];
}

QList<int> printOrder(int imageCount)
{
    // More than three images still give three prints, as there are only three slots. Zero or a
    // negative count gives an empty list.
    if (imageCount >= 3)
        return {1, 2, 0};
    if (imageCount == 2)
        return {1, 0};
    if (imageCount == 1)
        return {0};
    return {};
}

std::optional<Geometry> geometry(const QRectF& bounds)
{
    // The shorter side rules, so bounds of 200 x 100 at the origin give u = 100 and a square
    // starting at x = 50. Empty or inverted bounds fall under the limit below as well.
    const double u = std::min(bounds.width(), bounds.height());
    if (u <= 4)
        return std::nullopt;
    Geometry g;
    g.u = u;
    const double ox = bounds.center().x() - u / 2;
    const double oy = bounds.center().y() - u / 2;
    g.square = QRectF(ox, oy, u, u);
    g.ground = QRectF(ox + 0.12 * u, oy + 0.8 * u, 0.76 * u, 0.16 * u);
    g.tab = QRectF(ox + 0.08 * u, oy + 0.11 * u, 0.4 * u, 0.14 * u);
    g.tabRadius = 0.09 * u * 0.7;
    g.back = QRectF(ox + 0.08 * u, oy + 0.17 * u, 0.84 * u, 0.58 * u);
    g.backRadius = 0.09 * u;
    // Centred on (0, 0), unlike the other shapes, so that it can be moved to a slot's centre and
    // rotated about its own middle.
    g.card = QRectF(-0.18 * u, -0.14 * u, 0.36 * u, 0.28 * u);
    g.cardRadius = 0.04 * u;
    // The white margin never gets thinner than 1.5, which takes over below u of about 68. At u =
    // 100 it is 2.2 a side, leaving a 31.6 x 23.6 photo in a 36 x 28 card.
    const double inset = std::max(0.022 * u, 1.5);
    g.photo = g.card.adjusted(inset, inset, -inset, -inset);
    g.photoRadius = 0.04 * u * 0.6;
    g.front = QRectF(ox + 0.04 * u, oy + 0.42 * u, 0.92 * u, 0.44 * u);
    g.frontRadius = 0.09 * u * 1.1;
    g.frontHighlight = QRectF(g.front.left(), g.front.top(), g.front.width(), std::max(0.02 * u, 1.0));
    const double edge = std::max(0.035 * u, 1.5);
    g.frontEdge = QRectF(g.front.left(), g.front.bottom() - edge, g.front.width(), edge);
    g.printShadowBlur = 0.03 * u;
    g.printShadowOffset = 0.015 * u;
    g.frontShadowBlur = 0.07 * u;
    g.frontShadowOffset = 0.04 * u;
    g.countFontSize = std::max(0.085 * u, 8.0);
    return g;
}

bool showsCount(const Geometry& g, std::optional<qsizetype> imageCount, double textWidth)
{
    // The count is tested for presence before it is read. The width limit works out at 0.82 u, so
    // at u = 100 the text must be narrower than 82; with the right margin of 0.07 u in
    // countOrigin() some room stays on the left too.
    return g.u >= 70 && imageCount && *imageCount >= 1 && textWidth < g.front.width() - 0.1 * g.u;
}

QPointF countOrigin(const Geometry& g, double textWidth, double textHeight)
{
    return {g.front.right() - textWidth - 0.07 * g.u, g.front.bottom() - textHeight - 0.065 * g.u};
}

std::optional<QRectF> fillRect(const QRectF& photo, const QSizeF& imageSize)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return std::nullopt;
    // The larger ratio covers the photo on both axes and lets the other axis overflow. A 100 x 100
    // image in a 30 x 20 photo scales by 0.3 to 30 x 30, reaching 5 beyond the top and the bottom.
    const double scale = std::max(photo.width() / imageSize.width(), photo.height() / imageSize.height());
    const QSizeF size = imageSize * scale;
    return QRectF(photo.center().x() - size.width() / 2, photo.center().y() - size.height() / 2, size.width(),
                  size.height());
}

} // namespace ClayFolderTileGeometry
