#pragma once

#include <QList>
#include <QSet>
#include <QString>

class AppState;
class QAction;
class QObject;

// The album commands of the browser's context menus, as actions the views only
// place. Built afresh from the state object each time a menu opens; nothing is
// disabled or checked. The actions hold the state object weakly.
namespace AlbumMenus {

struct Entries {
    // The submenu "添加到相册": one action per album in list order, a
    // separator when there is an album, then "新建相册…".
    QString submenuTitle;
    QList<QAction*> submenu;
    // "从相册移除" while an album is shown, else null.
    QAction* remove = nullptr;

    bool isEmpty() const { return submenu.isEmpty() && !remove; }
};

// The list and details views' menu for the records `ids`. "新建相册…" takes the
// displayed records among the ids at the moment it is chosen.
Entries listEntries(AppState& state, const QSet<QString>& ids, QObject* parent);

// The grid's items, which the grid appends after a separator of its own:
// nothing at all for no ids. "新建相册…" takes the displayed records among the
// ids as they are now.
Entries gridEntries(AppState& state, const QSet<QString>& ids, QObject* parent);

// "从相册移除", or "从相册移除（%lld 项）" from two items on.
QString removeTitle(qsizetype count);

} // namespace AlbumMenus
