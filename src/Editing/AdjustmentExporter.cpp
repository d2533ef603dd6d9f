#include "Editing/AdjustmentExporter.h"

#include "Editing/AdjustmentPlan.h"
#include "Editing/EditExport.h"
#include "Editing/EditPathLock.h"
#include "Editing/FullSizeDecoder.h"
#include "Utilities/Localization.h"
#include "Utilities/VipsDecoder.h"

#include <QFileInfo>

#include <optional>

namespace AdjustmentExporter {

EditSaveResult exportImage(const QString& source, const ImageAdjustments& adjustments, SaveMode mode,
                           const CancellationToken& token, ExportLog& log)
{
    if (adjustments.isIdentity())
        return EditSaveResult::failure(Localization::text("没有需要保存的调整"));

    std::optional<EditPathLock> lock;
    if (mode == SaveMode::overwrite)
        lock.emplace(source);
    auto decoded = FullSizeDecoder::decode(source, token);
    if (const auto* error = std::get_if<QString>(&decoded))
        return EditSaveResult::failure(*error);
    const DecodedPicture& picture = std::get<DecodedPicture>(decoded);

    // Only these formats keep transparency; every other output gets white
    // where the result is transparent.
    const QString ext = QFileInfo(source).suffix().toLower();
    const bool opaque = ext != QLatin1String("png") && ext != QLatin1String("tif") && ext != QLatin1String("tiff");
    vips::VImage rendered;
    try {
        const vips::VImage rgb = FullSizeDecoder::toRgb(picture.image);
        const AdjustmentPlan plan(adjustments,
                                  {rgb.width(), rgb.height(), rgb.bands() == 4, rgb.format() == VIPS_FORMAT_USHORT},
                                  opaque);
        rendered = plan.apply(rgb);
        VipsDecoder::stopWhenCancelled(rendered, [token] { return token.isCancelled(); });
        rendered = rendered.copy_memory();
    } catch (const vips::VError&) {
        vips_error_clear();
        return EditSaveResult::failure(Localization::text("渲染失败"));
    }

    EditSaveResult result = EditExport::save(source, picture, rendered, mode, Localization::text("-调整"), token);
    if (result.outputPath)
        log.record(source, *result.outputPath, QStringLiteral("adjust"), mode, ExportLog::adjustParameters(adjustments));
    return result;
}

} // namespace AdjustmentExporter
