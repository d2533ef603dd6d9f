/*
 * Refuses an empty layer list, then hands the shared edit save a callback that paints the layers
 * over the decoded picture and returns either the result with its log parameters or an error text.
 */
#include "Editing/WatermarkExporter.h"

#include "Editing/EditExport.h"
#include "Editing/WatermarkRenderer.h"
#include "Utilities/Localization.h"
#include "Utilities/DerivedName.h"

namespace WatermarkExporter {

EditSaveResult exportImage(const QString& source, const QList<WatermarkLayer>& layers, SaveMode mode,
                           const CancellationToken& token, ExportLog& log)
{
    if (layers.isEmpty())
        return EditSaveResult::failure(Localization::text("没有水印图层"));

    return EditExport::run(
        source, mode,
        DerivedName::suffix(DerivedName::Made::watermark), QStringLiteral("watermark"),
        [&](const DecodedPicture& picture) -> std::variant<EditExport::Rendered, QString> {
            auto painted = EditExport::paintOver(
                picture.image, [&](QImage& surface) { WatermarkRenderer::apply(surface, layers); });
            // The error text becomes the callback's other alternative, so no picture is returned.
            if (const auto* error = std::get_if<QString>(&painted))
                return *error;
            return EditExport::Rendered{std::get<vips::VImage>(std::move(painted)),
                                        ExportLog::watermarkParameters(int(layers.size()))};
        },
        token, log);
}

} // namespace WatermarkExporter
