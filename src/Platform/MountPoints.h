#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace MountPoints {

// Mount points of the running system, from /proc/self/mounts (escapes decoded).
QStringList current();

// Parses the text of a mounts table ("device mountpoint type options …" lines).
QStringList parse(const QByteArray& table);

// The mount point among `points` that holds `path`: the longest one that is
// `path` or one of its folders, by the text alone (no call that a dead mount
// could hold up; a symbolic link is not followed). Empty for a relative path.
QString holding(const QStringList& points, const QString& path);

// The file system type of the mount with this device ("ext4", "fuseblk",
// "fuse.sshfs"), from /proc/self/mountinfo; absent when no mount has it.
std::optional<QString> typeOf(dev_t device);

// The same from the text of a mountinfo table.
std::optional<QString> typeIn(const QByteArray& mountinfo, dev_t device);

} // namespace MountPoints
