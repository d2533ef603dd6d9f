#pragma once

class QMenu;

// A button's menu of choices for one value (a rate, a sort order, a view
// mode) opens on the current choice: its checked entry is the active one,
// which a reader hears as the menu's focus, and the first arrow moves on from
// there instead of from the top of the menu.
namespace ValueMenu {

void opensOnChoice(QMenu* menu);

} // namespace ValueMenu
