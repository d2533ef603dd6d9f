#pragma once

#include "Editing/EditSaveMode.h"
#include "Editing/EditSaveResult.h"
#include "Editing/ExportLog.h"
#include "Models/WatermarkSettings.h"
#include "Utilities/Cancellation.h"

#include <QList>
#include <QString>

// Draws watermark layers onto the full-size upright picture and saves it as
// a "-水印" copy or in place. Blocks for the whole decode, paint and write:
// callers run it off the main thread.
namespace WatermarkExporter {

using SaveMode = EditSaveMode;

// "没有水印图层" without layers; otherwise the shared edit save's results
// ("无法读取图片", "解码失败", the encoder's and the in-place saver's texts).
// A save that wrote a file is logged with {"watermarkLayers": n}.
EditSaveResult exportImage(const QString& source, const QList<WatermarkLayer>& layers, SaveMode mode,
                           const CancellationToken& token = CancellationToken::never(),
                           ExportLog& log = ExportLog::shared());

} // namespace WatermarkExporter
