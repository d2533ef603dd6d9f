/*
 * Turns a notification's name into the matching Qt signal on one shared object, so that subsystems
 * can signal each other without holding references to one another.
 */
#include "App/AppNotifications.h"

AppNotifications& AppNotifications::instance()
{
    // Never destroyed: observers may disconnect during static destruction.
    static AppNotifications* const shared = new AppNotifications;
    return *shared;
}

bool AppNotifications::post(const QString& name)
{
    if (name == slideshowWillStartName)
        Q_EMIT slideshowWillStart();
    else if (name == reopenMainWindowName)
        Q_EMIT reopenMainWindow();
    else if (name == themeDidChangeName)
        Q_EMIT themeDidChange();
    else if (name == clayFolderPreviewSettingDidChangeName)
        Q_EMIT clayFolderPreviewSettingDidChange();
    else if (name == clayFolderPreviewsDidResetName)
        Q_EMIT clayFolderPreviewsDidReset();
    else
        return false;
    // An unknown name has already returned false above, so posted() carries known names only.
    Q_EMIT posted(name);
    return true;
}
