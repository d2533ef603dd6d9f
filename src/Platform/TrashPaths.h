#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the desktop Trash folders lie: the home Trash ($XDG_DATA_HOME/Trash)
// and, at the top of each mounted volume, ".Trash/<uid>" and ".Trash-<uid>".
namespace TrashPaths {

struct Roots {
    QString homeTrash;
    QStringList volumes; // mount points
    unsigned uid = 0;
};

// The home Trash: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when that
// is unset or not absolute. Read from the environment at each call.
QString defaultHomeTrash();

// The Trash folders at the top of the volume mounted at `topdir`: the one
// all users share ($topdir/.Trash) with a folder per user in it
// ($topdir/.Trash/$uid), and the user's own ($topdir/.Trash-$uid).
QString sharedTrashParent(const QString& topdir);
QString sharedTrash(const QString& topdir, unsigned uid);
QString ownTrash(const QString& topdir, unsigned uid);

// The running system's roots, or those set with setRootsForTesting.
Roots current();
void setRootsForTesting(std::optional<Roots> roots);

// True for a Trash folder itself and for anything inside one.
bool isInAnyTrash(const QString& path);
bool isInAnyTrash(const QString& path, const Roots& roots);

} // namespace TrashPaths
