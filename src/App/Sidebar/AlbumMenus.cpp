/*
 * Builds the album actions for a set of record paths. listEntries() and gridEntries() both go
 * through build() and differ in when the paths for a new album are gathered and in what no ids
 * give. Each handler owns copies of what it needs and reaches the state through a QPointer, so
 * choosing an action after the state is gone does nothing.
 */
#include "App/Sidebar/AlbumMenus.h"

#include "App/State/AppState.h"
#include "Utilities/Localization.h"

#include <QAction>
#include <QPointer>

namespace AlbumMenus {

namespace {

// Walks the displayed images rather than the set, so the paths come out in display order and ids
// no longer displayed drop out.
QStringList displayedPaths(const AppState& state, const QSet<QString>& ids)
{
    QStringList out;
    for (const ImageRecord& r : state.displayedImages()) {
        if (ids.contains(r.path))
            out.append(r.path);
    }
    return out;
}

QAction* action(const QString& title, QObject* parent, std::function<void()> handler)
{
    auto* item = new QAction(title, parent);
    // The action is also the connection's context, so the handler goes away with it.
    QObject::connect(item, &QAction::triggered, item, [handler = std::move(handler)] { handler(); });
    return item;
}

Entries build(AppState& state, const QSet<QString>& ids, QObject* parent, bool pathsNow)
{
    QPointer<AppState> weak(&state);
    Entries entries;
    entries.submenuTitle = Localization::text("添加到相册");
    for (const Album& album : state.albums()) {
        entries.submenu.append(action(album.name, parent, [weak, album, ids] {
            if (weak)
                weak->addToAlbum(album, ids);
        }));
    }
    if (!state.albums().isEmpty()) {
        auto* separator = new QAction(parent);
        separator->setSeparator(true);
        entries.submenu.append(separator);
    }
    std::function<void()> newAlbum;
    // Paths taken now stay fixed while the menu is open; the other branch filters the ids against
    // what is displayed when the action is triggered.
    if (pathsNow) {
        newAlbum = [weak, paths = displayedPaths(state, ids)] {
            if (weak)
                weak->promptNewAlbum(paths);
        };
    } else {
        newAlbum = [weak, ids] {
            if (weak)
                weak->promptNewAlbum(displayedPaths(*weak, ids));
        };
    }
    entries.submenu.append(action(Localization::text("新建相册…"), parent, std::move(newAlbum)));
    if (state.currentAlbum()) {
        entries.remove = action(removeTitle(ids.size()), parent, [weak, ids] {
            if (weak)
                weak->removeFromCurrentAlbum(ids);
        });
    }
    return entries;
}

} // namespace

QString removeTitle(qsizetype count)
{
    return count < 2 ? Localization::text("从相册移除") : Localization::format("从相册移除（%lld 项）", count);
}

Entries listEntries(AppState& state, const QSet<QString>& ids, QObject* parent)
{
    return build(state, ids, parent, false);
}

Entries gridEntries(AppState& state, const QSet<QString>& ids, QObject* parent)
{
    // The default Entries has no actions, so isEmpty() is true; listEntries() would still offer a
    // new album here.
    if (ids.isEmpty())
        return {};
    return build(state, ids, parent, true);
}

} // namespace AlbumMenus
