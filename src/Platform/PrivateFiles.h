#pragma once

#include <QString>

// Lumvex's own folders and files under the user's base folders (state,
// data, configuration, cache): only the user may read them. The XDG base
// directory rules ask 0700 for a folder a program makes; the database and
// the settings hold every album, path and choice, so they are 0600.
namespace PrivateFiles {

// Makes `folder` and the folders missing above it, each 0700; a folder that
// was there already is left as it is. 0 once it is there, else the errno of
// the step that failed, so a read-only or full disk is told apart from a
// missing permission.
int makeFolder(const QString& folder);

// Takes the group's and others' access from `file` (0644 becomes 0600) when
// it is a regular file of this user's; a missing file, a link or one of
// someone else's is left alone. 0, or the errno of the step that failed.
int narrowFile(const QString& file);

} // namespace PrivateFiles
