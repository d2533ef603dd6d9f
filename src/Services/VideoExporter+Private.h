#pragma once

#include "Editing/EditSaveResult.h"
#include "Editing/EditedFileWriter.h"

#include <QString>

#include <functional>
#include <optional>
#include <sys/types.h>

class MediaInput;

// What the export and the capture share.
namespace VideoExporter::Private {

QString noVideoTrack();
QString writeFailed(int error);
// The text for an input that did not open, nothing when it did.
std::optional<QString> openFailure(const MediaInput& input);
// The source's permission bits, for the files made from it.
mode_t modeOf(const MediaInput& input);
// Moves a finished temporary beside `source` under the first free name.
EditSaveResult place(const EditedFileWriter::Temporary& temporary, const QString& source,
                     const std::function<QString(int n)>& nameFor);

} // namespace VideoExporter::Private
