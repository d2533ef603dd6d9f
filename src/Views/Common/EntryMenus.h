#pragma once

#include "App/Shell/MenuCommands.h"

class QMenu;

// Menus built from the command model's entries at each opening, so their
// titles and enabling are those of that moment.
struct EntryMenus {
    // Actions and separators; submenus are left out.
    static void addEntries(QMenu* menu, const QList<MenuEntry>& entries);
    // One exclusive group of ticked choices; separators are left out.
    static void addChoices(QMenu* menu, const QList<MenuEntry>& entries);
};
