#pragma once

#include "Editing/MarkupTool.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

// One arrow, rectangle, ellipse, freehand line or text label of markup mode,
// in the overlay's coordinates (y grows downwards). A text label grows right
// and up from its start point.
struct MarkupAnnotation {
    QUuid id;
    MarkupTool kind = MarkupTool::arrow;
    QPointF startPoint;
    QPointF endPoint;
    QString colorHex;
    double lineWidth = 0;
    QString text;
    double fontSize = 0;
    QList<QPointF> points;

    bool operator==(const MarkupAnnotation&) const = default;

    QRectF boundingRect() const;
    // The label's box: the shown text (the placeholder "文字" when empty)
    // plus 8 on the left and right and 5 at the top and bottom.
    QSizeF textBoxSize() const;
    // Arrows and freehand lines are hit near their strokes; rectangles,
    // ellipses and labels anywhere inside their box.
    bool bodyContains(QPointF point, double tolerance) const;
    QList<QPointF> handlePositions() const;
};

// Distance from `p` to the segment a–b.
double distanceToSegment(QPointF p, QPointF a, QPointF b);

// Through the midpoints between samples, the samples as control points;
// starts and ends exactly at the first and last sample.
QPainterPath smoothedFreehandPath(const QList<QPointF>& points);

// "#RRGGBB" (whitespace around and "#" anywhere ignored); the default markup
// red for anything else.
QColor markupColor(const QString& hex);

// The font labels use, at `pixelSize`.
QFont markupFont(double pixelSize);
