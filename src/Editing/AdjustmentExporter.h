#pragma once

#include "Editing/EditSaveMode.h"
#include "Editing/EditSaveResult.h"
#include "Editing/ExportLog.h"
#include "Editing/ImageAdjustments.h"
#include "Utilities/Cancellation.h"

// Saves an adjustment set applied to the full-size picture, as a "-调整"
// copy or in place.
namespace AdjustmentExporter {

using SaveMode = EditSaveMode;

EditSaveResult exportImage(const QString& source, const ImageAdjustments& adjustments, SaveMode mode,
                           const CancellationToken& token = CancellationToken::never(),
                           ExportLog& log = ExportLog::shared());

} // namespace AdjustmentExporter
