#pragma once

#include <QString>
#include <QStringList>

namespace MountPoints {

// Mount points of the running system, from /proc/self/mounts (escapes decoded).
QStringList current();

// Parses the text of a mounts table ("device mountpoint type options …" lines).
QStringList parse(const QByteArray& table);

} // namespace MountPoints
