#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// "Open with another application" through the freedesktop OpenURI portal:
// the portal asks the user which application takes the file. Asynchronous:
// answers come on the main thread, never while the caller waits.
namespace OpenUriPortal {

// Versions from which OpenFile takes the "ask" option.
constexpr uint minimumVersion = 3;

// The portal's interface version on `bus`, or nothing without a portal.
void queryVersion(const QDBusConnection& bus, QObject* context, std::function<void(std::optional<uint>)> done);

// Hands the portal a read-only descriptor of `path` with {ask: true} under
// `parentWindow` ("x11:<xid>", or empty); `done` tells whether the portal
// took the request. The file is opened off the main thread.
void openFile(const QDBusConnection& bus, const QString& path, const QString& parentWindow, QObject* context,
              std::function<void(bool accepted)> done);

// The parent-window handle the portals understand for a native window:
// "x11:" and the id in hex under X11, else empty.
QString parentWindowHandle(const QString& platformName, quintptr windowId);

} // namespace OpenUriPortal
