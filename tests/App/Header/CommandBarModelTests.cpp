/*
 * Drives a CommandBarModel over a real AppState and files on disk, and checks which items it
 * lists, which are enabled, and what their titles, tooltips, menus and triggers do. The fixture
 * opens one folder and builds two command sets on the same state: one with the viewer and both
 * sheets, one with no features. A test changes the state, asks for a new bar and compares what
 * that bar reports, or triggers an item and looks for the effect in the state, on disk, on the
 * pasteboard or in the prompts. Folder listings finish later than the call that starts them, so
 * opening a folder goes through navigateAndWait.
 */
#include "App/State/AppStateTestSupport.h"

#include "App/Header/CommandBarModel.h"
#include "App/Shell/MainWindowLayout.h"

using namespace TestSupport;

namespace {

// a.jpg b.jpg c.mp4 notes.txt and the subfolder Sub, in display order.
class CommandBarTest : public AppStateFixture {
protected:
    QString folder;
    // Declared before the layout and the two command sets because members are destroyed in reverse
    // order: the commands work on this state and must go first.
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainWindowLayout> layout;
    std::unique_ptr<MenuCommands> menus;
    std::unique_ptr<MenuCommands> bareMenus; // no viewer, no sheets
    // Passed by bar() unless a test gives other panes. bareBar() passes an empty Panes instead,
    // and info is greyed there.
    CommandBarModel::Panes allPanes{true, true, true, true};

    void SetUp() override
    {
        AppStateFixture::SetUp();
        folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                       QStringLiteral("c.mp4"), QStringLiteral("notes.txt")});
        makeFolder(QStringLiteral("Photos/Sub"));
        state = std::make_unique<AppState>(dependencies());
        layout = std::make_unique<MainWindowLayout>(settings.get());
        MenuCommands::Features features;
        features.viewer = features.batchSheet = features.videoCompressSheet = true;
        menus = std::make_unique<MenuCommands>(*state, *layout, features, MenuCommands::Hooks{});
        bareMenus = std::make_unique<MenuCommands>(*state, *layout, MenuCommands::Features{}, MenuCommands::Hooks{});
        // The list arrives after the navigation call returns, so every test relies on this wait to
        // start from a complete folder.
        navigateAndWait(*state, folder);
        // Four counts notes.txt, which is neither image nor video, and leaves out the folder Sub.
        // A fatal failure in SetUp also keeps the test body from running on a half-filled list.
        ASSERT_EQ(state->displayedImages().size(), 4);
    }

    // Returns a new model by value on each call, so a test that changes the state and calls bar()
    // again compares against the state as it is now.
    CommandBarModel bar(CommandBarModel::Panes panes) const { return CommandBarModel(*state, *menus, panes); }
    CommandBarModel bareBar() const { return CommandBarModel(*state, *bareMenus, {}); }
    CommandBarModel bar() const { return bar(allPanes); }
    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }

    // The result points into the given list. When the list is a temporary, as in
    // item(bar().items(), id).toolTip, it lives until the end of that full expression, so a caller
    // that needs the item or its menu for longer has to copy it.
    static const CommandBarItem& item(const QList<CommandBarItem>& items, const QString& id)
    {
        for (const CommandBarItem& i : items) {
            if (i.id == id)
                return i;
        }
        // Static so that a reference can still be returned when the id is missing. ADD_FAILURE
        // does not stop the test; it goes on with this default item.
        static const CommandBarItem none;
        ADD_FAILURE() << "no item " << id.toStdString();
        return none;
    }
    // Collects the ids of enabled items of kind Button, in bar order. Separators, spaces and items
    // of other kinds are passed over whatever their enabled flag says, so the expected strings are
    // plain lists of buttons.
    QStringList enabledButtons(const CommandBarModel& model) const
    {
        QStringList out;
        for (const CommandBarItem& i : model.items()) {
            if (i.kind == CommandBarItem::Kind::Button && i.enabled)
                out << i.id;
        }
        return out;
    }
    // Writes a separator as "-", so one list comparison checks titles, order and grouping
    // together.
    static QStringList titles(const QList<MenuEntry>& entries)
    {
        QStringList out;
        for (const MenuEntry& e : entries)
            out << (e.isSeparator() ? QStringLiteral("-") : e.title);
        return out;
    }
};

} // namespace

// Spells the bar as a string, with "|" for a separator and "~" for the flexible space. Thirteen
// ids, two separators and one space make the sixteen items.
TEST_F(CommandBarTest, SixteenItemsInOrder)
{
    QStringList layoutOf;
    for (const CommandBarItem& i : bar().items()) {
        switch (i.kind) {
        case CommandBarItem::Kind::Separator: layoutOf << QStringLiteral("|"); break;
        case CommandBarItem::Kind::FlexibleSpace: layoutOf << QStringLiteral("~"); break;
        default: layoutOf << i.id;
        }
    }
    EXPECT_EQ(layoutOf.join(QLatin1Char(' ')),
              QStringLiteral("open cut copy paste newFolder rename trash | batch videoCompress | sort view ~ info displaySettings"));
    const auto items = bar().items();
    EXPECT_EQ(item(items, QStringLiteral("cut")).toolTip, QStringLiteral("剪切（Ctrl+X），到目标文件夹粘贴即移动"));
    EXPECT_EQ(item(items, QStringLiteral("rename")).toolTip, QStringLiteral("重命名")) << "a title is its own tooltip";
    // The title is empty, so the tooltip on the next line has to come from somewhere other than
    // the title.
    EXPECT_EQ(item(items, QStringLiteral("displaySettings")).title, QString());
    EXPECT_EQ(item(items, QStringLiteral("displaySettings")).toolTip, QStringLiteral("显示设置"));
}

TEST_F(CommandBarTest, EnablingAndTooltipsFollowTheSelection)
{
    // What stays enabled without a selection: paste and newFolder work on the open folder, and the
    // two batch buttons fall back to the folder's images and videos.
    const QString nothing = QStringLiteral("paste newFolder batch videoCompress info displaySettings");
    // Selected files, selected folders and the focus are separate inputs. Open follows the focus,
    // rename needs exactly one selected file, trash needs a selected file, and cut and copy accept
    // folders too. With notes.txt selected and a.jpg focused, open is lit by a.jpg and rename by
    // notes.txt, while both batch buttons are greyed because a text file is no target for either.
    struct Case {
        const char* name;
        QSet<QString> selection;
        QSet<QString> folders;
        std::optional<QString> focus;
        QString enabled;
        QString batchTip;
        // Both tooltips switch to the selection wording once a file is selected, even on a greyed
        // button: with c.mp4 alone, batch is disabled yet speaks of the selected images. A
        // selected folder keeps the whole-folder wording.
        QString videoTip;
    } cases[] = {
        {"nothing selected", {}, {}, std::nullopt, nothing, "批量处理当前文件夹的全部图片", "批量压缩当前文件夹的全部视频"},
        {"only a folder", {}, {folder + "/Sub"}, std::nullopt,
         "cut copy paste newFolder batch videoCompress info displaySettings",
         "批量处理当前文件夹的全部图片", "批量压缩当前文件夹的全部视频"},
        {"two images", {file("a.jpg"), file("b.jpg")}, {}, file("a.jpg"),
         "open cut copy paste newFolder trash batch info displaySettings", "批量处理选中的图片", "批量压缩选中的视频"},
        {"only a video", {file("c.mp4")}, {}, file("c.mp4"),
         "open cut copy paste newFolder rename trash videoCompress info displaySettings", "批量处理选中的图片",
         "批量压缩选中的视频"},
        {"one file, focus elsewhere", {file("notes.txt")}, {}, file("a.jpg"),
         "open cut copy paste newFolder rename trash info displaySettings", "批量处理选中的图片", "批量压缩选中的视频"},
        {"one file, no focus", {file("b.jpg")}, {}, std::nullopt,
         "cut copy paste newFolder rename trash batch info displaySettings", "批量处理选中的图片", "批量压缩选中的视频"},
    };
    // The cases share one state, so all three inputs are set every time. A focus left over from
    // the case before would light open where it should be dark.
    for (const Case& c : cases) {
        state->setSelection(c.selection);
        state->setSelectedFolders(c.folders);
        state->setFocusedID(c.focus);
        const CommandBarModel model = bar();
        EXPECT_EQ(enabledButtons(model).join(QLatin1Char(' ')), c.enabled) << c.name;
        const auto items = model.items();
        EXPECT_EQ(item(items, QStringLiteral("batch")).toolTip, c.batchTip) << c.name;
        EXPECT_EQ(item(items, QStringLiteral("videoCompress")).toolTip, c.videoTip) << c.name;
    }

    // Nothing chosen yet (as in an album): nowhere to paste or make a folder.
    AppState fresh(dependencies());
    // The command set still belongs to the state that has a folder open. Paste is greyed all the
    // same, so the bar takes this from the state it was given.
    const CommandBarModel empty(fresh, *menus, allPanes);
    EXPECT_EQ(enabledButtons(empty).join(QLatin1Char(' ')), QStringLiteral("info displaySettings"));

    // A folder that could not be listed: its contents are unknown, so the
    // bar, the File menu and the Edit menu offer no paste and no new folder.
    navigateAndWait(*state, path(QStringLiteral("Gone")));
    // Makes sure the listing really failed, so that the greyed buttons below are due to the error
    // and not to some other cause.
    ASSERT_TRUE(state->folderListingError());
    EXPECT_EQ(enabledButtons(bar()).join(QLatin1Char(' ')), QStringLiteral("info displaySettings"));
    EXPECT_FALSE(menus->isEnabled(QStringLiteral("file.newFolder")));
    EXPECT_FALSE(menus->isEnabled(QStringLiteral("edit.paste")));
    // Going back to a readable folder enables both commands again: they follow the current listing
    // and do not stay off after an error.
    navigateAndWait(*state, folder);
    EXPECT_TRUE(menus->isEnabled(QStringLiteral("file.newFolder")));
    EXPECT_TRUE(menus->isEnabled(QStringLiteral("edit.paste")));
}

TEST_F(CommandBarTest, WhatIsNotBuiltYetIsDisabled)
{
    // This call selects the file as well as focusing it, which is why cut, rename and trash are
    // lit below.
    state->focus(file("a.jpg"));
    const CommandBarModel none = bareBar();
    EXPECT_EQ(enabledButtons(none).join(QLatin1Char(' ')),
              QStringLiteral("cut copy paste newFolder rename trash displaySettings"));
    // A trigger that cannot run returns false, and the next line checks that it left no image in
    // the viewer.
    EXPECT_FALSE(none.trigger(QStringLiteral("open")));
    EXPECT_FALSE(state->viewerImage());

    // A file the viewer does not show still opens in its default application.
    state->focus(file("notes.txt"));
    EXPECT_TRUE(bareBar().trigger(QStringLiteral("open")));
    // Comparing the whole list also shows that the refused open of a.jpg above did not fall
    // through to the default application.
    EXPECT_EQ(desktop.opened, QStringList{file("notes.txt")});

    for (const MenuEntry& e : item(none.items(), QStringLiteral("view")).menu) {
        if (!e.isSeparator()) {
            EXPECT_FALSE(e.enabled) << e.title.toStdString();
        }
    }
}

TEST_F(CommandBarTest, RenameActsOnTheSelectedFileNotTheFocus)
{
    state->setSelection({file("b.jpg")});
    state->setFocusedID(file("a.jpg"));
    // The answer has to be queued before the trigger, because the rename asks for the new name
    // while the trigger runs.
    prompts.textAnswers.push_back(QStringLiteral("renamed.jpg"));
    EXPECT_TRUE(bar().trigger(QStringLiteral("rename")));
    EXPECT_TRUE(QFileInfo::exists(file("a.jpg")));
    EXPECT_FALSE(QFileInfo::exists(file("b.jpg")));
    EXPECT_TRUE(QFileInfo::exists(file("renamed.jpg")));

    // Two selected: nothing to rename, nothing asked.
    state->setSelection({file("a.jpg"), file("c.mp4")});
    EXPECT_FALSE(bar().trigger(QStringLiteral("rename")));
    // The one prompt counted is that of the successful rename above. A second would mean the
    // refused rename had asked before checking the selection.
    EXPECT_EQ(prompts.count(QStringLiteral("promptText")), 1);
}

TEST_F(CommandBarTest, ActionsReachTheState)
{
    // Cut takes folders too.
    state->setSelectedFolders({folder + "/Sub"});
    EXPECT_TRUE(bar().trigger(QStringLiteral("cut")));
    // No file is selected, so the pasteboard holds the folder and nothing else.
    EXPECT_EQ(pasteboard.files(), QStringList{folder + "/Sub"});
    EXPECT_TRUE(pasteboard.isCut());

    // Batch never opens on the watermark step.
    state->setBatchStartsWithWatermark(true);
    // The flag is set to true first so that the check below proves the trigger cleared it, and
    // does not merely find it at false.
    EXPECT_TRUE(bar().trigger(QStringLiteral("batch")));
    EXPECT_TRUE(state->isBatchSheetPresented());
    EXPECT_FALSE(state->batchStartsWithWatermark());

    // The info toggle flips the panel and its tooltip.
    const bool shown = state->isInfoPanelVisible();
    // The expected text is derived from the visibility read just before, so the test holds
    // whichever way the panel starts. The tooltip names what a click would do: hide while it is
    // shown, show while it is hidden.
    EXPECT_EQ(item(bar().items(), QStringLiteral("info")).toolTip, shown ? QStringLiteral("隐藏信息面板") : QStringLiteral("显示信息面板"));
    EXPECT_TRUE(bar().trigger(QStringLiteral("info")));
    EXPECT_EQ(state->isInfoPanelVisible(), !shown);
    EXPECT_EQ(item(bar().items(), QStringLiteral("info")).toolTip, shown ? QStringLiteral("显示信息面板") : QStringLiteral("隐藏信息面板"));

    // Only images selected: no video targets, the click does nothing.
    state->setSelection({file("a.jpg")});
    EXPECT_FALSE(bar().trigger(QStringLiteral("videoCompress")));
    EXPECT_FALSE(state->isVideoCompressSheetPresented());
}

TEST_F(CommandBarTest, SortMenuIsTheViewMenusOwnAndViewMenuFollowsTheMode)
{
    // Copies the menu out, since the bar and its item list are gone after this statement. The
    // action run further down must therefore work without the bar that made it.
    const auto sortMenu = item(bar().items(), QStringLiteral("sort")).menu;
    ASSERT_EQ(sortMenu.size(), 3);
    EXPECT_EQ(sortMenu[0].id, menus->entry(QStringLiteral("view.sortKey"))->id);
    EXPECT_TRUE(sortMenu[1].isSeparator());
    EXPECT_EQ(sortMenu[2].id, menus->entry(QStringLiteral("view.sortOrder"))->id);
    EXPECT_EQ(sortMenu[0].title, QStringLiteral("排序方式"));
    // The bar shortens this title while the View menu keeps the long one, as the next line checks.
    // The shared id is what ties the two entries together.
    EXPECT_EQ(sortMenu[2].title, QStringLiteral("顺序"));
    EXPECT_EQ(menus->entry(QStringLiteral("view.sortOrder"))->title, QStringLiteral("排序顺序"));
    sortMenu[0].children[1].action(); // 修改日期
    EXPECT_EQ(state->sortKey(), AppState::SortKey::ModifiedAt);
    // Read from a new bar, because sortMenu was copied before the sort key changed.
    EXPECT_EQ(item(bar().items(), QStringLiteral("sort")).menu[0].children[1].checked, true);

    state->setViewMode(AppState::ViewMode::List);
    auto view = item(bar().items(), QStringLiteral("view"));
    EXPECT_EQ(view.symbol, QStringLiteral("list.bullet"));
    EXPECT_EQ(titles(view.menu), (QStringList{"大图标", "列表", "详细信息"}));
    EXPECT_EQ(view.menu[1].checked, true);
    // Choosing the first entry switches to the grid, which changes the bar's symbol and adds the
    // two size entries after a separator. They land at indexes 4 and 5, which the cases below use
    // as step.
    view.menu[0].action();
    view = item(bar().items(), QStringLiteral("view"));
    EXPECT_EQ(view.symbol, QStringLiteral("square.grid.2x2"));
    EXPECT_EQ(titles(view.menu), (QStringList{"大图标", "列表", "详细信息", "-", "图标放大", "图标缩小"}));

    struct Case {
        double width;
        int step; // 4: larger, 5: smaller
        double expected;
    } cases[] = {{240, 4, 240}, {230, 4, 240}, {90, 5, 90}, {100, 5, 90}, {120, 4, 150},
                 // A stored width outside the range steps from the end the grid shows.
                 {500, 5, 210}, {10, 4, 120}};
    // A step is 30 within 90 to 240, and the stored width is brought into that range before the
    // step as well as after it. So 230 + 30 stops at 240, 100 - 30 stops at 90, 500 counts as 240
    // and gives 210, and 10 counts as 90 and gives 120.
    for (const Case& c : cases) {
        state->setThumbnailItemWidth(c.width);
        item(bar().items(), QStringLiteral("view")).menu[c.step].action();
        EXPECT_EQ(state->thumbnailItemWidth(), c.expected) << c.width << " " << c.step;
    }
}

// The "更多" menu: open a folder, paste and new folder, the two batch
// entries titled by the selection and enabled by their targets, and in the
// grid the icon size steps within 90…240.
TEST_F(CommandBarTest, MoreMenuFollowsFolderSelectionAndMode)
{
    // The counterpart of enabledButtons for menu entries: ids in menu order, separators skipped.
    auto enabled = [](const QList<MenuEntry>& entries) {
        QStringList out;
        for (const MenuEntry& e : entries) {
            if (!e.isSeparator() && e.enabled)
                out << e.id;
        }
        return out.join(QLatin1Char(' '));
    };
    // The positions matter below: 5 and 6 are the two batch entries, 7 is the separator before the
    // icon sizes, and 8 and 9 are the size steps.
    const QStringList allTitles{QStringLiteral("打开文件夹…"), QStringLiteral("-"), QStringLiteral("粘贴"),
                                QStringLiteral("新建文件夹…"), QStringLiteral("-"),
                                QStringLiteral("批量处理当前文件夹的全部图片…"),
                                QStringLiteral("批量压缩当前文件夹的全部视频…"), QStringLiteral("-"),
                                QStringLiteral("图标放大"), QStringLiteral("图标缩小")};
    // Set explicitly because the size entries are listed in the grid and not in the other two
    // modes.
    state->setViewMode(AppState::ViewMode::Grid);
    QList<MenuEntry> more = bar().moreMenu();
    EXPECT_EQ(titles(more), allTitles);
    EXPECT_EQ(more.first().id, QStringLiteral("file.openFolder"));
    EXPECT_EQ(enabled(more),
              QStringLiteral("file.openFolder paste newFolder batch videoCompress iconSize.larger iconSize.smaller"));

    // Only a video selected: the titles speak of the selection; the batch
    // entry has no image to work on.
    state->setSelection({file(QStringLiteral("c.mp4"))});
    more = bar().moreMenu();
    EXPECT_EQ(more[5].title, QStringLiteral("批量处理选中的图片…"));
    EXPECT_FALSE(more[5].enabled);
    EXPECT_EQ(more[6].title, QStringLiteral("批量压缩选中的视频…"));
    EXPECT_TRUE(more[6].enabled);
    // Without the sheets both stay greyed.
    EXPECT_EQ(enabled(CommandBarModel(*state, *bareMenus, allPanes).moreMenu()),
              QStringLiteral("file.openFolder paste newFolder iconSize.larger iconSize.smaller"));

    // The steps, and their bounds.
    const struct {
        // Same steps as in the view menu: 220 + 30 is held to 240 and 110 - 30 to 90, while a
        // width already at its bound stays there.
        double from;
        const char* id;
        double to;
    } steps[] = {{220, "iconSize.larger", 240}, {240, "iconSize.larger", 240},
                 {110, "iconSize.smaller", 90}, {90, "iconSize.smaller", 90}};
    for (const auto& step : steps) {
        state->setThumbnailItemWidth(step.from);
        // Finds the entry by id. If none matched, the width would stay at its start value, which
        // the 220 and 110 rows would report.
        for (const MenuEntry& e : bar().moreMenu()) {
            if (e.id == QLatin1String(step.id))
                e.action();
        }
        EXPECT_EQ(state->thumbnailItemWidth(), step.to) << step.from << " " << step.id;
    }

    // List and details: no steps and no separator before them.
    for (AppState::ViewMode mode : {AppState::ViewMode::List, AppState::ViewMode::Details}) {
        state->setViewMode(mode);
        // mid(0, 7) keeps indexes 0 to 6 and returns a copy, so allTitles is intact for the second
        // mode. The wording is replaced because c.mp4 is still selected from above.
        EXPECT_EQ(titles(bar().moreMenu()), allTitles.mid(0, 7).replaceInStrings(QStringLiteral("当前文件夹的全部"),
                                                                                  QStringLiteral("选中的")));
    }
}

// With nothing open, only opening a folder is possible.
TEST_F(CommandBarTest, MoreMenuWithNoFolder)
{
    AppState fresh(dependencies());
    MenuCommands::Features features;
    features.batchSheet = features.videoCompressSheet = true;
    // Built on the fresh state, not taken from the fixture, whose commands belong to a state with
    // a folder open.
    MenuCommands freshMenus(fresh, *layout, features, MenuCommands::Hooks{});
    const QList<MenuEntry> more = CommandBarModel(fresh, freshMenus, allPanes).moreMenu();
    QStringList on;
    for (const MenuEntry& e : more) {
        // The size entries depend on the view mode, which this test does not set, so they are left
        // out of the comparison.
        if (!e.isSeparator() && e.enabled && !e.id.startsWith(QLatin1String("iconSize.")))
            on << e.id;
    }
    EXPECT_EQ(on, QStringList{QStringLiteral("file.openFolder")});
    // Without a folder the batch entries keep their places and their whole-folder wording; they
    // are merely greyed.
    EXPECT_EQ(more[5].title, QStringLiteral("批量处理当前文件夹的全部图片…"));
    EXPECT_EQ(more[6].title, QStringLiteral("批量压缩当前文件夹的全部视频…"));
}

// In an album paste and new folder are greyed, and with nothing selected
// the batch entries, which would name the folder, are not offered; a
// selection brings them back, titled by it.
TEST_F(CommandBarTest, MoreMenuInAnAlbum)
{
    state->setViewMode(AppState::ViewMode::Grid);
    state->openAlbum(Album{1, QStringLiteral("Trip")});
    state->setSelection({});
    QStringList shown;
    QStringList on;
    for (const MenuEntry& e : bar().moreMenu()) {
        shown << (e.isSeparator() ? QStringLiteral("-") : e.title);
        if (!e.isSeparator() && e.enabled)
            on << e.id;
    }
    // The separator in front of the batch entries goes with them, so two remain and no two stand
    // side by side. Positions differ from those in a folder, which is why this test compares
    // titles and not indexes.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("打开文件夹…"), QStringLiteral("-"), QStringLiteral("粘贴"),
                                  QStringLiteral("新建文件夹…"), QStringLiteral("-"), QStringLiteral("图标放大"),
                                  QStringLiteral("图标缩小")}));
    EXPECT_EQ(on, (QStringList{QStringLiteral("file.openFolder"), QStringLiteral("iconSize.larger"),
                               QStringLiteral("iconSize.smaller")}));
    state->setSelection({file(QStringLiteral("c.mp4"))});
    shown.clear();
    for (const MenuEntry& e : bar().moreMenu())
        shown << (e.isSeparator() ? QStringLiteral("-") : e.title);
    EXPECT_TRUE(shown.contains(QStringLiteral("批量压缩选中的视频…"))) << shown.join(u'|').toStdString();
}

// The dock's buttons are the bar's own: same tooltips and enabling.
TEST_F(CommandBarTest, SingleItemsAreTheBarsOwn)
{
    // A selected folder is not a selected file: the batch tooltips keep speaking of the whole
    // folder and rename stays greyed, while cut accepts it.
    state->setSelectedFolders({file(QStringLiteral("Sub"))});
    const std::optional<CommandBarItem> batch = bar().item(QStringLiteral("batch"));
    // Fatal, because the optional is dereferenced on the next line.
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->toolTip, QStringLiteral("批量处理当前文件夹的全部图片"));
    EXPECT_EQ(bar().item(QStringLiteral("videoCompress"))->toolTip, QStringLiteral("批量压缩当前文件夹的全部视频"));
    EXPECT_FALSE(bar().item(QStringLiteral("rename"))->enabled);
    EXPECT_TRUE(bar().item(QStringLiteral("cut"))->enabled);
    // An unknown id gives an empty optional and no placeholder item, so callers have to test the
    // result before using it.
    EXPECT_FALSE(bar().item(QStringLiteral("nothing")));
}
