/*
 * Turns menu entries into actions owned by the menu, either as commands with separators or as one
 * exclusive group of checkable choices.
 */
#include "Views/Common/EntryMenus.h"

#include <QActionGroup>
#include <QMenu>

namespace {

QAction* addAction(QMenu* menu, const MenuEntry& entry)
{
    QAction* action = menu->addAction(entry.title);
    action->setEnabled(entry.enabled);
    // The lambda holds its own copy of the callable, so the action works after the entry list is
    // gone. An entry without one still gets an action, which triggers nothing.
    if (const auto run = entry.action)
        QObject::connect(action, &QAction::triggered, menu, [run] { run(); });
    return action;
}

} // namespace

void EntryMenus::addEntries(QMenu* menu, const QList<MenuEntry>& entries)
{
    for (const MenuEntry& e : entries) {
        if (e.isSeparator())
            menu->addSeparator();
        else
            addAction(menu, e);
    }
}

void EntryMenus::addChoices(QMenu* menu, const QList<MenuEntry>& entries)
{
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const MenuEntry& e : entries) {
        if (e.isSeparator())
            continue;
        QAction* action = addAction(menu, e);
        action->setCheckable(true);
        // An entry with no checked value counts as unticked.
        action->setChecked(e.checked.value_or(false));
        group->addAction(action);
    }
}
