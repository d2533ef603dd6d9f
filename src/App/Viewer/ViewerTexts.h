#pragma once

#include <QString>

// Texts of the viewer that carry values.
namespace ViewerTexts {

// The status line after an edit save: the copy's name or the in-place note,
// and how to undo when an undo step was registered.
QString saveStatusText(bool isCopy, const QString& filename, bool undoable);

// A playback rate: whole rates without decimals ("2×"), others in the
// locale's number format ("0.5×").
QString rateLabel(float rate);

// The file's place in the list, from a zero-based index: "3 / 12".
QString positionText(qsizetype index, qsizetype total);

} // namespace ViewerTexts
