/*
 * Paints annotations with QPainter and hands the result over for saving. The export passes
 * EditExport::run a callback that paints the decoded picture; there, one painter serves the whole
 * list, and each annotation is checked for finite values, capped in size and drawn by its kind.
 * Later annotations cover earlier ones. Pen and brush changes are wrapped in save and restore, so
 * they do not carry over to the next annotation or to a caller's own painter.
 */
#include "Editing/MarkupExporter.h"

#include "Editing/EditExport.h"
#include "Editing/FullSizeDecoder.h"
#include "Editing/MarkupAnnotation.h"
#include "Editing/TextGlyphs.h"
#include "Utilities/Localization.h"
#include "Utilities/DerivedName.h"

#include <QPainter>

#include <cmath>
#include <optional>

namespace MarkupExporter {

namespace {

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Must run before the clamps in draw, since std::clamp passes NaN through. One bad sample rejects
// the whole annotation.
bool drawable(const PixelAnnotation& a)
{
    if (!finite(a.startPoint) || !finite(a.endPoint) || !std::isfinite(a.lineWidth) || !std::isfinite(a.fontSize)
        || !std::isfinite(a.pixelsPerPoint))
        return false;
    for (const QPointF& p : a.points)
        if (!finite(p))
            return false;
    return true;
}

QPen strokePen(const QColor& colour, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPen pen(colour, width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(join);
    return pen;
}

void drawArrow(QPainter& p, const PixelAnnotation& a, const QColor& colour, double width, double perPoint)
{
    const QPointF d = a.endPoint - a.startPoint;
    // An arrow of one pixel or less has no useful direction, so nothing is drawn, not even the
    // head.
    if (std::hypot(d.x(), d.y()) <= 1)
        return;
    const double angle = std::atan2(d.y(), d.x());
    // The head grows with the stroke but has a least size: width 4 at 2 pixels per point gives
    // max(14, 28) = 28, and the shaft then ends 16.8 before the tip.
    const double head = std::max(width * 3.5, 14.0 * perPoint);
    p.save();
    p.setPen(strokePen(colour, width, Qt::RoundCap, Qt::RoundJoin));
    // The shaft stops inside the head, so its round cap never shows past the tip.
    p.drawLine(a.startPoint, a.endPoint - head * 0.6 * QPointF(std::cos(angle), std::sin(angle)));
    QPainterPath triangle;
    triangle.setFillRule(Qt::WindingFill);
    triangle.moveTo(a.endPoint);
    // Both sides are `head` long and turned by a seventh of π from the shaft, so the base lies
    // about 0.9 of `head` behind the tip. The shaft ends at 0.6, inside the triangle, and leaves
    // no gap.
    triangle.lineTo(a.endPoint - head * QPointF(std::cos(angle - M_PI / 7), std::sin(angle - M_PI / 7)));
    triangle.lineTo(a.endPoint - head * QPointF(std::cos(angle + M_PI / 7), std::sin(angle + M_PI / 7)));
    triangle.closeSubpath();
    p.fillPath(triangle, colour);
    p.restore();
}

void drawText(QPainter& p, const PixelAnnotation& a, const QColor& colour, double fontSize, double perPoint)
{
    // The placeholder that textBoxSize measures for an empty label is never painted into a
    // picture.
    if (a.text.isEmpty())
        return;
    const QFont font = markupFont(fontSize);
    const QRectF bounds = TextGlyphs::glyphBounds(font, a.text);
    // The label grows right and up from its start point.
    const QSizeF size(bounds.width() + 16 * perPoint, bounds.height() + 10 * perPoint);
    // The box stands on the start point. At 2 pixels per point, glyphs 40 by 12 get a box of 72 by
    // 32.
    const QRectF box(QPointF(a.startPoint.x(), a.startPoint.y() - size.height()), size);
    QPainterPath glyphs;
    // Laid out at the origin first; the translation below subtracts the outline's own left and
    // bottom, so the visible glyphs meet the padding whatever their side bearings or descenders.
    glyphs.addText(0, 0, font, a.text);
    p.save();
    QPainterPath backing;
    backing.addRoundedRect(box, 4 * perPoint, 4 * perPoint);
    p.fillPath(backing, QColor::fromRgbF(1, 1, 1, 0.85f));
    // Glyphs 8 points from the left and 5 from the bottom of the box.
    p.fillPath(glyphs.translated(box.left() + 8 * perPoint - bounds.left(), box.bottom() - 5 * perPoint - bounds.bottom()),
               colour);
    p.restore();
}

} // namespace

void render(QImage& image, const QList<PixelAnnotation>& annotations)
{
    if (image.width() < 1 || image.height() < 1)
        return;
    // Pixel sizes: the painter's fonts assume a 96-dpi device.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    // A picture of 4000 by 3000 gives 16000, which bounds the strokes and glyphs a huge value
    // could ask for.
    const double cap = 4.0 * std::max(image.width(), image.height());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const PixelAnnotation& a : annotations)
        draw(p, a, cap);
}

void draw(QPainter& p, const PixelAnnotation& a, double cap)
{
    if (!drawable(a))
        return;
    const QColor colour = markupColor(a.colorHex);
    // A negative width becomes 0, which Qt draws as a line one pixel wide, not as nothing.
    const double width = std::clamp(a.lineWidth, 0.0, cap);
    // Zero or a negative scale counts as 1, so padding and arrow heads keep a size.
    const double perPoint = a.pixelsPerPoint > 0 ? std::min(a.pixelsPerPoint, cap) : 1;
    switch (a.kind) {
    case MarkupTool::arrow: drawArrow(p, a, colour, width, perPoint); break;
    case MarkupTool::rectangle:
    case MarkupTool::ellipse: {
        // A drag up or to the left gives a negative width or height; without normalizing, the
        // check below would drop the shape.
        const QRectF box = QRectF(a.startPoint, a.endPoint).normalized();
        if (!(box.width() > 0 && box.height() > 0))
            break;
        p.save();
        p.setPen(strokePen(colour, width, Qt::FlatCap, Qt::MiterJoin));
        // The painter may arrive with a brush set, which would fill the shape and hide the picture
        // under it.
        p.setBrush(Qt::NoBrush);
        if (a.kind == MarkupTool::rectangle)
            p.drawRect(box);
        else
            p.drawEllipse(box);
        p.restore();
        break;
    }
    case MarkupTool::freehand:
        if (a.points.isEmpty())
            break;
        p.save();
        p.setPen(strokePen(colour, width, Qt::RoundCap, Qt::RoundJoin));
        // A brush would also fill the area an open line encloses.
        p.setBrush(Qt::NoBrush);
        // Qt drops a zero-length line; a single sample is a round dot.
        if (a.points.size() == 1)
            p.drawPoint(a.points[0]);
        else
            p.drawPath(smoothedFreehandPath(a.points));
        p.restore();
        break;
    case MarkupTool::text: drawText(p, a, colour, std::clamp(a.fontSize, 0.0, cap), perPoint); break;
    }
}

EditSaveResult exportImage(const QString& source, const QList<PixelAnnotation>& annotations, SaveMode mode,
                           const CancellationToken& token, ExportLog& log)
{
    if (annotations.isEmpty())
        return EditSaveResult::failure(Localization::text("没有标注内容"));

    // The callback returns either the painted picture with its log parameters or the error text
    // from paintOver, passed on unchanged.
    return EditExport::run(
        source, mode, DerivedName::suffix(DerivedName::Made::markup), QStringLiteral("markup"),
        [&](const DecodedPicture& picture) -> std::variant<EditExport::Rendered, QString> {
            auto painted = EditExport::paintOver(picture.image, [&](QImage& surface) { render(surface, annotations); });
            if (const auto* error = std::get_if<QString>(&painted))
                return *error;
            // The error case has returned above, so the variant holds the picture here and it can
            // be moved out.
            return EditExport::Rendered{std::get<vips::VImage>(std::move(painted)),
                ExportLog::markupParameters(int(annotations.size()))};
        },
        token, log);
}

} // namespace MarkupExporter
