#pragma once

#include "Editing/EditSaveResult.h"
#include "Editing/EditedFileWriter.h"

#include <QString>

#include <functional>

// Replaces a file with an edited version: the new content goes to a hidden,
// flushed temporary file first. Under the original's own name, the original
// then goes into the Trash as a hard link with its record (a verified copy in
// the user's Trash where no link can reach one) and the new file is renamed
// over the name, so the name never lacks a whole picture. Under another name,
// the new file takes it first and the original then moves to the Trash. Any
// failure puts things back as they were.
namespace OriginalSaver {

// `desiredName` is a bare name in the original's folder (the original's own
// name for edits); when it is taken, " (1)", " (2)"… are tried. The new file
// gets the original's permission bits. The result names where the original
// went, unless the Trash did not say.
//
// `nameFor`, when given, names the candidates under another name instead
// (n = 0 the desired name, then the next candidate for each taken one).
EditSaveResult replaceReturningTrashedOriginal(const QString& original, const QString& desiredName,
                                               const EditedFileWriter::Encode& writer,
                                               const std::function<QString(int n)>& nameFor = {});

// The steps of a replacement under the original's own name, in order: the
// new file written beside it, the replacement recorded (ReplacementJournal),
// the Trash's name for the original reserved and recorded, the original
// kept in the Trash, the new file renamed over the name, the record gone.
// Under another name the new file is placed after `written`, and
// `reserved` comes only where the original is copied into the user's Trash
// (a volume without one); `replaced` does not come.
enum class Step { written, recorded, reserved, kept, replaced, finished };
// Called as each step is reached, on the saving thread: the tests that kill
// a replacement at every step. Empty by default.
void setStepHook(std::function<void(Step)> hook);

} // namespace OriginalSaver
