#pragma once

#include "App/Shell/MenuCommands.h"
#include "Models/Album.h"

#include <QList>
#include <QString>

class AppState;

// The sidebar's context menus as data, built when a menu opens. Each action
// holds the state object weakly and its folder path or album by value.
namespace SidebarMenus {

// Pin or unpin by path; a pinned root adds "上移" and "下移", each disabled at
// its end of the list.
QList<MenuEntry> folderMenu(AppState& state, const QString& folder, bool isPinnedRoot);

// "重命名相册…", "清理找不到的照片（N 项）" for the shown album with missing
// entries, a divider, "删除相册…".
QList<MenuEntry> albumMenu(AppState& state, const Album& album);

} // namespace SidebarMenus
