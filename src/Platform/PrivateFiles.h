#pragma once

#include <QString>

// Lumvex's own folders and files under the user's base folders (state,
// data, configuration, cache): only the user may read them. The XDG base
// directory rules ask 0700 for a folder a program makes; the database and
// the settings hold every album, path and choice, so they are 0600.
namespace PrivateFiles {

// Makes `folder` and the folders missing above it, each 0700; a folder that
// was there already is left as it is (a home or a ~/.cache someone else made
// keeps its mode). 0 once it is there, else the errno of the step that
// failed, so a read-only or full disk is told apart from a missing permission.
int makeFolder(const QString& folder);

// A folder of Lumvex's own: `folder`, inside (or equal to) `own`, the
// folder Lumvex keeps under a base folder ($XDG_CACHE_HOME/Lumvex). Made as
// makeFolder makes it; then `own` and every folder from it down to `folder`
// that is this user's and open to others (an older Lumvex made it with the
// umask's mode) is narrowed to 0700. Nothing above `own` is touched, and a
// `folder` outside `own` is only made. `narrowed`, when given, says whether
// `folder` itself was narrowed (its files may be open to others too).
int makeOwnFolder(const QString& folder, const QString& own, bool* narrowed = nullptr);

// Takes the group's and others' access from `file` (0644 becomes 0600) when
// it is a regular file of this user's; a missing file, a link or one of
// someone else's is left alone. 0, or the errno of the step that failed.
int narrowFile(const QString& file);

} // namespace PrivateFiles
