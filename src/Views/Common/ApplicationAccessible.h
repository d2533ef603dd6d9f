#pragma once

// Qt leaves popup windows out of the application's accessible children, so
// a screen reader walking the tree never finds a panel that pops up (the
// display settings). This lists, after the usual windows, every shown popup
// that names itself (setAccessibleName) and is not a menu: menus announce
// themselves when they open.
namespace ApplicationAccessible {

// Once, before anything asks for the application's interface (it is kept).
void install();

} // namespace ApplicationAccessible
