#pragma once

#include "Editing/EditSaveMode.h"
#include "Editing/EditSaveResult.h"
#include "Editing/ExportLog.h"
#include "Editing/MarkupTool.h"
#include "Utilities/Cancellation.h"

#include <QImage>
#include <QPainter>
#include <QList>
#include <QPointF>
#include <QString>

// Burns markup annotations into the full-size picture and saves it as a
// "-标注" copy or in place.
namespace MarkupExporter {

using SaveMode = EditSaveMode;

// One annotation in the pixels of the upright picture (origin top-left, y
// growing downwards). Sizes are in pixels.
struct PixelAnnotation {
    MarkupTool kind = MarkupTool::arrow;
    QPointF startPoint;
    QPointF endPoint;
    QString colorHex;
    double lineWidth = 0;
    QString text;
    double fontSize = 0;
    QList<QPointF> points;
    // Pixels per point of the screen it was drawn on: a label's padding and
    // an arrow head's least length grow with it, so the file keeps the look
    // drawn, however large the picture.
    double pixelsPerPoint = 1;
};

// Draws the annotations in order onto `image`, antialiased. Parts off the
// picture are clipped; widths and font sizes are capped at four times the
// picture's longer side; annotations with non-finite values draw nothing.
void render(QImage& image, const QList<PixelAnnotation>& annotations);
// One annotation, as `render` draws it; widths and sizes capped at `cap`.
// The markup overlay paints through it, so screen and file agree.
void draw(QPainter& painter, const PixelAnnotation& annotation, double cap);

EditSaveResult exportImage(const QString& source, const QList<PixelAnnotation>& annotations, SaveMode mode,
                           const CancellationToken& token = CancellationToken::never(),
                           ExportLog& log = ExportLog::shared());

} // namespace MarkupExporter
