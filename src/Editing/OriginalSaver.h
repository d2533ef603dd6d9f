#pragma once

#include "Editing/EditSaveResult.h"
#include "Editing/EditedFileWriter.h"

#include <QString>

// Replaces a file with an edited version: the new content goes to a hidden,
// flushed temporary file first, then the original moves to the Trash (or a
// verified backup in the user's Trash where its volume has none), then the
// new file takes its place. Any failure puts things back as they were.
namespace OriginalSaver {

// `desiredName` is a bare name in the original's folder (the original's own
// name for edits); when it is taken, " (1)", " (2)"… are tried. The new file
// gets the original's permission bits. The result names where the original
// went, unless the Trash did not say.
EditSaveResult replaceReturningTrashedOriginal(const QString& original, const QString& desiredName,
                                               const EditedFileWriter::Encode& writer);

} // namespace OriginalSaver
