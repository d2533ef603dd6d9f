#include "Platform/DesktopSession.h"

#include <QFileInfo>

namespace DesktopSession {

bool hasSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // libdbus also finds the per-user bus socket by itself.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

QDBusConnection sessionBus()
{
    if (!hasSessionBus())
        return QDBusConnection(QStringLiteral("lumvex-no-session"));
    return QDBusConnection::sessionBus();
}

} // namespace DesktopSession
