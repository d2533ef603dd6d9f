/*
 * MenuCommands is run against a real AppState showing a folder of five files. A test brings the
 * state into a situation through the selection, viewer, comparison or album, then asks about a
 * command by its id: its entry for title, keys and children, whether it is enabled, what happens
 * when it is triggered, and why it is refused. Rules and titles follow the state at the moment of
 * the call, so one MenuCommands serves across state changes, whereas a MenuEntry already fetched
 * is a snapshot. Services and panes come in as feature flags and hooks, which a test can leave
 * out.
 */
#include "App/State/AppStateTestSupport.h"

#include "App/Browser/GridKeyMap.h"
#include "App/Browser/TypeSelectBuffer.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/Shell/MenuCommands.h"
#include "App/Viewer/ViewerKeyMap.h"
#include "Utilities/Localization.h"

#include <functional>

using namespace TestSupport;

namespace {

// a.jpg b.jpg c.mp4 d.gif e.pdf, in display order.
class MenuCommandsTest : public AppStateFixture {
protected:
    QString folder;
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainWindowLayout> layout;
    // Handed to each MenuCommands that commands() builds. A test that takes features away or adds
    // them does so before it calls commands().
    MenuCommands::Features allFeatures;
    UndoManager undo;
    FakeSlideshowLauncher launcher;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        folder = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                       QStringLiteral("c.mp4"), QStringLiteral("d.gif"),
                                                       QStringLiteral("e.pdf")});
        auto deps = dependencies();
        // Stands in for printing, so that no test reaches a printer.
        deps.imagePrinter = [](const QString&) { return std::optional<QString>(); };
        deps.slideshowLauncher = &launcher;
        state = std::make_unique<AppState>(deps);
        state->setUndoManager(&undo);
        layout = std::make_unique<MainWindowLayout>(settings.get());
        // The flags are set by position. A flag added to Features needs its own true here, or the
        // tests run with that flag at its default.
        allFeatures = {true, true, true, true, true, true, true, true, true, true};
        navigateAndWait(*state, folder);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // folder that was not fully read.
        ASSERT_EQ(state->displayedImages().size(), 5);
    }

    // The result works on the current state and layout objects, so one built before a test
    // replaces `state` must not be used afterwards.
    MenuCommands commands(MenuCommands::Hooks hooks = {}) const
    {
        return MenuCommands(*state, *layout, allFeatures, std::move(hooks));
    }
    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
    ImageRecord record(const QString& name) const { return displayedRecord(*state, name); }
    // Separators become "-", so comparing with a list of titles also pins the grouping and the
    // order of the items.
    static QStringList titles(const QList<MenuEntry>& entries)
    {
        QStringList out;
        for (const MenuEntry& e : entries)
            out << (e.isSeparator() ? QStringLiteral("-") : e.title);
        return out;
    }
    // Asks isEnabled for each id and keeps those that pass, in the order given.
    QStringList enabledOf(const MenuCommands& m, const QStringList& ids) const
    {
        QStringList out;
        for (const QString& id : ids) {
            if (m.isEnabled(id))
                out << id;
        }
        return out;
    }
};

// These need exactly one image as their target: with two images selected none of them is enabled.
// A gif keeps just the last two, wallpaper and print, because the others would have to write the
// file.
const QStringList singleImageItems = {QStringLiteral("image.watermark"), QStringLiteral("image.markup"),
                                      QStringLiteral("image.flipHorizontal"), QStringLiteral("image.flipVertical"),
                                      QStringLiteral("image.wallpaper"), QStringLiteral("file.print")};

} // namespace

TEST_F(MenuCommandsTest, MenusTitlesShortcutsAndHeldKeys)
{
    const MenuCommands m = commands({.quit = [] {}});
    EXPECT_EQ(titles(m.menus()), (QStringList{"文件", "编辑", "显示", "图片", "前往", "帮助"}));
    EXPECT_EQ(titles(m.menus()[0].children),
              (QStringList{"打开文件夹…", "最近打开的文件夹", "将当前文件夹固定到快速访问", "-", "新建文件夹…",
                           "移到废纸篓", "-", "打印…", "-", "退出"}));
    EXPECT_EQ(titles(m.menus()[4].children), (QStringList{"后退", "前进", "上一级文件夹"}));

    // The whole shortcut list is compared, in order, so an extra or missing key fails as well. The
    // trash command is the one here with two keys.
    const std::vector<std::pair<const char*, QStringList>> keys = {
        {"file.openFolder", {"Ctrl+O"}},
        {"file.newFolder", {"Ctrl+Shift+N"}},
        {"file.trash", {"Ctrl+Backspace", "Del"}},
        {"file.print", {"Ctrl+P"}},
        {"file.quit", {"Ctrl+Q"}},
        {"edit.undo", {"Ctrl+Z"}},
        {"edit.settings", {"Ctrl+,"}},
        {"view.sidebar", {"Meta+Ctrl+S"}},
        {"view.refresh", {"Ctrl+R"}},
        {"image.slideshow", {"Ctrl+Shift+F"}},
        {"go.back", {"Ctrl+["}},
        {"go.forward", {"Ctrl+]"}},
        {"go.up", {"Ctrl+Up"}},
    };
    for (const auto& [id, expected] : keys) {
        const std::optional<MenuEntry> e = m.entry(QString::fromLatin1(id));
        // Fatal, because the entry is dereferenced just below; an unknown id would otherwise read
        // an empty optional.
        ASSERT_TRUE(e) << id;
        QStringList got;
        // PortableText gives the same key names on each platform and in each language, so the
        // table can spell them out.
        for (const QKeySequence& k : e->shortcuts)
            got << k.toString(QKeySequence::PortableText);
        EXPECT_EQ(got, expected) << id;
    }
    // A held key must not trash file after file or walk the history.
    for (const char* id : {"file.trash", "go.back", "go.forward", "go.up", "edit.undo"})
        EXPECT_FALSE(m.entry(QString::fromLatin1(id))->autoRepeat) << id;
    EXPECT_TRUE(m.entry(QStringLiteral("view.refresh"))->autoRepeat);
}

// Every key a menu shows does what the menu says wherever the focus is: the
// grid, the list and details, and the viewer (a photo, a video) leave it to
// the menu, or do the very same thing with it (Delete trashes what the
// viewer shows, as the menu's 移到废纸篓 does there).
TEST_F(MenuCommandsTest, NoViewTakesAKeyTheMenusShow)
{
    const MenuCommands m = commands({.quit = [] {}});
    QList<std::pair<QString, QKeySequence>> shown;
    // A std::function and not a plain auto lambda, because it calls itself for the children; keys
    // in submenus are collected too.
    std::function<void(const QList<MenuEntry>&)> collect = [&](const QList<MenuEntry>& entries) {
        for (const MenuEntry& e : entries) {
            for (const QKeySequence& k : e.shortcuts)
                shown.append({e.id, k});
            collect(e.children);
        }
    };
    collect(m.menus());
    // Guards against an empty walk: with no keys collected, the loop below would pass without
    // checking much.
    ASSERT_GE(shown.size(), 15);
    // The window's own (Ctrl+F puts the keys in the search field).
    shown.append({QStringLiteral("window.find"), QKeySequence(QKeySequence::Find)});

    // The viewer decides by context, so each key is tried both on a photo that can be adjusted and
    // on a video.
    ViewerKeyContext photo;
    photo.canAdjust = true;
    ViewerKeyContext video;
    video.isVideo = true;
    for (const auto& [id, sequence] : shown) {
        // Only the first chord is examined below. A sequence of two chords would be half checked,
        // so it stops the test here.
        ASSERT_EQ(sequence.count(), 1) << id.toStdString();
        const QKeyCombination combination = sequence[0];
        const KeyInput input{int(combination.key()), combination.keyboardModifiers(), {}, 1000};
        const std::string name = id.toStdString() + " " + sequence.toString().toStdString();
        // Both readings of the modifiers are tried, since a key that is free in one may be taken
        // in the other. The buffer is made anew for each pass, so nothing typed in an earlier one
        // can sway the decision.
        for (bool metaAsCtrl : {false, true}) {
            TypeSelectBuffer buffer;
            EXPECT_FALSE(GridKeyMap::claims(GridKeyMap::decide(input, buffer, metaAsCtrl))) << "grid: " << name;
            // No command at all and a command that is not claimed both leave the key to the menu;
            // only a claimed command fails.
            const std::optional<BrowserKeyCommand> listed = BrowserKeyCommands::command(input, buffer, metaAsCtrl);
            EXPECT_FALSE(listed && BrowserKeyCommands::claims(*listed)) << "list: " << name;
        }
        for (const ViewerKeyContext& context : {photo, video}) {
            const ViewerKeyDecision decision = ViewerKeyMap::decide(input, context);
            // The one allowed overlap: the viewer may consume a key of file.trash if its own
            // command is the trash command as well. Any other consumed key would hide a menu
            // command while the viewer has the focus.
            const bool same = id == QLatin1String("file.trash") && decision.command == ViewerKeyCommand::trashViewerImage;
            EXPECT_TRUE(!decision.consumed || same) << "viewer: " << name;
        }
    }
}

TEST_F(MenuCommandsTest, AlbumModeDisablesFolderItems)
{
    const Album album = database->createAlbum(QStringLiteral("Trip"));
    state->openAlbum(album);
    const MenuCommands m = commands();
    // Both items act on the current folder, and an open album leaves none.
    EXPECT_FALSE(m.isEnabled(QStringLiteral("file.pin")));
    EXPECT_FALSE(m.isEnabled(QStringLiteral("file.newFolder")));
    // With no folder there is nothing to unpin, so the title stays with the wording for pinning.
    EXPECT_EQ(m.entry(QStringLiteral("file.pin"))->title, QStringLiteral("将当前文件夹固定到快速访问"));
    // Greyed, not silent: neither has a folder to act on, and their keys say so.
    for (const char* id : {"go.up", "edit.paste"}) {
        // The three answers must agree: greyed, not run when triggered, and with a reason to show.
        EXPECT_FALSE(m.isEnabled(QString::fromLatin1(id))) << id;
        EXPECT_FALSE(m.trigger(QString::fromLatin1(id))) << id;
        EXPECT_FALSE(m.refusal(QString::fromLatin1(id)).isEmpty()) << id;
    }
    EXPECT_FALSE(state->currentFolder());
    // Checked straight after the call, without waiting for the scan: going up depends on the
    // current folder, not on its contents.
    state->navigateTo(folder);
    EXPECT_TRUE(commands().isEnabled(QStringLiteral("go.up")));
}

TEST_F(MenuCommandsTest, PinToggleFollowsTheFolder)
{
    // One object serves the whole test, so the title has to be worked out anew at each request; a
    // title fixed at construction would still offer to pin after the first trigger.
    const MenuCommands m = commands();
    EXPECT_TRUE(m.trigger(QStringLiteral("file.pin")));
    EXPECT_TRUE(state->isPinned(folder));
    EXPECT_EQ(m.entry(QStringLiteral("file.pin"))->title, QStringLiteral("从快速访问取消固定当前文件夹"));
    EXPECT_TRUE(m.trigger(QStringLiteral("file.pin")));
    EXPECT_FALSE(state->isPinned(folder));
}

// Names are shown on one line, "&" is never a mnemonic, the root is "/",
// and clearing leaves the disabled "无记录" and no stored key.
TEST_F(MenuCommandsTest, RecentFoldersShowReadableNamesAndClear)
{
    // The two names hold what a menu title cannot show as it is: an ampersand, which would mark a
    // mnemonic, and a line break.
    const QString amp = makeFolder(QStringLiteral("R&D"));
    const QString broken = makeFolder(QStringLiteral("two\nlines"));
    navigateAndWait(*state, amp);
    navigateAndWait(*state, broken);
    navigateAndWait(*state, QStringLiteral("/"));

    MenuCommands m = commands();
    const MenuEntry recent = *m.entry(QStringLiteral("file.recent"));
    // Newest first, so the root, visited last, leads, and the fixture's own folder comes at the
    // end. The line break turns into U+FFFD and "R&D" becomes "R&&D", which a menu draws with a
    // single ampersand.
    EXPECT_EQ(titles(recent.children),
              (QStringList{"/", QStringLiteral("two\uFFFDlines"), "R&&D", "Photos", "-", "清除记录"}));
    // The tooltip keeps the real path, since the title no longer matches the name on disk.
    EXPECT_EQ(recent.children[1].toolTip, broken);

    // The id carries the raw path and not the title, so the doubled ampersand and the replaced
    // line break never reach navigation.
    EXPECT_TRUE(m.trigger(QStringLiteral("recent:") + amp));
    // The folder is checked in the background before it is opened. Reading currentFolder before
    // that check has ended could still give the previous folder.
    ASSERT_TRUE(waitUntil([&] { return !state->isCheckingFiles(); }));
    EXPECT_EQ(state->currentFolder(), amp);
    waitForScan(*state);

    EXPECT_TRUE(m.trigger(QStringLiteral("recent.clear")));
    // Clearing removes the key itself; an empty list left in the settings would fail here.
    EXPECT_FALSE(settings->contains(QStringLiteral("recentFolders")));
    // Fetched again, because `recent` is a copy made before the clearing and still lists the old
    // folders.
    const MenuEntry cleared = *m.entry(QStringLiteral("file.recent"));
    ASSERT_EQ(cleared.children.size(), 1);
    EXPECT_EQ(cleared.children[0].title, QStringLiteral("无记录"));
    EXPECT_FALSE(cleared.children[0].enabled);
    // The placeholder has an id of its own, and triggering it must be refused like any disabled
    // item.
    EXPECT_FALSE(m.trigger(QStringLiteral("recent.none")));
}

TEST_F(MenuCommandsTest, AlbumSubmenuListsAlbumsThenNewAlbum)
{
    state->setSelection({file(QStringLiteral("a.jpg"))});
    // Without albums there is no separator either, so the submenu does not open with a line.
    EXPECT_EQ(titles(commands().entry(QStringLiteral("image.album"))->children), QStringList{"新建相册…"});

    // Written straight to the database, behind the state's back. The existing AppState would not
    // list the album, which is why a new one is built next.
    database->createAlbum(QStringLiteral("A&B"));
    auto deps = dependencies();
    state = std::make_unique<AppState>(deps); // reads the album list
    navigateAndWait(*state, folder);
    state->setSelection({file(QStringLiteral("a.jpg"))});
    // Built after the new state is in place, because it has to refer to that object and not to the
    // one just destroyed.
    const MenuCommands m = commands();
    EXPECT_TRUE(m.isEnabled(QStringLiteral("image.album")));
    EXPECT_EQ(titles(m.entry(QStringLiteral("image.album"))->children), (QStringList{"A&&B", "-", "新建相册…"}));
    state->setSelection({});
    // The same object greys the submenu as soon as the selection is empty, for then no file could
    // be added.
    EXPECT_FALSE(m.isEnabled(QStringLiteral("image.album")));
}

// Which items a state enables, by the menus' rules.
TEST_F(MenuCommandsTest, EnablingFollowsTargets)
{
    const MenuCommands m = commands();
    // Only these ids are compared. An item outside the list may change its rule without failing
    // this test.
    const QStringList watched = singleImageItems + QStringList{"image.album", "image.batchWatermark", "image.compare",
                                                               "image.slideshow", "image.videoCompress", "file.trash"};

    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList enabled;
    };
    // With nothing selected and the viewer closed, the slideshow, batch watermark and video
    // commands take the whole folder, but trash and album do not. A mixed selection is filtered:
    // a.jpg with e.pdf still allows the batch watermark, though not the single-image commands. An
    // open viewer supplies the target when the selection is empty: c.mp4 there rules out the batch
    // watermark, while b.jpg enables the single-image items and leaves video compression on. A
    // comparison turns off everything watched except trash.
    const std::vector<Case> cases = {
        {"nothing selected", [&] {},
         {"image.batchWatermark", "image.slideshow", "image.videoCompress"}},
        {"one image", [&] { state->setSelection({file("a.jpg")}); },
         singleImageItems + QStringList{"image.album", "image.batchWatermark", "image.slideshow", "file.trash"}},
        {"a gif: no editor writes it", [&] { state->setSelection({file("d.gif")}); },
         {"image.wallpaper", "file.print", "image.album", "image.batchWatermark", "image.slideshow", "file.trash"}},
        {"two images", [&] { state->setSelection({file("a.jpg"), file("b.jpg")}); },
         {"image.album", "image.batchWatermark", "image.compare", "image.slideshow", "file.trash"}},
        {"one video selected, viewer closed", [&] { state->setSelection({file("c.mp4")}); },
         {"image.album", "image.slideshow", "image.videoCompress", "file.trash"}},
        {"selection without a video", [&] { state->setSelection({file("a.jpg"), file("e.pdf")}); },
         {"image.album", "image.batchWatermark", "image.slideshow", "file.trash"}},
        {"viewer on a video, nothing selected",
         [&] { state->setViewerImage(record("c.mp4")); state->setSelection({}); },
         {"image.album", "image.slideshow", "image.videoCompress", "file.trash"}},
        {"viewer on an image, nothing selected",
         [&] { state->setViewerImage(record("b.jpg")); state->setSelection({}); },
         singleImageItems + QStringList{"image.album", "image.batchWatermark", "image.slideshow", "image.videoCompress",
                                        "file.trash"}},
        {"comparing", [&] {
             state->setSelection({file("a.jpg"), file("b.jpg")});
             state->setCompareImages(AppState::ComparePair{record("a.jpg"), record("b.jpg")});
         },
         {"file.trash"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with no comparison, no viewer and no selection. The state is shared by
        // the rows, so without this the viewer of one row would supply targets to the next.
        state->setCompareImages(std::nullopt);
        state->setViewerImage(std::nullopt);
        state->setSelection({});
        c.arrange();
        QStringList expected = c.enabled;
        QStringList got = enabledOf(m, watched);
        // Both lists are sorted because the rows give a set of ids, not an order.
        expected.sort();
        got.sort();
        EXPECT_EQ(got, expected);
    }
}

// A missing pane, window or service disables its commands; a command
// re-checks its rule when it runs.
TEST_F(MenuCommandsTest, MissingFeaturesAndStaleCommandsDoNothing)
{
    // One image is selected first, so that the image commands would have a target; what disables
    // them below is the missing feature.
    state->setSelection({file(QStringLiteral("a.jpg"))});
    allFeatures = {};
    const MenuCommands bare = commands();
    for (const char* id : {"image.watermark", "image.markup", "image.flipHorizontal", "image.compare",
                           "image.batchWatermark", "image.videoCompress", "image.slideshow", "edit.settings",
                           "help.exportDiagnostics", "help.feedback", "help.checkForUpdates", "help.about",
                           "file.quit"}) {
        EXPECT_FALSE(bare.isEnabled(QString::fromLatin1(id))) << id;
        EXPECT_FALSE(bare.trigger(QString::fromLatin1(id))) << id;
    }
    // The refused watermark command must leave no request behind for an editor to pick up later.
    EXPECT_FALSE(state->watermarkEditorRequest().has_value());

    // Update checks need a controller that can check now.
    bool canCheck = false;
    int checks = 0;
    allFeatures.updates = true;
    // The hooks capture by reference, so the same object sees canCheck change between the two
    // triggers.
    const MenuCommands withUpdater = commands({.checkForUpdates = [&] { ++checks; },
                                               .canCheckForUpdates = [&] { return canCheck; }});
    // The feature flag alone is not enough: while canCheck is false the trigger is refused and the
    // check hook is not called. The count of 1 at the end shows that only the second trigger got
    // through.
    EXPECT_FALSE(withUpdater.trigger(QStringLiteral("help.checkForUpdates")));
    canCheck = true;
    EXPECT_TRUE(withUpdater.trigger(QStringLiteral("help.checkForUpdates")));
    EXPECT_EQ(checks, 1);

    // The state changed after the menu was built: the command finds no target.
    allFeatures.watermarkEditor = true;
    const MenuCommands m = commands();
    const std::optional<MenuEntry> built = m.entry(QStringLiteral("image.watermark"));
    ASSERT_TRUE(built && built->enabled);
    // The entry was built while a.jpg was selected and still says it is enabled. Calling its
    // action directly passes by the test that trigger makes, so the action has to look for its
    // target again and do nothing when there is none.
    state->setSelection({});
    built->action();
    EXPECT_FALSE(state->watermarkEditorRequest().has_value());
    EXPECT_FALSE(m.trigger(QStringLiteral("image.watermark")));
}

TEST_F(MenuCommandsTest, ActionsReachTheStateAndTheLayout)
{
    const MenuCommands m = commands();
    // The title names what the click will do, so it turns from hide to show once the sidebar is
    // gone.
    EXPECT_EQ(m.entry(QStringLiteral("view.sidebar"))->title, QStringLiteral("隐藏侧栏"));
    EXPECT_TRUE(m.trigger(QStringLiteral("view.sidebar")));
    EXPECT_FALSE(layout->isSidebarVisible());
    EXPECT_EQ(m.entry(QStringLiteral("view.sidebar"))->title, QStringLiteral("显示侧栏"));

    EXPECT_TRUE(m.trigger(QStringLiteral("sort.fileSize")));
    EXPECT_EQ(state->sortKey(), AppState::SortKey::FileSize);
    // `checked` is an optional, dereferenced here because sort items carry a mark. Choosing one
    // key must also take the mark from the other.
    EXPECT_TRUE(*m.entry(QStringLiteral("sort.fileSize"))->checked);
    EXPECT_FALSE(*m.entry(QStringLiteral("sort.filename"))->checked);
    EXPECT_TRUE(m.trigger(QStringLiteral("sort.descending")));
    EXPECT_FALSE(state->sortAscending());
    EXPECT_TRUE(*m.entry(QStringLiteral("sort.descending"))->checked);

    state->setSelection({file(QStringLiteral("a.jpg"))});
    // From the grid, a flip does not write the file itself: it opens the viewer on the selected
    // image and leaves the flip there as a pending action.
    EXPECT_TRUE(m.trigger(QStringLiteral("image.flipVertical")));
    EXPECT_EQ(state->viewerImage()->path, file(QStringLiteral("a.jpg")));
    EXPECT_EQ(state->pendingViewerAction(), AppState::ViewerEntryAction::FlipVertical);
    // Closed again, so that the commands below take their target from the selection and not from
    // a.jpg in the viewer.
    state->setViewerImage(std::nullopt);

    state->setSelection({file(QStringLiteral("c.mp4"))});
    EXPECT_TRUE(m.trigger(QStringLiteral("image.videoCompress")));
    EXPECT_TRUE(state->isVideoCompressSheetPresented());
    // Named as the sheet is titled: the folder shows one video, selected or
    // among other files, or taken whole when nothing is selected.
    for (const QSet<QString>& selection : {QSet<QString>{file(QStringLiteral("c.mp4"))},
                                           QSet<QString>{file(QStringLiteral("a.jpg")), file(QStringLiteral("c.mp4"))},
                                           QSet<QString>{}}) {
        state->setSelection(selection);
        EXPECT_EQ(commands().entry(QStringLiteral("image.videoCompress"))->title, QStringLiteral("压缩视频…"));
        // The jpg in the second selection is not counted, and the empty selection finds the
        // folder's single video, so there is one target in each case.
        EXPECT_EQ(state->videoCompressTargets().size(), 1);
    }

    // Trash with the viewer open and nothing selected asks about the viewer's file.
    state->setViewerImage(record(QStringLiteral("b.jpg")));
    state->setSelection({});
    // The answer is queued before the trigger because the prompt takes it from there. Answering no
    // keeps b.jpg on disk, and the recorded call still shows which file was asked about.
    prompts.trashAnswers.push_back(false);
    EXPECT_TRUE(m.trigger(QStringLiteral("file.trash")));
    // Fatal, because the next line reads the last recorded call, which does not exist if nothing
    // was asked.
    ASSERT_EQ(prompts.count(QStringLiteral("confirmTrash")), 1);
    EXPECT_EQ(prompts.calls.last().paths, QStringList{file(QStringLiteral("b.jpg"))});
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("b.jpg"))));
}

// A focused text field takes the edit commands; without one they act on
// the selection and the folder. Undo names its step.
TEST_F(MenuCommandsTest, EditCommandsRouteToTheTextFieldFirst)
{
    // Three answers are possible: true means a text field has the focus and can do the command,
    // false means it has the focus but cannot, and empty means no text field is focused.
    std::optional<bool> fieldCan;
    QList<MenuCommands::EditCommand> fieldDid;
    const MenuCommands m = commands({.textFieldCanEdit = [&](MenuCommands::EditCommand) { return fieldCan; },
                                     .textFieldEdit = [&](MenuCommands::EditCommand c) { fieldDid << c; }});

    fieldCan = true;
    EXPECT_TRUE(m.isEnabled(QStringLiteral("edit.copy")));
    EXPECT_TRUE(m.trigger(QStringLiteral("edit.selectAll")));
    // The field got the command and the file selection stayed empty: the two routes exclude each
    // other.
    EXPECT_EQ(fieldDid, QList<MenuCommands::EditCommand>{MenuCommands::EditCommand::SelectAll});
    EXPECT_TRUE(state->selection().isEmpty());

    // A focused field that cannot paste greys the item. The command does not fall back to pasting
    // files into the folder.
    fieldCan = false;
    EXPECT_FALSE(m.isEnabled(QStringLiteral("edit.paste")));

    // Without a field the commands turn to files: copy is off until something is selected, select
    // all takes the five files, and copy then puts those five on the pasteboard.
    fieldCan.reset();
    EXPECT_FALSE(m.isEnabled(QStringLiteral("edit.copy")));
    EXPECT_TRUE(m.trigger(QStringLiteral("edit.selectAll")));
    EXPECT_EQ(state->selection().size(), 5);
    EXPECT_TRUE(m.trigger(QStringLiteral("edit.copy")));
    EXPECT_EQ(pasteboard.readFiles().size(), 5);

    EXPECT_EQ(m.entry(QStringLiteral("edit.undo"))->title, QStringLiteral("撤销"));
    EXPECT_FALSE(m.isEnabled(QStringLiteral("edit.undo")));
    QObject target;
    // The step itself does nothing. What matters is that one exists, which enables the item, and
    // that its action name is appended to the plain title.
    undo.registerUndo(&target, [] {});
    undo.setActionName(QStringLiteral("移到废纸篓"));
    EXPECT_EQ(m.entry(QStringLiteral("edit.undo"))->title, QStringLiteral("撤销移到废纸篓"));
    EXPECT_TRUE(m.trigger(QStringLiteral("edit.undo")));
    // The single step has been used up, so nothing is left to undo.
    EXPECT_FALSE(undo.canUndo());
}

// The key of a greyed command says why it did nothing: the command by its
// title and the reason that holds now; nothing for a command that runs.
TEST_F(MenuCommandsTest, ARefusedCommandSaysWhy)
{
    // Built once, before the rows change anything, so the reasons have to come from the state as
    // it is at each question.
    const MenuCommands m = commands();
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString id;
        const char* why; // empty: the command runs
    } cases[] = {
        {"slideshow while comparing",
         [&] {
             state->setSelection({file("a.jpg"), file("b.jpg")});
             state->setCompareImages(AppState::ComparePair{record("a.jpg"), record("b.jpg")});
         },
         QStringLiteral("image.slideshow"), "“%@”现在不可用：正在对比，请先按 Esc 退出对比"},
        {"slideshow while editing",
         [&] {
             state->setViewerImage(record("a.jpg"));
             state->setEditingImage(true);
         },
         QStringLiteral("image.slideshow"), "“%@”现在不可用：正在编辑图片，请先完成或取消编辑"},
        {"trash with nothing selected", [&] {}, QStringLiteral("file.trash"), "“%@”现在不可用：未选择文件"},
        {"undo with nothing done", [&] {}, QStringLiteral("edit.undo"), "“%@”现在不可用：没有可撤销的操作"},
        {"slideshow after leaving the comparison",
         [&] {
             state->setSelection({file("a.jpg"), file("b.jpg")});
             state->setCompareImages(AppState::ComparePair{record("a.jpg"), record("b.jpg")});
             state->setCompareImages(std::nullopt);
         },
         QStringLiteral("image.slideshow"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One row leaves the editing flag set and the viewer open, others a comparison or a
        // selection. All four are cleared, or a leftover would supply the reason in the next row.
        state->setEditingImage(false);
        state->setCompareImages(std::nullopt);
        state->setViewerImage(std::nullopt);
        state->setSelection({});
        c.arrange();
        // Fetched after the row is arranged, because some titles depend on the state.
        const std::optional<MenuEntry> e = m.entry(c.id);
        ASSERT_TRUE(e);
        QString title = e->title;
        // The message quotes the title without its trailing ellipsis. That is one UTF-16 unit, so
        // chop(1) removes exactly it.
        if (title.endsWith(QStringLiteral("…")))
            title.chop(1);
        // The title takes the place of %@. A row with no reason expects an empty string and skips
        // the formatting.
        const QString expected = QString::fromUtf8(c.why).isEmpty() ? QString() : Localization::format(c.why, title);
        EXPECT_EQ(m.refusal(c.id), expected);
        // Enabled and refused must be exact opposites, so a greyed command can't be left without a
        // reason, nor a working one be given one.
        EXPECT_EQ(m.isEnabled(c.id), expected.isEmpty());
    }
}
