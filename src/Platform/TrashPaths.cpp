/*
 * Builds the paths of the home Trash and of each volume's Trash folders, and tests whether a path
 * lies in one. The roots come from the environment, the mount table and the real user id, or from
 * an override guarded by a mutex. The test compares cleaned text and resolves no symbolic links.
 */
#include "Platform/TrashPaths.h"

#include "Platform/MountPoints.h"

#include <QDir>
#include <QMutex>

#include <unistd.h>

namespace TrashPaths {

namespace {

QMutex overrideMutex;
std::optional<Roots> overrideRoots;

bool isAtOrBelow(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    if (path == folder)
        return true;
    // The slash keeps siblings out: /a/Trash2 starts with /a/Trash but not with /a/Trash/.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

QString joined(const QString& volume, const QString& name)
{
    // The root volume already ends in a slash; a second one would give //.Trash, which no cleaned
    // path matches.
    return volume.endsWith(QLatin1Char('/')) ? volume + name : volume + QLatin1Char('/') + name;
}

} // namespace

QString defaultHomeTrash()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/Trash"));
}

QString sharedTrashParent(const QString& topdir)
{
    return joined(topdir, QStringLiteral(".Trash"));
}

QString sharedTrash(const QString& topdir, unsigned uid)
{
    return joined(sharedTrashParent(topdir), QString::number(uid));
}

QString ownTrash(const QString& topdir, unsigned uid)
{
    return joined(topdir, QStringLiteral(".Trash-") + QString::number(uid));
}

Roots current()
{
    {
        QMutexLocker lock(&overrideMutex);
        if (overrideRoots)
            return *overrideRoots;
    }
    Roots roots;
    roots.homeTrash = defaultHomeTrash();
    roots.volumes = MountPoints::current();
    roots.uid = ::getuid();
    return roots;
}

void setRootsForTesting(std::optional<Roots> roots)
{
    QMutexLocker lock(&overrideMutex);
    overrideRoots = std::move(roots);
}

bool isInAnyTrash(const QString& path)
{
    // The quick test below relies on the names built above: /Trash at home, /.Trash on volumes. A
    // new kind of name has to be added there too.
    const QString clean = QDir::cleanPath(path);
    // Nearly every path has no Trash-like component: skip the mount table then.
    if (!clean.contains(QStringLiteral("/.Trash")) && !clean.contains(QStringLiteral("/Trash")))
        return false;
    return isInAnyTrash(clean, current());
}

bool isInAnyTrash(const QString& path, const Roots& roots)
{
    const QString clean = QDir::cleanPath(path);
    if (isAtOrBelow(clean, QDir::cleanPath(roots.homeTrash)))
        return true;
    for (const QString& volume : roots.volumes) {
        if (isAtOrBelow(clean, sharedTrash(volume, roots.uid)) || isAtOrBelow(clean, ownTrash(volume, roots.uid)))
            return true;
    }
    return false;
}

} // namespace TrashPaths
