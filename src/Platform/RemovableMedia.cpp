/*
 * Tells from a path, the media roots and the mount table whether a file's volume is away.
 * current() takes a snapshot that the other two only read, so a later mount shows up only in a
 * fresh one. volumeOf() works on text alone; isOffline() looks at the disk when the table does not
 * list the volume.
 */
#include "Platform/RemovableMedia.h"

#include "Platform/MountPoints.h"

#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace RemovableMedia {

namespace {

QString userName()
{
    if (const passwd* entry = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

Roots current()
{
    Roots roots;
    const QString user = userName();
    // An empty name would make /media itself a root, and each user's folder in it a volume.
    if (!user.isEmpty()) {
        roots.mediaRoots << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
    }
    roots.mediaRoots << QStringLiteral("/mnt");
    roots.mountPoints = MountPoints::current();
    return roots;
}

std::optional<QString> volumeOf(const QString& path, const Roots& roots)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString& root : roots.mediaRoots) {
        // The closing slash keeps /mnt from matching /mnt2: /mnt/usb/a.jpg gives /mnt/usb, while
        // /mnt itself gives no volume.
        const QString prefix = QDir::cleanPath(root) + QLatin1Char('/');
        if (!clean.startsWith(prefix))
            continue;
        const QString name = clean.mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
        if (!name.isEmpty())
            return prefix + name;
    }
    return std::nullopt;
}

bool isOffline(const QString& path, const Roots& roots)
{
    const std::optional<QString> volume = volumeOf(path, roots);
    if (!volume)
        return false;
    for (const QString& point : roots.mountPoints) {
        if (QDir::cleanPath(point) == *volume)
            return false;
    }
    // A plain folder with contents (not a mount point) is reachable; an empty
    // or absent one is where a volume would be mounted.
    QDir folder(*volume);
    return !folder.exists() || folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace RemovableMedia
