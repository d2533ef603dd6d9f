#pragma once

#include "Editing/EditSaveMode.h"
#include "Editing/EditSaveResult.h"
#include "Editing/ExportLog.h"
#include "Editing/FullSizeDecoder.h"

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
EditSaveResult run(const QString& source, EditSaveMode mode, const QString& copySuffix, const QString& operation,
                   const Render& render, const CancellationToken& token, ExportLog& log,
                   const FullSizeDecoder::Region& region = {});

} // namespace EditExport
