/*
 * Renders an adjustment set at full size through EditExport::run, which is given the source path,
 * the save mode and the name suffix. A set that changes nothing is refused before that call. The
 * callback converts the decoded picture to RGB, runs an AdjustmentPlan on it and returns the
 * pixels, or an error text when libvips throws.
 */
#include "Editing/AdjustmentExporter.h"

#include "Editing/AdjustmentPlan.h"
#include "Editing/EditExport.h"
#include "Editing/FullSizeDecoder.h"
#include "Utilities/Localization.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/DerivedName.h"

#include <QFileInfo>


namespace AdjustmentExporter {

QString suffixFor(const ImageAdjustments& adjustments)
{
    return DerivedName::suffix(adjustments.isRotationOnly() ? DerivedName::Made::rotated
                                                            : DerivedName::Made::adjustment);
}

EditSaveResult exportImage(const QString& source, const ImageAdjustments& adjustments, SaveMode mode,
                           const CancellationToken& token, ExportLog& log)
{
    if (adjustments.isIdentity())
        return EditSaveResult::failure(Localization::text("没有需要保存的调整"));

    // Only these formats keep transparency; every other output gets white
    // where the result is transparent.
    const QString ext = QFileInfo(source).suffix().toLower();
    const bool opaque = ext != QLatin1String("png") && ext != QLatin1String("tif") && ext != QLatin1String("tiff");
    return EditExport::run(
        source, mode, suffixFor(adjustments), QStringLiteral("adjust"),
        [&](const DecodedPicture& picture) -> std::variant<EditExport::Rendered, QString> {
            try {
                const vips::VImage rgb = FullSizeDecoder::toRgb(picture.image);
                // Size, alpha and depth come from the converted image, since the plan's scaling
                // and canvas must fit exactly what apply receives.
                const AdjustmentPlan plan(
                    adjustments, {rgb.width(), rgb.height(), rgb.bands() == 4, rgb.format() == VIPS_FORMAT_USHORT},
                    opaque);
                vips::VImage rendered = plan.apply(rgb);
                // libvips computes pixels on demand, so the cancel check is attached before
                // copy_memory asks for the whole picture.
                VipsDecoder::stopWhenCancelled(rendered, [token] { return token.isCancelled(); });
                return EditExport::Rendered{rendered.copy_memory(), ExportLog::adjustParameters(adjustments)};
            } catch (const vips::VError&) {
                // libvips gathers messages in an error buffer; emptying it keeps this one out of
                // later reports.
                vips_error_clear();
                return Localization::text("渲染失败");
            }
        },
        token, log);
}

} // namespace AdjustmentExporter
