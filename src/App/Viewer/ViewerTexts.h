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

// A playback time as the player's controls show it: "0:07", "12:30",
// "1:02:05"; whole seconds, negative and undefined times as 0.
QString playbackTime(double seconds);

// The video bar's "position / length". A length not known yet (0, negative,
// undefined) reads "-:--", as wide as a short clip's "0:08" so the bar does
// not shift when it is learnt; so does one shorter than the position, which
// the player has not learnt for this file yet. The bar never claims a length
// it does not know.
QString playbackTimes(double position, double length);

// A trim handle's time, to the hundredth so that each frame a key moves it
// shows: "0:07.24", "1:02:05.00".
QString trimTime(double seconds);
// The kept range as the trim bar's time shows it: "0:01.20 – 0:08.00".
QString trimRange(double start, double end);
// The kept range as a reader hears it, with the end the arrow keys move:
// "Trim range: 0:01.20 to 0:08.00, moving the start".
QString trimRangeReading(double start, double end, bool movingEnd);
// What the keys of a trim handle do, for a reader.
QString trimKeys();
// The trim handle's description: its reading, after the keys when they
// have not been told yet (as it takes the focus) on a line of their own.
QString trimDescription(double start, double end, bool movingEnd, bool withKeys);

// The file's place in the list, from a zero-based index: "3 / 12".
QString positionText(qsizetype index, qsizetype total);

} // namespace ViewerTexts
