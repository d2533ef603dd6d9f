#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Volumes that come and go: each folder directly below a media root
// ("/media/<user>", "/run/media/<user>", "/mnt") is one volume's mount point.
namespace RemovableMedia {

struct Roots {
    QStringList mediaRoots;
    QStringList mountPoints;
};

// The running system's roots and mount table.
Roots current();

// The mount point `path` would lie on ("/media/me/CARD" for
// "/media/me/CARD/DCIM/1.jpg"), absent when it is under no media root.
std::optional<QString> volumeOf(const QString& path, const Roots& roots);

// True when `path` lies on a removable volume that is not mounted now.
bool isOffline(const QString& path, const Roots& roots);

} // namespace RemovableMedia
