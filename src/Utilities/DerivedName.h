#pragma once

#include <QString>

// Names derived from another ("IMG-裁剪.JPG", "IMG-裁剪 (1).JPG", "IMG - 副本
// (2).JPG"), kept within the file system's 255 bytes by shortening the stem
// at a character boundary: edits, transfers and the atomic writer's free
// names all go through here.
namespace DerivedName {

inline constexpr int kMaxNameBytes = 255;

// `stem` shortened until stem + `tail` fits in kMaxNameBytes of UTF-8.
QString fitStem(const QString& stem, const QString& tail);

// Candidate `n` for stem + suffix: n = 0 is "stem<suffix>.ext", later ones
// "stem<suffix> (n).ext". No "." when `extension` is empty.
QString candidate(const QString& stem, const QString& suffix, int n, const QString& extension);

} // namespace DerivedName
