#include "Editing/CropExporter.h"

#include "Editing/EditExport.h"
#include "Utilities/Localization.h"
#include "Utilities/DerivedName.h"

#include <cmath>

namespace CropExporter {

QRect pixelRect(const QRectF& display, const QSizeF& displaySize, QSize picture)
{
    const QRectF r = display.normalized();
    const double sx = picture.width() / displaySize.width();
    const double sy = picture.height() / displaySize.height();
    // A side within rounding noise of a pixel's edge is on it: a selection
    // mapped from the screen and back lands a hair off whole numbers, which
    // must not add a row or column of pixels.
    constexpr double noise = 1e-6;
    const double left = std::floor(r.left() * sx + noise);
    const double top = std::floor(r.top() * sy + noise);
    const double right = std::ceil(r.right() * sx - noise);
    const double bottom = std::ceil(r.bottom() * sy - noise);
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
        return {};
    const double x0 = std::max(left, 0.0);
    const double y0 = std::max(top, 0.0);
    const double x1 = std::min(right, double(picture.width()));
    const double y1 = std::min(bottom, double(picture.height()));
    if (x1 - x0 < 1 || y1 - y0 < 1)
        return {};
    return QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

EditSaveResult exportImage(const QString& source, const QRectF& cropRectInDisplay, const QSizeF& displaySize,
                           SaveMode mode, const CancellationToken& token, ExportLog& log)
{
    if (!(displaySize.width() > 0) || !(displaySize.height() > 0) || !std::isfinite(displaySize.width())
        || !std::isfinite(displaySize.height()))
        return EditSaveResult::failure(Localization::text("无效的显示尺寸"));

    // Only the kept rectangle is decoded: rows below it are never read.
    QRect rect;
    const FullSizeDecoder::Region region = [&](QSize upright) -> std::variant<QRect, QString> {
        rect = pixelRect(cropRectInDisplay, displaySize, upright);
        if (rect.isEmpty())
            return Localization::text("裁剪范围太小");
        return rect;
    };
    return EditExport::run(
        source, mode, DerivedName::suffix(DerivedName::Made::crop), QStringLiteral("crop"),
        [&](const DecodedPicture& picture) -> std::variant<EditExport::Rendered, QString> {
            return EditExport::Rendered{picture.image, ExportLog::cropParameters(rect)};
        },
        token, log, region);
}

} // namespace CropExporter
