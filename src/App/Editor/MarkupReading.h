#pragma once

#include "Editing/MarkupExporter.h"

#include <QPoint>
#include <QString>

#include <optional>

// What a reader hears of markup mode's layer: which keys work there and,
// after Space, which mark landed where in the file's pixels, in the words
// the crop frame's reading uses.
namespace MarkupReading {

// What the layer's keys do.
QString keys();
// "Arrow placed at 120, 45".
QString placed(MarkupTool kind, QPoint at);
// The layer's description: the last reading, after the keys when they have
// not been told yet (as it takes the focus) on a line of their own.
QString description(const std::optional<QString>& reading, bool withKeys);

// Where a mark stands, in the file's pixels: the middle of an arrow, a
// shape or a line from end to end, a label's anchor.
QPoint where(const MarkupExporter::PixelAnnotation& mark);

} // namespace MarkupReading
