/*
 * Holds the geometry, hit testing, colour and font of markup annotations. The bounding box comes
 * from the two end points, the samples or the measured text, depending on the kind; box-shaped
 * kinds are hit-tested against it, strokes by their distance to line segments. The free functions
 * keep no state, and the exporter draws with the same font, colour and smoothed path.
 */
#include "Editing/MarkupAnnotation.h"

#include "Editing/FontResolver.h"
#include "Editing/TextGlyphs.h"
#include "Utilities/Localization.h"

#include <cmath>

QString title(MarkupTool tool)
{
    switch (tool) {
    case MarkupTool::arrow: return Localization::text("箭头");
    case MarkupTool::rectangle: return Localization::text("矩形");
    case MarkupTool::ellipse: return Localization::text("椭圆");
    case MarkupTool::freehand: return Localization::text("画笔");
    case MarkupTool::text: return Localization::text("文字");
    }
    return {};
}

QFont markupFont(double pixelSize)
{
    return TextGlyphs::sized(FontResolver::resolve(QStringLiteral("PingFangSC-Semibold")), pixelSize);
}

QSizeF MarkupAnnotation::textBoxSize() const
{
    const QString shown = text.isEmpty() ? Localization::text("文字") : text;
    // The box the exporter draws: the glyphs' outline, not the typographic line.
    const QRectF glyphs = TextGlyphs::glyphBounds(markupFont(fontSize), shown);
    return QSizeF(glyphs.width() + 16, glyphs.height() + 10);
}

QRectF MarkupAnnotation::boundingRect() const
{
    switch (kind) {
    case MarkupTool::arrow:
    case MarkupTool::rectangle:
    case MarkupTool::ellipse:
        // The two points may lie in either order: a drag from (50, 40) to (20, 10) still gives a
        // box at (20, 10), 30 wide and 30 high.
        return QRectF(QPointF(std::min(startPoint.x(), endPoint.x()), std::min(startPoint.y(), endPoint.y())),
                      QSizeF(std::abs(endPoint.x() - startPoint.x()), std::abs(endPoint.y() - startPoint.y())));
    case MarkupTool::freehand: {
        if (points.isEmpty())
            return QRectF();
        // Starting from the first sample, not from zero, keeps the origin out of the box. A single
        // sample gives a box of no size at its position.
        double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
        for (const QPointF& p : points) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        return QRectF(minX, minY, maxX - minX, maxY - minY);
    }
    case MarkupTool::text: {
        const QSizeF size = textBoxSize();
        // The start point is the box's bottom left corner: a label 56 by 22 started at (100, 200)
        // has its top left at (100, 178).
        return QRectF(QPointF(startPoint.x(), startPoint.y() - size.height()), size);
    }
    }
    return QRectF();
}

bool MarkupAnnotation::bodyContains(QPointF point, double tolerance) const
{
    // The points run along the middle of the stroke, so half its width counts as part of it: width
    // 6 with tolerance 4 reaches 7 from the line.
    const double limit = lineWidth * 0.5 + tolerance;
    switch (kind) {
    case MarkupTool::arrow: return distanceToSegment(point, startPoint, endPoint) <= limit;
    case MarkupTool::freehand:
        if (points.isEmpty())
            return false;
        // One sample forms no segment, so the loop below would never hit the dot.
        if (points.size() == 1)
            return std::hypot(point.x() - points[0].x(), point.y() - points[0].y()) <= limit;
        for (qsizetype i = 0; i + 1 < points.size(); ++i)
            if (distanceToSegment(point, points[i], points[i + 1]) <= limit)
                return true;
        return false;
    case MarkupTool::rectangle:
    case MarkupTool::ellipse:
    case MarkupTool::text: {
        const QRectF box = boundingRect().adjusted(-tolerance, -tolerance, tolerance, tolerance);
        // The left and top edges belong to the box, the right and bottom ones do not; with no
        // tolerance, a box without width or height is never hit.
        return point.x() >= box.left() && point.x() < box.right() && point.y() >= box.top()
            && point.y() < box.bottom();
    }
    }
    return false;
}

QList<QPointF> MarkupAnnotation::handlePositions() const
{
    switch (kind) {
    case MarkupTool::arrow: return {startPoint, endPoint};
    case MarkupTool::rectangle:
    case MarkupTool::ellipse: {
        const QRectF r = boundingRect();
        // Order: top left, top right, bottom left, bottom right. They come from the ordered box,
        // so the first handle need not be startPoint.
        return {r.topLeft(), QPointF(r.right(), r.top()), QPointF(r.left(), r.bottom()), r.bottomRight()};
    }
    case MarkupTool::freehand:
    case MarkupTool::text: return {};
    }
    return {};
}

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    // This is the squared length, which is what the projection below divides by. When both ends
    // coincide it is 0, the division is skipped and the distance is measured to `a`.
    const double length = QPointF::dotProduct(d, d);
    QPointF nearest = a;
    if (length != 0) {
        // The clamp keeps the nearest point on the segment: for a = (0, 0), b = (10, 0) and p =
        // (13, 4), 130 / 100 becomes 1, so the distance is taken to b and is 5.
        const double t = std::clamp(QPointF::dotProduct(p - a, d) / length, 0.0, 1.0);
        nearest = a + t * d;
    }
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

QPainterPath smoothedFreehandPath(const QList<QPointF>& points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points[0]);
    const qsizetype n = points.size();
    if (n > 1) {
        // For samples A, B, C the path is a line to the middle of A–B, a curve steered by B to the
        // middle of B–C, then a line to C. Neighbouring pieces share their direction at each
        // midpoint, so the joins show no corner. Two samples give a straight line.
        path.lineTo((points[0] + points[1]) / 2);
        for (qsizetype i = 1; i + 1 < n; ++i)
            path.quadTo(points[i], (points[i] + points[i + 1]) / 2);
    }
    path.lineTo(points[n - 1]);
    return path;
}

QColor markupColor(const QString& hex)
{
    QString digits = hex.trimmed();
    digits.remove(QLatin1Char('#'));
    if (digits.size() == 6) {
        // As many hexadecimal digits as lead the text, at least one.
        qsizetype leading = 0;
        // A character outside Latin-1 becomes 0 here and ends the run. The cast matters because
        // isxdigit is undefined for negative values.
        while (leading < digits.size() && std::isxdigit(static_cast<unsigned char>(digits[leading].toLatin1())))
            ++leading;
        if (leading > 0) {
            bool ok = false;
            // Only the leading digits count, as one number: "12G456" reads as 0x12, which gives
            // red 0, green 0 and blue 18.
            const uint value = digits.left(leading).toUInt(&ok, 16);
            if (ok)
                return QColor::fromRgbF(((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
                                        (value & 0xFF) / 255.0f, 1.0f);
        }
    }
    return QColor::fromRgbF(1.0f, 0.23f, 0.19f, 1.0f);
}
