#pragma once

#include <QString>

// The file types crop, adjust, markup and the watermark editor can write back.
namespace EditableFormats {

// True when the path's extension, lower-cased, is one of them.
bool supports(const QString& path);

} // namespace EditableFormats
