/*
 * Builds the whole menu tree as plain data from the application state, the layout, the feature
 * flags and the hooks, and finds, runs or explains entries by id. No tree is kept: each query
 * builds a new one, so titles, check marks and enabled flags are a snapshot of that moment.
 * Actions run later than the build, so those that need a target read it from the state again. They
 * hold references to the state, the layout or this object, which must therefore outlive the
 * entries handed out.
 */
#include "App/Shell/MenuCommands.h"

#include "App/Header/CommandBarModel.h"
#include "App/Header/DisplaySettingsModel.h"
#include "App/State/AppState.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/UndoManager.h"
#include "Services/FolderScanner.h"
#include "Utilities/DisplayName.h"
#include "Utilities/Localization.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

using EntryKind = MenuEntry::Kind;

// AppState::goUp() has somewhere to go: a folder is shown (no album) and it
// is not the top of the file system.
bool canGoUp(const AppState& s)
{
    if (!s.currentFolder())
        return false;
    // Cleaned first because a trailing slash would make path() return the folder itself: "/a/b/"
    // gives "/a/b", while the cleaned "/a/b" gives "/a".
    const QString current = QDir::cleanPath(*s.currentFolder());
    return current != QLatin1String("/") && QFileInfo(current).path() != current;
}

// Check mark, tooltip and auto-repeat keep their defaults here; callers set them on the returned
// entry before adding it to a menu. An empty action is allowed, and trigger() refuses such an
// entry.
MenuEntry item(const QString& id, const QString& title, QList<QKeySequence> keys, bool enabled,
               std::function<void()> action)
{
    MenuEntry e;
    e.id = id;
    e.title = title;
    e.shortcuts = std::move(keys);
    e.enabled = enabled;
    e.action = std::move(action);
    return e;
}

MenuEntry menuSeparator()
{
    MenuEntry e;
    e.kind = EntryKind::Separator;
    return e;
}

MenuEntry submenu(const QString& id, const QString& title, QList<MenuEntry> children, bool enabled = true)
{
    MenuEntry e;
    e.kind = EntryKind::Submenu;
    e.id = id;
    e.title = title;
    e.enabled = enabled;
    e.children = std::move(children);
    return e;
}

// Lets the menus write Qt::CTRL | Qt::Key_O directly inside a list of sequences.
QKeySequence keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

// Searches depth first in menu order, and the first match wins if an id repeats. The pointer leads
// into the given list, so that list must stay alive and unchanged while it is used.
const MenuEntry* find(const QList<MenuEntry>& entries, const QString& id)
{
    for (const MenuEntry& e : entries) {
        if (!e.isSeparator() && e.id == id)
            return &e;
        if (const MenuEntry* inner = find(e.children, id))
            return inner;
    }
    return nullptr;
}

} // namespace

// A record that is not a viewer item can be opened even when the viewer feature is off.
bool MenuCommands::Features::canOpen(const ImageRecord& record) const
{
    return viewer || !AppState::isViewerItem(record);
}

MenuCommands::Features MenuCommands::Features::all()
{
    Features f;
    f.viewer = f.markup = f.compare = f.batchSheet = f.videoCompressSheet = f.watermarkEditor = true;
    f.slideshow = f.settingsWindow = f.diagnostics = f.updates = true;
    return f;
}

// State and layout are held by reference, which is how the const methods below can still hand out
// actions that change them.
MenuCommands::MenuCommands(AppState& state, MainWindowLayout& layout, Features features, Hooks hooks)
    : m_state(state)
    , m_layout(layout)
    , m_features(features)
    , m_hooks(std::move(hooks))
{
}

QList<MenuEntry> MenuCommands::menus() const
{
    return {fileMenu(), editMenu(), viewMenu(), imageMenu(), goMenu(), helpMenu()};
}

std::optional<MenuEntry> MenuCommands::entry(const QString& id) const
{
    // Named so that the tree lives until the found entry has been copied out; a temporary would
    // leave the pointer dangling.
    const QList<MenuEntry> all = menus();
    if (const MenuEntry* e = find(all, id))
        return *e;
    return std::nullopt;
}

// Builds the View menu alone, so the other menus' state and hooks are not consulted. An id from
// another menu gives nullopt.
std::optional<MenuEntry> MenuCommands::viewEntry(const QString& id) const
{
    const QList<MenuEntry> view{viewMenu()};
    if (const MenuEntry* e = find(view, id))
        return *e;
    return std::nullopt;
}

bool MenuCommands::isEnabled(const QString& id) const
{
    // An unknown id counts as disabled. The flag is the entry's own; that of the submenu above it
    // is not looked at.
    const std::optional<MenuEntry> e = entry(id);
    return e && e->enabled;
}

bool MenuCommands::trigger(const QString& id) const
{
    // This is a copy, so the action stays intact while it changes the state the menus are built
    // from. Submenus have no action and end at the next test.
    const std::optional<MenuEntry> e = entry(id);
    if (!e || !e->enabled || !e->action)
        return false;
    e->action();
    // Says that the action was called, not that it found anything to do.
    return true;
}

QString MenuCommands::refusal(const QString& id) const
{
    // An empty answer means there is nothing to explain, either because the id is unknown or
    // because the entry is enabled.
    const std::optional<MenuEntry> e = entry(id);
    if (!e || e->enabled)
        return {};
    // The title as the menu shows it, without its ellipsis and doubled "&".
    QString title = e->title;
    // Titles double the ampersand for the menu, so an album shown as "A&&B" reads "A&B" in the
    // message.
    title.replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (title.endsWith(QStringLiteral("…")))
        title.chop(1);
    // Reasons are tried in order and the first that fits is given. Editing and comparing come
    // first because they apply whatever the id is.
    if (m_state.isEditingImage())
        return Localization::format("“%@”现在不可用：正在编辑图片，请先完成或取消编辑", title);
    if (m_state.compareImages())
        return Localization::format("“%@”现在不可用：正在对比，请先按 Esc 退出对比", title);
    if (id == QLatin1String("image.slideshow") && !m_state.hasViewableImages())
        return Localization::format("“%@”现在不可用：这里没有可放映的图片", title);
    if (id == QLatin1String("edit.undo"))
        return Localization::format("“%@”现在不可用：没有可撤销的操作", title);
    if (id == QLatin1String("edit.redo"))
        return Localization::format("“%@”现在不可用：没有可重做的操作", title);
    // The slideshow is left out of the "image." group because it has its own reason above and does
    // not depend on a selection.
    const bool needsFiles = id == QLatin1String("file.trash") || id == QLatin1String("file.print")
                            || id == QLatin1String("edit.copy") || id == QLatin1String("edit.cut")
                            || (id.startsWith(QLatin1String("image.")) && id != QLatin1String("image.slideshow"));
    // Selected folders count as a selection too. With only a folder selected, a disabled image
    // command gets the general message, as "no file selected" would puzzle the user.
    if (needsFiles && m_state.selection().isEmpty() && m_state.selectedFolders().isEmpty())
        return Localization::format("“%@”现在不可用：未选择文件", title);
    return Localization::format("“%@”现在不可用", title);
}

// ---------------------------------------------------------------------------
// 文件

MenuEntry MenuCommands::fileMenu() const
{
    AppState& s = m_state;
    const std::optional<QString>& folder = s.currentFolder();
    // Chooses the title only; the action asks isPinned() again when it runs, and so toggles what
    // is true then.
    const bool pinned = folder && s.isPinned(*folder);

    QList<MenuEntry> c;
    c << item(QStringLiteral("file.openFolder"), Localization::text("打开文件夹…"), {keys(Qt::CTRL | Qt::Key_O)},
              true, [&s] { s.openFolder(); });
    c << recentFoldersMenu();
    c << item(QStringLiteral("file.pin"),
              pinned ? Localization::text("从快速访问取消固定当前文件夹")
                     : Localization::text("将当前文件夹固定到快速访问"),
              {}, folder.has_value(), [&s] {
                  // A copy rather than a reference, so the path stays valid whatever pinning
                  // changes in the state.
                  const std::optional<QString> current = s.currentFolder();
                  if (!current)
                      return;
                  if (s.isPinned(*current))
                      s.unpinFolder(*current);
                  else
                      s.pinFolder(*current);
              });
    c << menuSeparator();
    c << item(QStringLiteral("file.newFolder"), Localization::text("新建文件夹…"),
              {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_N)}, s.canAddToCurrentFolder(), [&s] { s.promptNewFolder(); });
    // An open viewer image is enough without a selection. Selected folders alone do not enable
    // this entry. Which of the two targets is trashed is left to trashActiveTarget().
    MenuEntry trash = item(QStringLiteral("file.trash"), Localization::text("移到废纸篓"),
                           {keys(Qt::CTRL | Qt::Key_Backspace), keys(Qt::Key_Delete)},
                           !s.selection().isEmpty() || s.viewerImage().has_value(),
                           [&s] { s.trashActiveTarget(); });
    // Has to be set before the entry is appended, since the menu takes a copy.
    trash.autoRepeat = false;
    c << trash;
    c << menuSeparator();
    // Needs both a way to print and exactly one target; the action looks the target up again and
    // does nothing if it has gone.
    c << item(QStringLiteral("file.print"), Localization::text("打印…"), {keys(Qt::CTRL | Qt::Key_P)},
              s.canPrint() && s.singleImageTarget().has_value(), [&s] {
                  if (const std::optional<ImageRecord> target = s.singleImageTarget())
                      s.printImage(*target);
              });
    c << menuSeparator();
    // An unset hook greys the entry, so the empty function is not called. The other entries backed
    // by hooks follow the same pattern.
    c << item(QStringLiteral("file.quit"), Localization::text("退出"), {keys(Qt::CTRL | Qt::Key_Q)},
              bool(m_hooks.quit), m_hooks.quit);
    return submenu(QStringLiteral("file"), Localization::text("文件"), c);
}

MenuEntry MenuCommands::recentFoldersMenu() const
{
    AppState& s = m_state;
    QList<MenuEntry> c;
    for (const QString& folder : s.recentFolders()) {
        // The path is part of the id and is captured by value, so the entry still opens the right
        // folder after the recent list has changed.
        MenuEntry e = item(QStringLiteral("recent:") + folder, DisplayName::forMenu(DisplayName::of(folder)), {},
                           true, [&s, folder] { s.openRecentFolder(folder); });
        // The title shows a short name, so the full path tells apart two folders that share it.
        e.toolTip = folder;
        c << e;
    }
    if (c.isEmpty()) {
        // A disabled placeholder keeps the submenu from being empty. It has neither shortcut nor
        // action.
        c << item(QStringLiteral("recent.none"), Localization::text("无记录"), {}, false, {});
    } else {
        c << menuSeparator();
        c << item(QStringLiteral("recent.clear"), Localization::text("清除记录"), {}, true,
                  [&s] { s.clearRecentFolders(); });
    }
    return submenu(QStringLiteral("file.recent"), Localization::text("最近打开的文件夹"), c);
}

// ---------------------------------------------------------------------------
// 编辑

MenuEntry MenuCommands::editMenu() const
{
    // May be null, which is why each use below tests it. The actions fetch the manager again
    // instead of capturing this pointer.
    UndoManager* undo = m_state.undoManager();
    // Left empty when there is nothing to undo, which selects the bare title. With a name, that
    // name is appended to the verb.
    const QString undoName = undo && undo->canUndo() ? undo->undoActionName() : QString();
    const QString redoName = undo && undo->canRedo() ? undo->redoActionName() : QString();

    QList<MenuEntry> c;
    c << item(QStringLiteral("edit.undo"), undoName.isEmpty() ? Localization::text("撤销") : Localization::format("撤销%@", DisplayName::forMenu(undoName)),
              {QKeySequence(QKeySequence::Undo)}, undo && undo->canUndo(), [this] {
                  if (UndoManager* u = m_state.undoManager())
                      u->undo();
              });
    c << item(QStringLiteral("edit.redo"), redoName.isEmpty() ? Localization::text("重做") : Localization::format("重做%@", DisplayName::forMenu(redoName)),
              {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), keys(Qt::CTRL | Qt::Key_Y)}, undo && undo->canRedo(), [this] {
                  if (UndoManager* u = m_state.undoManager())
                      u->redo();
              });
    // First and last are undo and redo only while the list holds just these two, so both lines
    // must stay ahead of the separator.
    c.first().autoRepeat = false;
    c.last().autoRepeat = false;
    c << menuSeparator();
    c << editEntry(QStringLiteral("edit.cut"), Localization::text("剪切"), QKeySequence::Cut, EditCommand::Cut);
    c << editEntry(QStringLiteral("edit.copy"), Localization::text("拷贝"), QKeySequence::Copy, EditCommand::Copy);
    c << editEntry(QStringLiteral("edit.paste"), Localization::text("粘贴"), QKeySequence::Paste, EditCommand::Paste);
    c << editEntry(QStringLiteral("edit.selectAll"), Localization::text("全选"), QKeySequence::SelectAll,
                   EditCommand::SelectAll);
    c << menuSeparator();
    // Needs the feature flag as well as the hook; either one missing greys the entry.
    c << item(QStringLiteral("edit.settings"), Localization::text("设置…"), {keys(Qt::CTRL | Qt::Key_Comma)},
              m_features.settingsWindow && bool(m_hooks.openSettings), m_hooks.openSettings);
    return submenu(QStringLiteral("edit"), Localization::text("编辑"), c);
}

// One entry serves both a text field and the file list. The hook's answer has three forms: no
// value means no field takes the command and the state decides, while true or false is final. So a
// field with nothing to cut greys Cut even when files are selected behind it.
MenuEntry MenuCommands::editEntry(const QString& id, const QString& title, QKeySequence::StandardKey key,
                                  EditCommand command) const
{
    std::optional<bool> textField;
    if (m_hooks.textFieldCanEdit)
        textField = m_hooks.textFieldCanEdit(command);
    const bool enabled = textField ? *textField : stateCanEdit(command);
    return item(id, title, {QKeySequence(key)}, enabled, [this, command] {
        // The focus may have moved since the menu was built.
        const std::optional<bool> field = m_hooks.textFieldCanEdit ? m_hooks.textFieldCanEdit(command) : std::nullopt;
        // A field that refuses the command also ends it here. Falling through would cut or paste
        // files while the user is working in text.
        if (field) {
            if (*field && m_hooks.textFieldEdit)
                m_hooks.textFieldEdit(command);
            return;
        }
        // Asked again for the same reason as the field: the selection or a running transfer may
        // have changed since the build.
        if (stateCanEdit(command))
            stateEdit(command);
    });
}

bool MenuCommands::stateCanEdit(EditCommand command) const
{
    const AppState& s = m_state;
    switch (command) {
    case EditCommand::Cut:
    case EditCommand::Copy:
        return !s.selection().isEmpty() || !s.selectedFolders().isEmpty();
    case EditCommand::Paste:
        // A running transfer blocks another paste, even into a folder that accepts files.
        return s.canAddToCurrentFolder() && !s.isTransferring();
    case EditCommand::SelectAll:
        // Refused while the viewer or a comparison is open, and when no images are displayed.
        return !s.viewerImage() && !s.compareImages() && !s.displayedImages().isEmpty();
    }
    // Each command returns above; this line serves only a value outside the enum.
    return false;
}

// Makes no checks of its own, so callers must ask stateCanEdit() first.
void MenuCommands::stateEdit(EditCommand command) const
{
    AppState& s = m_state;
    switch (command) {
    case EditCommand::Cut: s.cutToPasteboard(s.selection(), s.selectedFolders()); break;
    case EditCommand::Copy: s.copyToPasteboard(s.selection(), s.selectedFolders()); break;
    case EditCommand::Paste: s.pasteIntoCurrentFolder(); break;
    case EditCommand::SelectAll: s.selectAll(); break;
    }
}

// ---------------------------------------------------------------------------
// 显示

MenuEntry MenuCommands::viewMenu() const
{
    AppState& s = m_state;
    MainWindowLayout& layout = m_layout;

    QList<MenuEntry> c;
    // The title names the change to come, while the action flips the visibility found when it
    // runs.
    c << item(QStringLiteral("view.sidebar"),
              layout.isSidebarVisible() ? Localization::text("隐藏侧栏") : Localization::text("显示侧栏"),
              {keys(Qt::CTRL | Qt::META | Qt::Key_S)}, true,
              [&layout] { layout.setSidebarVisible(!layout.isSidebarVisible()); });
    c << menuSeparator();

    QList<MenuEntry> keysMenu;
    // Walks the enum's own list, so a key added there gets an entry without a change here. Its raw
    // value must not be "ascending" or "descending", as those ids are taken below.
    for (AppState::SortKey key : EnumCases<AppState::SortKey>::all) {
        MenuEntry e = item(QStringLiteral("sort.") + rawValue(key), AppState::title(key), {}, true,
                           [&s, key] { s.setSortKey(key); });
        e.checked = s.sortKey() == key;
        keysMenu << e;
    }
    c << submenu(QStringLiteral("view.sortKey"), Localization::text("排序方式"), keysMenu);
    // Applies to the submenu just appended, so it must directly follow that line. The same holds
    // for the two further uses below.
    c.last().exclusive = true;

    MenuEntry ascending = item(QStringLiteral("sort.ascending"), Localization::text("升序"), {}, true,
                               [&s] { s.setSortAscending(true); });
    ascending.checked = s.sortAscending();
    MenuEntry descending = item(QStringLiteral("sort.descending"), Localization::text("降序"), {}, true,
                                [&s] { s.setSortAscending(false); });
    // The opposite of the entry above, so exactly one of the two is checked.
    descending.checked = !s.sortAscending();
    c << submenu(QStringLiteral("view.sortOrder"), Localization::text("排序顺序"), {ascending, descending});
    c.last().exclusive = true;
    c << menuSeparator();
    c << item(QStringLiteral("view.refresh"), Localization::text("刷新文件夹"), {keys(Qt::CTRL | Qt::Key_R)}, true,
              [&s] { s.reload(); });

    c << menuSeparator();
    // The window greys the modes its browser pane does not draw.
    struct Mode {
        AppState::ViewMode mode;
        const char* id;
        const char* title;
    };
    // Titles are only marked for translation here; the lookup happens in the loop, on each build.
    const Mode modes[] = {
        {AppState::ViewMode::Grid, "view.mode.grid", TEXT_NOOP("大图标")},
        {AppState::ViewMode::List, "view.mode.list", TEXT_NOOP("列表")},
        {AppState::ViewMode::Details, "view.mode.details", TEXT_NOOP("详细信息")},
    };
    QList<MenuEntry> modeEntries;
    for (const Mode& m : modes) {
        // A copy of the enum value for the action to keep, since the array is gone once this
        // method returns.
        const AppState::ViewMode mode = m.mode;
        MenuEntry e = item(QString::fromLatin1(m.id), Localization::text(m.title), {}, true,
                           [&s, mode] { s.setViewMode(mode); });
        e.checked = s.viewMode() == mode;
        modeEntries << e;
    }
    c << submenu(QStringLiteral("view.mode"), Localization::text("显示模式"), modeEntries);
    c.last().exclusive = true;
    // From the width the grid really shows, so a stored width outside the
    // range comes back into it.
    const bool grid = s.viewMode() == AppState::ViewMode::Grid;
    // Makes an action for one step. The step is fixed when the menu is built, but the width is
    // read on each run, so triggering the same entry repeatedly keeps resizing until the clamp
    // holds it at an end.
    auto resize = [&s](double step) {
        return [&s, step] {
            const double shown = DisplaySettingsModel::sliderValue(s.thumbnailItemWidth());
            s.setThumbnailItemWidth(std::clamp(shown + step, DisplaySettingsModel::minimumIconSize,
                                               DisplaySettingsModel::maximumIconSize));
        };
    };
    // Icon size has an effect in grid mode alone, so both entries are greyed in the other modes.
    c << item(QStringLiteral("view.iconLarger"), Localization::text("图标放大"), {}, grid,
              resize(CommandBarModel::iconSizeStep));
    c << item(QStringLiteral("view.iconSmaller"), Localization::text("图标缩小"), {}, grid,
              resize(-CommandBarModel::iconSizeStep));
    return submenu(QStringLiteral("view"), Localization::text("显示"), c);
}

// ---------------------------------------------------------------------------
// 图片

MenuEntry MenuCommands::imageMenu() const
{
    AppState& s = m_state;
    // Empty unless the state has a single image to act on. It decides what is enabled in this
    // build; the actions below ask for it anew.
    const std::optional<ImageRecord> target = s.singleImageTarget();
    const bool editable = target && AppState::isEditableImage(*target);
    const Features f = m_features;

    // Flipping is done by opening the viewer with an entry action. The target is read on each run,
    // and nothing opens if it is gone, its extension is not an image one, or it cannot be edited.
    auto flip = [&s](AppState::ViewerEntryAction action) {
        return [&s, action] {
            const std::optional<ImageRecord> t = s.singleImageTarget();
            if (!t || !FolderScanner::isImageExtension(t->format) || !AppState::isEditableImage(*t))
                return;
            s.openViewer(*t, action);
        };
    };

    QList<MenuEntry> c;
    // A feature flag and the state must agree before this entry is enabled; the pattern repeats
    // through the menu.
    c << item(QStringLiteral("image.watermark"), Localization::text("添加水印…"), {}, f.watermarkEditor && editable,
              [&s] {
                  if (const std::optional<ImageRecord> t = s.singleImageTarget())
                      s.openWatermarkEditor(*t);
              });
    c << item(QStringLiteral("image.batchWatermark"), Localization::text("批量添加水印…"), {},
              f.batchSheet && s.canOpenBatchWatermark(), [&s] { s.openBatchWatermark(); });
    // Named as the sheet it opens is titled: one video or several.
    c << item(QStringLiteral("image.videoCompress"),
              s.hasSingleVideoCompressTarget() ? Localization::text("压缩视频…") : Localization::text("批量压缩视频…"), {},
              f.videoCompressSheet && s.hasVideoCompressTargets(), [&s] {
                  // Tested again because the call below merely raises a flag, and the sheet would
                  // otherwise come up without videos.
                  if (s.hasVideoCompressTargets())
                      s.setVideoCompressSheetPresented(true);
              });
    c << menuSeparator();
    c << item(QStringLiteral("image.markup"), Localization::text("标注…"), {}, f.markup && editable, [&s] {
        if (const std::optional<ImageRecord> t = s.singleImageTarget())
            s.openMarkup(*t);
    });
    c << item(QStringLiteral("image.flipHorizontal"), Localization::text("水平翻转"), {}, f.markup && editable,
              flip(AppState::ViewerEntryAction::FlipHorizontal));
    c << item(QStringLiteral("image.flipVertical"), Localization::text("垂直翻转"), {}, f.markup && editable,
              flip(AppState::ViewerEntryAction::FlipVertical));
    c << menuSeparator();
    // The selection is read when the action runs, so it is the current pair that is passed on, not
    // the one seen at build time.
    c << item(QStringLiteral("image.compare"), Localization::text("对比所选两张图片"), {},
              f.compare && s.canCompareSelection(), [&s] { s.openCompare(s.selection()); });
    c << albumMenu();
    c << menuSeparator();
    c << item(QStringLiteral("image.slideshow"), Localization::text("幻灯片放映"),
              {keys(Qt::CTRL | Qt::SHIFT | Qt::Key_F)}, f.slideshow && s.canStartSlideshow(),
              [&s] { s.startSlideshow(); });
    // Any single target will do here: it need not be editable, and no feature flag applies.
    c << item(QStringLiteral("image.wallpaper"), Localization::text("设为桌面壁纸"), {}, target.has_value(), [&s] {
        if (const std::optional<ImageRecord> t = s.singleImageTarget())
            s.setDesktopWallpaper(*t);
    });
    return submenu(QStringLiteral("image"), Localization::text("图片"), c);
}

MenuEntry MenuCommands::albumMenu() const
{
    AppState& s = m_state;
    QList<MenuEntry> c;
    for (const Album& album : s.albums()) {
        // The album is captured by value, so the action does not depend on the state's list
        // staying as it was, but the targets are read when it runs. An album with id 7 becomes
        // "album:7"; one without an id uses 0.
        c << item(QStringLiteral("album:") + QString::number(album.id.value_or(0)), DisplayName::forMenu(album.name), {}, true,
                  [&s, album] { s.addToAlbum(album, s.albumTargets()); });
    }
    // Added only after at least one album, so the menu does not open with a separator.
    if (!c.isEmpty())
        c << menuSeparator();
    c << item(QStringLiteral("album.new"), Localization::text("新建相册…"), {}, true,
              [&s] { s.promptNewAlbum(s.albumTargets()); });
    // The targets are checked here for the whole submenu, which is why its children are built
    // enabled.
    return submenu(QStringLiteral("image.album"), Localization::text("添加到相册"), c, s.hasAlbumTargets());
}

// ---------------------------------------------------------------------------
// 前往

MenuEntry MenuCommands::goMenu() const
{
    AppState& s = m_state;
    QList<MenuEntry> c;
    c << item(QStringLiteral("go.back"), Localization::text("后退"), {keys(Qt::CTRL | Qt::Key_BracketLeft)},
              s.canGoBack(), [&s] { s.goBack(); });
    c << item(QStringLiteral("go.forward"), Localization::text("前进"), {keys(Qt::CTRL | Qt::Key_BracketRight)},
              s.canGoForward(), [&s] { s.goForward(); });
    // Greyed in an album and at the top, where it would do nothing.
    c << item(QStringLiteral("go.up"), Localization::text("上一级文件夹"), {keys(Qt::CTRL | Qt::Key_Up)},
              canGoUp(s), [&s] { s.goUp(); });
    // A held chord moves one step instead of racing through the history or up the tree. This must
    // run before submenu() takes its copy of the list.
    for (MenuEntry& e : c)
        e.autoRepeat = false;
    return submenu(QStringLiteral("go"), Localization::text("前往"), c);
}

// ---------------------------------------------------------------------------
// 帮助

MenuEntry MenuCommands::helpMenu() const
{
    const Features f = m_features;
    QList<MenuEntry> c;
    // As with feedback below, the diagnostics feature and the matching hook are both required.
    c << item(QStringLiteral("help.exportDiagnostics"), Localization::text("导出诊断信息…"), {},
              f.diagnostics && bool(m_hooks.exportDiagnostics), m_hooks.exportDiagnostics);
    c << item(QStringLiteral("help.feedback"), Localization::text("反馈问题…"), {},
              f.diagnostics && bool(m_hooks.sendFeedback), m_hooks.sendFeedback);
    c << menuSeparator();
    // The hook is tested before it is called, because calling an empty std::function throws. Its
    // answer is asked for on each build.
    c << item(QStringLiteral("help.checkForUpdates"), Localization::text("检查更新…"), {},
              f.updates && m_hooks.canCheckForUpdates && m_hooks.canCheckForUpdates(), m_hooks.checkForUpdates);
    // Depends on its hook alone, with no feature flag.
    c << item(QStringLiteral("help.about"), Localization::text("关于 Lumvex"), {}, bool(m_hooks.showAbout),
              m_hooks.showAbout);
    return submenu(QStringLiteral("help"), Localization::text("帮助"), c);
}
