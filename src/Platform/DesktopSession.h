#pragma once

#include <QDBusConnection>
#include <QString>

// The session bus Lumvex talks to the desktop's portals on; absent quickly
// when there is no desktop session. Settings are read through DesktopSetting.
namespace DesktopSession {

inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Whether a session bus can be reached without starting one.
bool hasSessionBus();

// The session bus, or a disconnected connection when there is none.
QDBusConnection sessionBus();

} // namespace DesktopSession
