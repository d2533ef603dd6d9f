#include "Platform/DesktopPreferences.h"

#include "Platform/DesktopSession.h"

#include <QSettings>

namespace DesktopPreferences {

TitlebarDoubleClick fromGnomeAction(const QString& value)
{
    if (value == QLatin1String("minimize"))
        return TitlebarDoubleClick::minimize;
    if (value == QLatin1String("none"))
        return TitlebarDoubleClick::none;
    return TitlebarDoubleClick::zoom;
}

TitlebarDoubleClick titlebarDoubleClickAction(const QSettings* userDefaults)
{
    const QString key = QStringLiteral("AppleActionOnDoubleClick");
    if (userDefaults && userDefaults->contains(key)) {
        const QString value = userDefaults->value(key).toString();
        if (value == QLatin1String("Minimize"))
            return TitlebarDoubleClick::minimize;
        if (value == QLatin1String("None"))
            return TitlebarDoubleClick::none;
        return TitlebarDoubleClick::zoom;
    }
    const QString schema = QStringLiteral("org.gnome.desktop.wm.preferences");
    const QString gnomeKey = QStringLiteral("action-double-click-titlebar");
    if (auto value = DesktopSession::readPortalSetting(DesktopSession::sessionBus(), schema, gnomeKey))
        return fromGnomeAction(value->toString());
    if (auto value = DesktopSession::readGSetting(schema, gnomeKey))
        return fromGnomeAction(*value);
    return TitlebarDoubleClick::zoom;
}

} // namespace DesktopPreferences
