#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The payload of a pinned folder dragged to reorder the pinned list: a MIME
// type of our own, so no other application sees text on the drag.
namespace PinnedFolderDrag {

inline const QString mimeType = QStringLiteral("application/x-lumvex-pinned-folder");
inline const QString prefix = QStringLiteral("lumvex-pinned:");

// The prefix and the path, in UTF-8 without terminator.
QByteArray encode(const QString& folder);

// The folder of a payload; absent when the bytes are not UTF-8, lack the
// prefix, or name no absolute path.
std::optional<QString> decode(const QByteArray& bytes);

} // namespace PinnedFolderDrag
