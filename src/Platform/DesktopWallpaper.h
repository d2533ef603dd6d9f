#pragma once

#include <QString>

#include <optional>

// Sets the desktop background picture: through the freedesktop wallpaper
// portal where the session has one, else through GNOME's own setting.
// The picture is referenced, not copied.
namespace DesktopWallpaper {

// Absent on success, else a text for the user.
std::optional<QString> set(const QString& imagePath);

} // namespace DesktopWallpaper
