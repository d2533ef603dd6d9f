#pragma once

#include <QString>

#include <optional>

class QSettings;

// Desktop preferences that Lumvex follows but never changes.
namespace DesktopPreferences {

enum class TitlebarDoubleClick { minimize, none, zoom };

// What a double-click on a title area does: the application's own
// "AppleActionOnDoubleClick" when present ("Minimize", "None", anything else
// zooms), else GNOME's titlebar preference, else zoom. `userDefaults` may be
// null; then only the desktop is asked.
TitlebarDoubleClick titlebarDoubleClickAction(const QSettings* userDefaults);

// The action for a GNOME "action-double-click-titlebar" value.
TitlebarDoubleClick fromGnomeAction(const QString& value);

} // namespace DesktopPreferences
