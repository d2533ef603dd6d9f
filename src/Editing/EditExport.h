#pragma once

#include "Editing/EditSaveMode.h"
#include "Editing/EditSaveResult.h"
#include "Editing/FullSizeDecoder.h"

#include <QString>

// The last step the crop, adjustment and markup exporters share: the picture
// written in the source's format with its metadata, as a suffixed copy or in
// place of the source.
namespace EditExport {

EditSaveResult save(const QString& source, const DecodedPicture& decoded, const vips::VImage& picture,
                    EditSaveMode mode, const QString& copySuffix, const CancellationToken& token);

} // namespace EditExport
