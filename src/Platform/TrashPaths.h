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

// The running system's roots, or those set with setRootsForTesting.
Roots current();
void setRootsForTesting(std::optional<Roots> roots);

// True for a Trash folder itself and for anything inside one.
bool isInAnyTrash(const QString& path);
bool isInAnyTrash(const QString& path, const Roots& roots);

} // namespace TrashPaths
