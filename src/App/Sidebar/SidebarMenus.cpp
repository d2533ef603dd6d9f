/*
 * Turns the present app state into lists of menu entries for one folder or one album. Both
 * builders read the state while the list is made, so which entries exist and which are enabled
 * describe that moment. The state is changed later, when an entry's action runs, and an action
 * whose state object has been destroyed by then does nothing.
 */
#include "App/Sidebar/SidebarMenus.h"

#include "App/State/AppState.h"
#include "Utilities/Localization.h"

#include <QDir>
#include <QPointer>

namespace SidebarMenus {

namespace {

MenuEntry item(const QString& id, const QString& title, bool enabled, std::function<void()> action)
{
    MenuEntry e;
    e.id = id;
    e.title = title;
    e.enabled = enabled;
    e.action = std::move(action);
    return e;
}

MenuEntry separator()
{
    MenuEntry e;
    e.kind = MenuEntry::Kind::Separator;
    return e;
}

// Absolute against the working directory, then cleaned: "/a/b/" and "/a/./b" both become "/a/b".
// Links are not resolved.
QString standardized(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

} // namespace

QList<MenuEntry> folderMenu(AppState& state, const QString& folder, bool isPinnedRoot)
{
    QPointer<AppState> weak(&state);
    QList<MenuEntry> out;
    if (state.isPinned(folder)) {
        out.append(item(QStringLiteral("sidebar.unpin"), Localization::text("从快速访问取消固定"), true, [weak, folder] {
            if (weak)
                weak->unpinFolder(folder);
        }));
    } else {
        out.append(item(QStringLiteral("sidebar.pin"), Localization::text("固定到快速访问"), true, [weak, folder] {
            if (weak)
                weak->pinFolder(folder);
        }));
    }
    if (!isPinnedRoot)
        return out;
    const QStringList& pinned = state.pinnedFolders();
    const QString key = standardized(folder);
    // Stays -1 when no pinned path equals the folder's once both are standardized; both moves are
    // then disabled.
    qsizetype position = -1;
    for (qsizetype i = 0; i < pinned.size(); ++i) {
        if (standardized(pinned[i]) == key) {
            position = i;
            break;
        }
    }
    out.append(separator());
    out.append(item(QStringLiteral("sidebar.moveUp"), Localization::text("上移"), position > 0, [weak, folder] {
        if (weak)
            weak->movePinnedFolderBy(folder, -1);
    }));
    // With three pins, position 0 can move down but not up and position 2 the reverse. A lone pin
    // can do neither.
    out.append(item(QStringLiteral("sidebar.moveDown"), Localization::text("下移"),
                    position >= 0 && position < pinned.size() - 1, [weak, folder] {
                        if (weak)
                            weak->movePinnedFolderBy(folder, +1);
                    }));
    return out;
}

QList<MenuEntry> albumMenu(AppState& state, const Album& album)
{
    QPointer<AppState> weak(&state);
    QList<MenuEntry> out;
    out.append(item(QStringLiteral("album.rename"), Localization::text("重命名相册…"), true, [weak, album] {
        if (weak)
            weak->promptRenameAlbum(album);
    }));
    // An album without an id does not count as shown, even when the current album has none either.
    const bool shown = state.currentAlbum() && album.id && state.currentAlbum()->id == album.id;
    if (shown && !state.albumMissingItems().isEmpty()) {
        // This action carries no album: it works on whichever is current when it runs, which is
        // why the entry needs the shown album.
        out.append(item(QStringLiteral("album.clean"),
                        Localization::format("清理找不到的照片（%lld 项）", state.albumMissingItems().size()), true,
                        [weak] {
                            if (weak)
                                weak->cleanMissingInCurrentAlbum();
                        }));
    }
    out.append(separator());
    out.append(item(QStringLiteral("album.delete"), Localization::text("删除相册…"), true, [weak, album] {
        if (weak)
            weak->confirmDeleteAlbum(album);
    }));
    return out;
}

} // namespace SidebarMenus
