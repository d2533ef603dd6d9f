/*
 * Decides what a double-click on a title area does. titlebarDoubleClickAction is a pure choice
 * between its two inputs; desktopTitlebarDoubleClick can supply the second from a shared
 * DesktopSetting, which asks the portal first and has GSettings as its fallback.
 */
#include "Platform/DesktopPreferences.h"

#include "Platform/DesktopSession.h"
#include "Platform/DesktopSetting.h"

#include <QCoreApplication>
#include <QPointer>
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

TitlebarDoubleClick titlebarDoubleClickAction(const QSettings* userDefaults, const std::optional<QString>& desktop)
{
    const QString key = QStringLiteral("AppleActionOnDoubleClick");
    // A stored key wins even when its value is unknown: Maximize gives zoom, and the desktop is
    // not consulted.
    if (userDefaults && userDefaults->contains(key)) {
        const QString value = userDefaults->value(key).toString();
        if (value == QLatin1String("Minimize"))
            return TitlebarDoubleClick::minimize;
        if (value == QLatin1String("None"))
            return TitlebarDoubleClick::none;
        return TitlebarDoubleClick::zoom;
    }
    return desktop ? fromGnomeAction(*desktop) : TitlebarDoubleClick::zoom;
}

DesktopSetting* titlebarDoubleClickSetting()
{
    // The application object owns the reader and deletes it on its way out; QPointer then turns
    // null instead of dangling, and a later call makes a new one.
    static QPointer<DesktopSetting> setting;
    if (!setting) {
        const QString schema = QStringLiteral("org.gnome.desktop.wm.preferences");
        const QString key = QStringLiteral("action-double-click-titlebar");
        setting = new DesktopSetting(DesktopSession::sessionBus(), {schema, key, schema, key},
                                     QCoreApplication::instance());
    }
    return setting;
}

std::optional<QString> desktopTitlebarDoubleClick()
{
    const std::optional<QVariant>& value = titlebarDoubleClickSetting()->value();
    if (!value)
        return std::nullopt;
    return value->toString();
}

} // namespace DesktopPreferences
