#pragma once

#include <QString>

#include <functional>
#include <optional>

class QObject;

// Sets the desktop background picture: through the freedesktop wallpaper
// portal where the session has one, else through GNOME's own setting.
// The picture is referenced, not copied.
namespace DesktopWallpaper {

// Absent on success, else a text for the user.
using Done = std::function<void(const std::optional<QString>& failure)>;

// Starts setting the picture and returns at once; nothing waits on the main
// thread, not even for a portal that asks the user. `done` runs once on the
// thread of `context` in a later turn of its event loop, never within this
// call, and not at all once `context` is gone. Main thread.
void set(const QString& imagePath, QObject* context, Done done);

} // namespace DesktopWallpaper
