#pragma once

#include <QString>

#include <optional>

class DesktopSetting;
class QSettings;

// Desktop preferences that Lumvex follows but never changes.
namespace DesktopPreferences {

enum class TitlebarDoubleClick { minimize, none, zoom };

// What a double-click on a title area does: the application's own
// "AppleActionOnDoubleClick" when present ("Minimize", "None", anything else
// zooms), else the desktop's titlebar preference (`desktop`, GNOME's
// "action-double-click-titlebar" value), else zoom. `userDefaults` may be null.
TitlebarDoubleClick titlebarDoubleClickAction(const QSettings* userDefaults, const std::optional<QString>& desktop);

// The action for a GNOME "action-double-click-titlebar" value.
TitlebarDoubleClick fromGnomeAction(const QString& value);

// The desktop's titlebar double-click preference as last heard: the
// process's one reader, made on the first call (on the main thread), which
// asks the desktop without waiting and follows its changes. Absent until the
// desktop answers and when it has none.
std::optional<QString> desktopTitlebarDoubleClick();
DesktopSetting* titlebarDoubleClickSetting();

} // namespace DesktopPreferences
