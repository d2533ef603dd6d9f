/*
 * Builds the command bar and the header menus as plain values read from AppState, and runs the
 * commands behind them. isEnabled() holds the rules: items() and moreMenu() use it for the
 * enabling they show, and trigger() asks it again before acting, so a button drawn before the
 * state changed cannot run a command that is no longer allowed. No result is cached between calls.
 * Menu actions capture this model or the state without owning them, so the entries must not be run
 * after either is gone.
 */
#include "App/Header/CommandBarModel.h"

#include "App/State/AppState.h"
#include "App/Header/DisplaySettingsModel.h"
#include "App/Shell/ShellCommands.h"
#include "Utilities/Localization.h"

#include <QKeySequence>

#include <algorithm>

namespace {

// An empty tooltip falls back to the title, so a caller that wants none has to clear it
// afterwards, as the sort and view menus do.
CommandBarItem button(const QString& id, const QString& title, const QString& symbol, const QString& toolTip,
                      bool enabled)
{
    CommandBarItem item;
    item.id = id;
    item.title = title;
    item.symbol = symbol;
    item.toolTip = toolTip.isEmpty() ? title : toolTip;
    item.enabled = enabled;
    return item;
}

CommandBarItem separator()
{
    CommandBarItem item;
    item.kind = CommandBarItem::Kind::Separator;
    return item;
}

} // namespace

QString CommandBarModel::viewModeSymbol(AppState::ViewMode mode)
{
    // There is no default case, so a compiler that checks enum switches can report a mode added
    // later.
    switch (mode) {
    case AppState::ViewMode::Grid: return QStringLiteral("square.grid.2x2");
    case AppState::ViewMode::List: return QStringLiteral("list.bullet");
    case AppState::ViewMode::Details: return QStringLiteral("list.bullet.rectangle");
    }
    return {};
}

// The state and the menus are held by reference and must outlive the model; the panes are copied.
CommandBarModel::CommandBarModel(AppState& state, const MenuCommands& menus, Panes panes)
    : m_state(state)
    , m_menus(menus)
    , m_panes(panes)
{
}

// The one table of rules, keyed by button id; an unknown id is disabled. Cut and copy accept files
// or folders, while rename and trash look at files alone: with one folder and no file selected,
// cut is enabled and trash is not.
bool CommandBarModel::isEnabled(const QString& id) const
{
    const AppState& s = m_state;
    const bool anySelected = !s.selection().isEmpty() || !s.selectedFolders().isEmpty();
    // trigger() dereferences the focused image on the strength of this test, so the rule must keep
    // requiring one.
    if (id == QLatin1String("open")) {
        const std::optional<ImageRecord> focused = s.focusedImage();
        // Files the viewer does not show open in their default application.
        return focused && m_menus.features().canOpen(*focused);
    }
    if (id == QLatin1String("cut") || id == QLatin1String("copy"))
        return anySelected;
    // Paste adds to the new-folder rule that no transfer is running. What the pasteboard holds is
    // not looked at.
    if (id == QLatin1String("paste"))
        return s.canAddToCurrentFolder() && !s.isTransferring();
    if (id == QLatin1String("newFolder"))
        return s.canAddToCurrentFolder();
    // Exactly one, because trigger() takes the first element of the selection without testing for
    // an empty one.
    if (id == QLatin1String("rename"))
        return s.selection().size() == 1;
    if (id == QLatin1String("trash"))
        return !s.selection().isEmpty();
    // The feature flag comes first, so a build without the sheet never searches for targets.
    if (id == QLatin1String("batch"))
        return m_menus.features().batchSheet && s.hasBatchTargets();
    if (id == QLatin1String("videoCompress"))
        return m_menus.features().videoCompressSheet && s.hasVideoCompressTargets();
    if (id == QLatin1String("info"))
        return m_panes.infoPanel;
    // These three open a menu or a popover and are always enabled, yet trigger() has no command
    // for them and returns false.
    return id == QLatin1String("sort") || id == QLatin1String("view") || id == QLatin1String("displaySettings");
}

QList<CommandBarItem> CommandBarModel::items() const
{
    const AppState& s = m_state;
    // Counts files only: with nothing but folders selected, the tooltips below speak of the whole
    // current folder.
    const bool nothingSelected = s.selection().isEmpty();
    // Uses one id both for the button and for its rule, so the two cannot drift apart.
    auto b = [this](const char* id, const QString& title, const char* symbol, const QString& toolTip = {}) {
        const QString key = QString::fromLatin1(id);
        return button(key, title, QString::fromLatin1(symbol), toolTip, isEnabled(key));
    };

    QList<CommandBarItem> out;
    out << b("open", Localization::text("打开"), "arrow.up.forward.square");
    out << b("cut", Localization::text("剪切"), "scissors", Localization::text("剪切（Ctrl+X），到目标文件夹粘贴即移动"));
    out << b("copy", Localization::text("拷贝"), "doc.on.doc", Localization::text("拷贝（Ctrl+C）"));
    out << b("paste", Localization::text("粘贴"), "doc.on.clipboard", Localization::text("粘贴到当前文件夹（Ctrl+V）"));
    out << b("newFolder", Localization::text("新建文件夹"), "plus.rectangle.on.folder",
             Localization::text("在当前文件夹里新建文件夹（Ctrl+Shift+N）"));
    out << b("rename", Localization::text("重命名"), "character.cursor.ibeam");
    out << b("trash", Localization::text("移到废纸篓"), "trash", trashToolTip());
    out << separator();
    // The tooltips ask only whether something is selected; the enabling asks
    // whether there are targets, found without copying the shown list.
    out << b("batch", Localization::text("批处理"), "wand.and.stars",
             nothingSelected ? Localization::text("批量处理当前文件夹的全部图片") : Localization::text("批量处理选中的图片"));
    out << b("videoCompress", QString(), "film.stack",
             nothingSelected ? Localization::text("批量压缩当前文件夹的全部视频") : Localization::text("批量压缩选中的视频"));
    out << separator();

    CommandBarItem sort = b("sort", Localization::text("排序"), "arrow.up.arrow.down");
    sort.kind = CommandBarItem::Kind::Menu;
    // button() filled the tooltip with the title; the menu shows none.
    sort.toolTip.clear();
    MenuEntry divider;
    divider.kind = MenuEntry::Kind::Separator;
    for (const QString& id : {QStringLiteral("view.sortKey"), QStringLiteral("view.sortOrder")}) {
        if (std::optional<MenuEntry> entry = m_menus.viewEntry(id)) {
            // The divider goes in only after an earlier entry, so a missing sort key leaves no
            // separator at the top of the menu. `entry` is a copy, and giving it another title
            // leaves the menu bar's entry alone.
            if (!sort.menu.isEmpty())
                sort.menu << divider;
            // Under "排序" the order needs no second "排序" (the menu bar's reads "排序顺序").
            if (id == QLatin1String("view.sortOrder"))
                entry->title = Localization::text("顺序");
            sort.menu << *entry;
        }
    }
    out << sort;

    // Bypasses `b` because the symbol follows the current view mode; the fixed `true` agrees with
    // isEnabled("view").
    CommandBarItem view = button(QStringLiteral("view"), Localization::text("查看"), viewModeSymbol(s.viewMode()), {}, true);
    view.kind = CommandBarItem::Kind::Menu;
    view.toolTip.clear();
    view.menu = viewMenu();
    out << view;

    CommandBarItem space;
    space.kind = CommandBarItem::Kind::FlexibleSpace;
    out << space;
    // "详细信息" is a view; this button shows and hides the info panel.
    out << b("info", Localization::text("信息"), "sidebar.trailing", ShellCommands::infoPanelToggleTip(s));
    out << b("displaySettings", QString(), "gearshape", Localization::text("显示设置"));
    return out;
}

// Builds the whole bar on each call to find one button. A caller that needs several does less work
// by calling items() once and picking from the result.
std::optional<CommandBarItem> CommandBarModel::item(const QString& id) const
{
    for (const CommandBarItem& i : items()) {
        if (i.id == id)
            return i;
    }
    return std::nullopt;
}

QList<MenuEntry> CommandBarModel::moreMenu() const
{
    const AppState& s = m_state;
    const bool nothingSelected = s.selection().isEmpty();
    MenuEntry divider;
    divider.kind = MenuEntry::Kind::Separator;
    auto entry = [this](const char* id, const QString& title) {
        MenuEntry e;
        e.id = QString::fromLatin1(id);
        e.title = title;
        e.enabled = isEnabled(e.id);
        // The id is captured by value because `e` is gone by the time the action runs. The action
        // drops trigger()'s result, so a command that has since become disabled does nothing.
        e.action = [this, id = e.id] { trigger(id); };
        return e;
    };

    QList<MenuEntry> out;
    MenuEntry open;
    open.id = QStringLiteral("file.openFolder");
    open.title = Localization::text("打开文件夹…");
    open.enabled = true;
    // Goes to the menus directly: this model's own trigger() does not know the id and would return
    // false.
    open.action = [this] { m_menus.trigger(QStringLiteral("file.openFolder")); };
    out << open << divider;
    out << entry("paste", Localization::text("粘贴"));
    out << entry("newFolder", Localization::text("新建文件夹…"));
    // The buttons' tooltips are sentences; as menu items the same commands
    // take the menu's capitals and, as they open a sheet, "…". In an album
    // with nothing selected they would name a folder that is not shown: left out.
    if (!(nothingSelected && s.currentAlbum())) {
        out << divider;
        out << entry("batch", nothingSelected ? Localization::text("批量处理当前文件夹的全部图片…")
                                              : Localization::text("批量处理选中的图片…"));
        out << entry("videoCompress", nothingSelected ? Localization::text("批量压缩当前文件夹的全部视频…")
                                                      : Localization::text("批量压缩选中的视频…"));
    }
    // The grid's steps are the 查看 menu's own (with their separator).
    bool dividerAdded = false;
    // Only the grid's view menu contains these steps, so in the other views the loop adds nothing,
    // not even the divider. The prefix test also skips viewMenu()'s own separator, which has no
    // id, hence the one added here.
    for (const MenuEntry& e : viewMenu()) {
        if (!e.id.startsWith(QLatin1String("iconSize.")))
            continue;
        if (!dividerAdded) {
            out << divider;
            dividerAdded = true;
        }
        out << e;
    }
    return out;
}

// Lists the three view modes, the current one checked and a mode without a pane disabled, then the
// two size steps when the grid is shown.
QList<MenuEntry> CommandBarModel::viewMenu() const
{
    AppState& s = m_state;
    struct Mode {
        AppState::ViewMode mode;
        const char* id;
        const char* title;
        bool built;
    };
    const Mode modes[] = {
        {AppState::ViewMode::Grid, "viewMode.grid", TEXT_NOOP("大图标"), m_panes.grid},
        {AppState::ViewMode::List, "viewMode.list", TEXT_NOOP("列表"), m_panes.list},
        {AppState::ViewMode::Details, "viewMode.details", TEXT_NOOP("详细信息"), m_panes.details},
    };
    QList<MenuEntry> out;
    for (const Mode& m : modes) {
        MenuEntry e;
        e.id = QString::fromLatin1(m.id);
        e.title = Localization::text(m.title);
        e.enabled = m.built;
        e.checked = s.viewMode() == m.mode;
        // Copied out of the loop's table, which no longer exists when the action runs. `&s` is
        // different: it refers to the state object itself and stays valid after this function
        // returns.
        const AppState::ViewMode mode = m.mode;
        e.action = [&s, mode] { s.setViewMode(mode); };
        out << e;
    }
    if (s.viewMode() != AppState::ViewMode::Grid)
        return out;

    // Steps start from the width the grid really shows, so a stored width
    // outside the range comes back into it.
    auto resize = [&s](double step) {
        // The width is read when the action runs, so repeated clicks on one menu keep stepping.
        // With a step of 30, a shown 230 grows to 240, not 260, and a shown 100 shrinks to 90, not
        // 70. A stored 300 shows as 240, so one step down gives 210.
        return [&s, step] {
            const double shown = DisplaySettingsModel::sliderValue(s.thumbnailItemWidth());
            s.setThumbnailItemWidth(std::clamp(shown + step, DisplaySettingsModel::minimumIconSize,
                                               DisplaySettingsModel::maximumIconSize));
        };
    };
    MenuEntry divider;
    divider.kind = MenuEntry::Kind::Separator;
    MenuEntry larger;
    larger.id = QStringLiteral("iconSize.larger");
    larger.title = Localization::text("图标放大");
    larger.enabled = m_panes.grid;
    larger.action = resize(iconSizeStep);
    // Copied to inherit the enabling; id, title and action must all be replaced, or this entry
    // would enlarge.
    MenuEntry smaller = larger;
    smaller.id = QStringLiteral("iconSize.smaller");
    smaller.title = Localization::text("图标缩小");
    smaller.action = resize(-iconSizeStep);
    out << divider << larger << smaller;
    return out;
}

// Returns true once the command has been handed to the state, which says nothing about whether it
// succeeded or was cancelled later.
bool CommandBarModel::trigger(const QString& id) const
{
    if (!isEnabled(id))
        return false;
    AppState& s = m_state;
    if (id == QLatin1String("open")) {
        s.openViewer(*s.focusedImage());
    } else if (id == QLatin1String("cut")) {
        s.cutToPasteboard(s.selection(), s.selectedFolders());
    } else if (id == QLatin1String("copy")) {
        s.copyToPasteboard(s.selection(), s.selectedFolders());
    } else if (id == QLatin1String("paste")) {
        s.pasteIntoCurrentFolder();
    } else if (id == QLatin1String("newFolder")) {
        s.promptNewFolder();
    } else if (id == QLatin1String("rename")) {
        // The one selected file, never the focus, which may lie elsewhere.
        s.promptRename(*s.selection().cbegin());
    } else if (id == QLatin1String("trash")) {
        s.trash(s.selection());
    } else if (id == QLatin1String("batch")) {
        // Set before the sheet is presented, so that whatever reads the flag on presentation finds
        // false, even if it was true before.
        s.setBatchStartsWithWatermark(false);
        s.setBatchSheetPresented(true);
    } else if (id == QLatin1String("videoCompress")) {
        s.setVideoCompressSheetPresented(true);
    } else if (id == QLatin1String("info")) {
        s.setInfoPanelVisible(!s.isInfoPanelVisible());
    } else {
        // Reached by ids that are enabled but have no command here: "sort", "view" and
        // "displaySettings".
        return false;
    }
    return true;
}

// The key sequence is built only for its text; no shortcut is bound here.
QString CommandBarModel::trashToolTip()
{
    // The desktop's own name for the key, as the menu shows it ("Ctrl+退格").
    const QString key = QKeySequence(Qt::CTRL | Qt::Key_Backspace).toString(QKeySequence::NativeText);
    return Localization::format("移到废纸篓（%@）", key);
}
