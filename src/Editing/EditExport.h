#pragma once

#include "Editing/EditSaveMode.h"
#include "Editing/EditSaveResult.h"
#include "Editing/ExportLog.h"
#include "Editing/FullSizeDecoder.h"

#include <QImage>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <variant>

// What the crop, adjustment and markup exporters share: the source held
// against a second in-place save from decode to rename, the full-size
// decode, the picture written in the source's format with its metadata (as a
// suffixed copy or in place), and the export log.
namespace EditExport {

struct Rendered {
    vips::VImage picture;
    QJsonObject logParameters;
};

// The edited picture, or the user-facing reason there is none.
using Render = std::function<std::variant<Rendered, QString>(const DecodedPicture&)>;

// With `region`, `render` gets only that part of the picture (see
// FullSizeDecoder::decode).
// Paints on the decoded picture through a QImage over its pixels, after
// taking it to 8- or 16-bit sRGB: an sRGB picture is painted where it lies,
// so no second full-size copy is held. The picture to encode, or "渲染失败".
using Paint = std::function<void(QImage&)>;
std::variant<vips::VImage, QString> paintOver(const vips::VImage& picture, const Paint& paint);

EditSaveResult run(const QString& source, EditSaveMode mode, const QString& copySuffix, const QString& operation,
                   const Render& render, const CancellationToken& token, ExportLog& log,
                   const FullSizeDecoder::Region& region = {});

} // namespace EditExport
