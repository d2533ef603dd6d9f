#include "App/Settings/AppUpdater.h"

#include "Utilities/Localization.h"

AppUpdater& AppUpdater::shared()
{
    static AppUpdater* updater = new AppUpdater;
    return *updater;
}

void AppUpdater::setAutomaticallyChecksForUpdates(bool)
{
    // Observers redraw and read false again: the switch springs back.
    Q_EMIT changed();
}

void AppUpdater::setAutomaticallyDownloadsUpdates(bool)
{
    Q_EMIT changed();
}

QString AppUpdater::updateNote()
{
    return Localization::text("Lumvex 不自己联网检查更新：软件包安装的随系统更新升级，源码构建的拉取新代码后重新构建。");
}
