#pragma once

#include <QString>

// Lookups in the shared MIME database (freedesktop.org shared-mime-info).
namespace MimeTypes {

// True when the MIME type registered for files with this extension is, or
// inherits from, an image type. Results are cached per extension.
bool extensionIsImage(const QString& extension);

// True when the MIME type registered for files with this extension is, or
// inherits from, a video type.
bool extensionIsVideo(const QString& extension);

} // namespace MimeTypes
