#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A small record of where a file or folder was and which one it was (path,
// device, inode), kept as bytes, so that the item can be found again after it
// was given another name in its folder. Resolving never mounts anything.
namespace FolderBookmark {

// Bookmark data for the item at `path`; absent when it cannot be read.
std::optional<QByteArray> create(const QString& path);

// Where the recorded item is now, file or folder: the recorded path while it
// holds the same item; else the same item under another name in the recorded
// folder; else the recorded path if anything is there. Absent otherwise and
// for data that is not a bookmark.
std::optional<QString> locate(const QByteArray& data);

// The recorded folder as an existing folder's clean path; absent when the
// bookmark leads to no folder or to one in a Trash.
std::optional<QString> resolve(const QByteArray& data);

} // namespace FolderBookmark
