#pragma once

#include "Editing/EditSaveMode.h"
#include "Editing/EditSaveResult.h"
#include "Editing/ExportLog.h"
#include "Utilities/Cancellation.h"

#include <QRect>
#include <QRectF>
#include <QSizeF>

// Saves the rectangle selected on the displayed picture, cut from the
// full-size upright picture without resampling, as a "-裁剪" copy or in place.
namespace CropExporter {

using SaveMode = EditSaveMode;

// The display rectangle (top-left origin) in the pixels of a `picture`-sized
// image: each axis scaled on its own, grown outwards to whole pixels, clipped
// to the picture. Empty when nothing of it is left.
QRect pixelRect(const QRectF& cropRectInDisplay, const QSizeF& displaySize, QSize picture);

EditSaveResult exportImage(const QString& source, const QRectF& cropRectInDisplay, const QSizeF& displaySize,
                           SaveMode mode, const CancellationToken& token = CancellationToken::never(),
                           ExportLog& log = ExportLog::shared());

} // namespace CropExporter
