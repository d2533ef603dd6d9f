#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Thumbnails other programs left in the freedesktop.org shared thumbnail
// cache ($XDG_CACHE_HOME/thumbnails). Read-only: we never write there.
namespace SharedThumbnails {

// The folder holding "normal", "large", ... for this user.
QString defaultRoot();

// The cache file name of a file: MD5 of its file URI, hex, ".png".
QString fileNameFor(const QString& path);

// A stored thumbnail of `path` whose Thumb::URI names the file and whose
// Thumb::MTime equals the file's modification time, longer side at most
// `maxPixelSize` (never enlarged). Prefers the smallest size that is still at
// least `maxPixelSize`.
std::optional<QImage> lookup(const QString& path, int maxPixelSize, const QString& root = defaultRoot());

} // namespace SharedThumbnails
