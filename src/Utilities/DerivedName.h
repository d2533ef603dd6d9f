#pragma once

#include <QString>

// Names derived from another ("IMG-裁剪.JPG", "IMG-裁剪 (1).JPG", "IMG - 副本
// (2).JPG"; "IMG-cropped.JPG", "IMG copy 2.JPG" in English), kept within the file system's 255 bytes by shortening the stem
// at a character boundary: edits, transfers and the atomic writer's free
// names all go through here.
namespace DerivedName {

inline constexpr int kMaxNameBytes = 255;

// What a file the app makes from another adds to its name.
enum class Made { copy, crop, adjustment, markup, watermark, compressed, trimmed, rotated };

// The suffix for `made` in the interface language: Simplified Chinese keeps
// the names of the first versions (" - 副本", "-裁剪", "-压缩", "-剪辑"…),
// English says " copy", "-cropped", "-compressed", "-trimmed"…
QString suffix(Made made);

// The copy suffix with its number: " - 副本 (2)", " copy 2".
QString numberedCopySuffix(qint64 n);

// A captured frame's suffix for its time stamp: " 截帧 01-15-250".
QString frameSuffix(const QString& stamp);

// `stem` shortened until stem + `tail` fits in kMaxNameBytes of UTF-8.
QString fitStem(const QString& stem, const QString& tail);

// Candidate `n` for stem + suffix: n = 0 is "stem<suffix>.ext", later ones
// "stem<suffix> (n).ext". No "." when `extension` is empty.
QString candidate(const QString& stem, const QString& suffix, int n, const QString& extension);

} // namespace DerivedName
