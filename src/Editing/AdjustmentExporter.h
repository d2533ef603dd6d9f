#pragma once

#include "Editing/EditSaveMode.h"
#include "Editing/EditSaveResult.h"
#include "Editing/ExportLog.h"
#include "Editing/ImageAdjustments.h"
#include "Utilities/Cancellation.h"

// Saves an adjustment set applied to the full-size picture, as a "-调整"
// copy ("-旋转" where it only turns the picture) or in place.
namespace AdjustmentExporter {

using SaveMode = EditSaveMode;

// What a saved copy adds to the source's name.
QString suffixFor(const ImageAdjustments& adjustments);

EditSaveResult exportImage(const QString& source, const ImageAdjustments& adjustments, SaveMode mode,
                           const CancellationToken& token = CancellationToken::never(),
                           ExportLog& log = ExportLog::shared());

} // namespace AdjustmentExporter
