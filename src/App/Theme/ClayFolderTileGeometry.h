#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The drawn folder of a Clay folder cell, as numbers: its colour, where the
// prints stand and in which order they are laid, every shape as a rectangle
// in units of the tile's side u, and when the photo count is written. The
// painter draws exactly these; nothing here touches a widget.
namespace ClayFolderTileGeometry {

struct Colors {
    QColor top;  // upper end of the front's gradient
    QColor base; // lower end; the ground shadow and the front's face
};

// djb2 over the name's Unicode scalars (not UTF-16 units), wrapping at 32
// bits: the same name gets the same colour in every folder and every run.
quint32 nameHash(const QString& name);
int colorIndex(const QString& name);
Colors colors(int index);
inline constexpr int colorCount = 6;
// The folder's back: base 18 % of the way to black.
QColor shade(const QColor& base);

// Where print i (0: the newest image) stands: centre as fractions of u,
// rotation in degrees clockwise.
struct Slot {
    double x;
    double y;
    double rotation;
};
Slot slot(int imageIndex);
// Indices in drawing order, back to front: the newest lies on top.
QList<int> printOrder(int imageCount);

struct Geometry {
    double u = 0;
    QRectF square;       // the u × u square centred in the bounds
    QRectF ground;       // the ellipse of the ground shadow
    QRectF tab;
    double tabRadius = 0;
    QRectF back;
    double backRadius = 0;
    QRectF card;         // a print, around its slot's centre
    double cardRadius = 0;
    QRectF photo;        // the picture inside the card
    double photoRadius = 0;
    QRectF front;
    double frontRadius = 0;
    QRectF frontHighlight;
    QRectF frontEdge;
    double printShadowBlur = 0;
    double printShadowOffset = 0;
    double frontShadowBlur = 0;
    double frontShadowOffset = 0;
    double countFontSize = 0;
};

// Nothing for a side of 4 or less: the tile draws nothing there.
std::optional<Geometry> geometry(const QRectF& bounds);

// The ground shadow's alpha at the centre and the front's shadow alpha.
inline double groundAlpha(bool isDark) { return isDark ? 0.45 : 0.55; }
inline double frontShadowAlpha(bool isDark) { return isDark ? 0.35 : 0.14; }

// Whether the count of `imageCount` photos, measured `textWidth` wide, is
// written: only from u = 70, only a count of one or more, and only whole.
bool showsCount(const Geometry& g, std::optional<qsizetype> imageCount, double textWidth);
// Top-left corner of the count text of that size.
QPointF countOrigin(const Geometry& g, double textWidth, double textHeight);

// The picture drawn into `photo`: the image scaled to fill, centred;
// nothing for an image without size.
std::optional<QRectF> fillRect(const QRectF& photo, const QSizeF& imageSize);

} // namespace ClayFolderTileGeometry
