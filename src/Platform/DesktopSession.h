#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The parts of the desktop session Lumvex talks to: the session bus with its
// freedesktop portals, and reading GNOME's settings through the gsettings
// tool (GnomeSettings writes them through GIO).
// Everything here answers "absent" quickly when there is no desktop session.
namespace DesktopSession {

inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Whether a session bus can be reached without starting one.
bool hasSessionBus();

// The session bus, or a disconnected connection when there is none.
QDBusConnection sessionBus();

// A value of the portal's Settings interface (nested variants unwrapped).
std::optional<QVariant> readPortalSetting(const QDBusConnection& bus, const QString& nameSpace, const QString& key,
    int timeoutMs = 1000);

// `gsettings get schema key`, without GVariant quoting for strings; absent
// when the tool, the schema or the key is missing.
std::optional<QString> readGSetting(const QString& schema, const QString& key);

} // namespace DesktopSession
