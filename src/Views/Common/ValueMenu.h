#pragma once

class QMenu;

// A button's menu of choices for one value (a rate, a sort order, a view
// mode) opens on the current choice: its checked entry is the active one,
// which a reader hears as the menu's focus, and the first arrow moves on from
// there instead of from the top of the menu.
namespace ValueMenu {

void opensOnChoice(QMenu* menu);

// A menu opened from the keys (the Menu key, Shift+F10) opens on its first
// entry that can be chosen: its opening is heard as that entry, not as
// nothing until the first arrow, and Down goes on to the second. A menu the
// pointer opens stays as it is: its release must not land on an entry.
void opensOnFirstEntry(QMenu* menu);

} // namespace ValueMenu
