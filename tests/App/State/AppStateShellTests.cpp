/*
 * Checks the AppState behaviour that the window around the browser relies on: when the theme may
 * switch, which commands have targets, recent folders, printing, shutdown, titles and reopening
 * the last folder. The fixture scans a folder holding two images, a video and a text file, so one
 * list covers the kinds the commands tell apart. Printing goes to a stub that records paths and
 * returns whatever error the test has set. Several tests build a second AppState from the same
 * fixture, either to leave out a dependency or to start with no folder open.
 */
#include "App/State/AppStateTestSupport.h"

#include "App/Header/BrowsingSummary.h"
#include "App/Shell/MainWindowTitle.h"

#include <QSignalSpy>
#include <QTest>

using namespace TestSupport;

namespace {

// a.jpg b.png c.mp4 d.txt, in display order.
class ShellStateTest : public AppStateFixture {
protected:
    QString folder;
    std::unique_ptr<AppState> state;
    QStringList printed;
    // Read by the stub at each call, so a test can make the next print fail by setting it; nullopt
    // means success.
    std::optional<QString> printError;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        folder = makeFolder(QStringLiteral("Pictures"), {QStringLiteral("a.jpg"), QStringLiteral("b.png"),
                                                         QStringLiteral("c.mp4"), QStringLiteral("d.txt")});
        // Only this state gets a printer. One built from plain dependencies() has none, which the
        // printing test uses.
        auto deps = dependencies();
        deps.imagePrinter = [this](const QString& path) {
            printed << path;
            return printError;
        };
        state = std::make_unique<AppState>(deps);
        navigateAndWait(*state, folder);
        ASSERT_EQ(state->displayedImages().size(), 4);
    }
    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
    ImageRecord record(const QString& name) const { return displayedRecord(*state, name); }
};

} // namespace

TEST_F(ShellStateTest, ThemeSwitchIsBlockedWhileEditingOrASheetIsOpen)
{
    // Each blocker below should signal twice, once on and once off. The spy is cleared per blocker
    // so that the counts do not add up across them.
    QSignalSpy changed(state.get(), &AppState::blocksThemeSwitchChanged);
    EXPECT_FALSE(state->blocksThemeSwitch());
    const std::vector<std::pair<const char*, std::function<void(bool)>>> blockers = {
        {"editing", [&](bool on) { state->setEditingImage(on); }},
        {"batch sheet", [&](bool on) { state->setBatchSheetPresented(on); }},
        {"video sheet", [&](bool on) { state->setVideoCompressSheetPresented(on); }},
    };
    for (const auto& [name, set] : blockers) {
        changed.clear();
        set(true);
        EXPECT_TRUE(state->blocksThemeSwitch()) << name;
        set(true); // a repeated assignment is no change
        set(false);
        EXPECT_FALSE(state->blocksThemeSwitch()) << name;
        EXPECT_EQ(changed.count(), 2) << name;
    }
    // Two at once: only the last one to close unblocks.
    state->setEditingImage(true);
    // The second blocker opens before the first closes, so the state has to track each one
    // separately; a single shared flag would be cleared by the first to close.
    state->setBatchSheetPresented(true);
    state->setEditingImage(false);
    EXPECT_TRUE(state->blocksThemeSwitch());
    state->setBatchSheetPresented(false);
    EXPECT_FALSE(state->blocksThemeSwitch());
}

// The first-match queries agree with the lists they stand for.
TEST_F(ShellStateTest, HasQueriesAgreeWithTheirLists)
{
    // One arrangement of selection, viewer, comparison and search. The comparison is a flag
    // because its pair is fixed to a.jpg and b.png.
    struct Case {
        const char* name;
        QStringList selected;
        std::optional<QString> viewer;
        bool compare;
        QString search;
    };
    // The order matters: all cases run on one state, so an answer kept from one case can show up
    // as wrong in the next. The last three hide the video, show it and hide it again with nothing
    // selected: "a" leaves a.jpg, the empty text leaves all four, "b" leaves b.png.
    const std::vector<Case> cases = {
        {"nothing", {}, std::nullopt, false, {}},
        {"one image", {"a.jpg"}, std::nullopt, false, {}},
        {"a video", {"c.mp4"}, std::nullopt, false, {}},
        {"a text", {"d.txt"}, std::nullopt, false, {}},
        {"viewer", {}, QStringLiteral("c.mp4"), false, {}},
        {"compare", {"a.jpg", "b.png"}, std::nullopt, true, {}},
        {"filtered out", {"a.jpg"}, std::nullopt, false, QStringLiteral("d")},
        {"nothing shown", {}, std::nullopt, false, QStringLiteral("zzz")},
        // More selected than there are videos, with and without the video.
        {"everything", {"a.jpg", "b.png", "c.mp4", "d.txt"}, std::nullopt, false, {}},
        {"all but the video", {"a.jpg", "b.png", "d.txt"}, std::nullopt, false, {}},
        {"selected video filtered out", {"a.jpg", "c.mp4", "d.txt"}, std::nullopt, false, QStringLiteral("a")},
        // A remembered answer must follow the displayed list.
        {"video filtered out", {}, std::nullopt, false, QStringLiteral("a")},
        {"video shown again", {}, std::nullopt, false, {}},
        {"video filtered out again", {}, std::nullopt, false, QStringLiteral("b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compare and viewer are cleared before the new search, so that neither carries over from
        // the previous case.
        state->setCompareImages(std::nullopt);
        state->setViewerImage(std::nullopt);
        state->setSearchText(c.search);
        QSet<QString> ids;
        for (const QString& n : c.selected)
            ids << file(n);
        // Set even when empty, which drops the previous case's selection. It follows the search,
        // so a case can select a file the search has hidden: "filtered out" selects a.jpg while
        // only d.txt is shown.
        state->setSelection(ids);
        if (c.viewer)
            state->setViewerImage(record(*c.viewer));
        if (c.compare)
            state->setCompareImages(AppState::ComparePair{record("a.jpg"), record("b.png")});
        // The expected value is the list itself, not a constant in the table, so these checks
        // prove agreement between the two and not that either list is right.
        EXPECT_EQ(state->hasBatchTargets(), !state->batchTargets().isEmpty());
        EXPECT_EQ(state->hasVideoCompressTargets(), !state->videoCompressTargets().isEmpty());
        EXPECT_EQ(state->hasAlbumTargets(), !state->albumTargets().isEmpty());
        EXPECT_EQ(state->hasViewableImages(), !state->viewableImages().isEmpty());
    }
    state->setSearchText({});
}

TEST_F(ShellStateTest, ClearRecentFoldersRemovesTheStoredKey)
{
    // The fixture's navigation has stored this key; without it the removal below would pass with
    // nothing to remove.
    ASSERT_TRUE(settings->contains(QStringLiteral("recentFolders")));
    QSignalSpy changed(state.get(), &AppState::recentFoldersChanged);
    state->clearRecentFolders();
    EXPECT_TRUE(state->recentFolders().isEmpty());
    // The key itself has to go: an empty list left in the settings would fail here.
    EXPECT_FALSE(settings->contains(QStringLiteral("recentFolders")));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ShellStateTest, PrintsImagesOnlyAndReportsFailures)
{
    // The video and the text file must be turned away before the printer is called, so the stub
    // records nothing.
    state->printImage(record(QStringLiteral("c.mp4")));
    state->printImage(record(QStringLiteral("d.txt")));
    EXPECT_TRUE(printed.isEmpty());

    state->printImage(record(QStringLiteral("a.jpg")));
    EXPECT_EQ(printed, QStringList{file(QStringLiteral("a.jpg"))});
    EXPECT_EQ(prompts.count(QStringLiteral("showWarning")), 0);

    printError = QStringLiteral("无法读取这张图片");
    state->printImage(record(QStringLiteral("b.png")));
    ASSERT_EQ(prompts.count(QStringLiteral("showWarning")), 1);
    // The prompt recorder keeps the warning's two texts in paths: first the headline naming the
    // file, then the printer's own error.
    EXPECT_EQ(prompts.calls.last().paths, (QStringList{"无法打印“b.png”", "无法读取这张图片"}));

    AppState unprinted(dependencies());
    EXPECT_FALSE(unprinted.canPrint());
    unprinted.printImage(record(QStringLiteral("a.jpg")));
    // Still a.jpg and b.png: the stub records a path before it returns its error, so the failed
    // print counts, and the state without a printer added nothing.
    EXPECT_EQ(printed.size(), 2);
}

TEST_F(ShellStateTest, ShutdownStopsWorkAndStartsNothingNew)
{
    // Leaves a scan under way for the shutdown to interrupt. The second shutdown call checks that
    // repeating it does no harm.
    state->reload();
    state->shutdown();
    state->shutdown();
    EXPECT_TRUE(state->isShutDown());
    // The scan running at shutdown is dropped; a later reload starts none.
    QSignalSpy applied(state.get(), &AppState::scanApplied);
    // Waiting for quiet gives both the interrupted scan and this refused one time to report before
    // the count is read.
    state->reload();
    waitForQuiet(*state);
    EXPECT_EQ(applied.count(), 0);
}

TEST_F(ShellStateTest, WindowTitleNamesTheAlbumOrTheFolder)
{
    EXPECT_EQ(mainWindowTitle(*state), QStringLiteral("Lumvex \u2014 Pictures"));

    const QString strange = makeFolder(QStringLiteral("a\nb & c"));
    navigateAndWait(*state, strange);
    // A line break is legal in a folder name but would split the title, so it shows as U+FFFD; the
    // ampersand stays as it is.
    EXPECT_EQ(mainWindowTitle(*state), QStringLiteral("Lumvex \u2014 a\uFFFDb & c"));

    const QString longName = makeFolder(QString(300, QChar(0x56FE)));
    navigateAndWait(*state, longName);
    const QString title = mainWindowTitle(*state);
    EXPECT_EQ(title.size(), QStringLiteral("Lumvex \u2014 ").size() + 60);
    EXPECT_TRUE(title.contains(QChar(0x2026)));

    // The last folder was reached just before, so this also shows that an open album takes
    // precedence over it in the title.
    state->openAlbum(database->createAlbum(QStringLiteral("旅行")));
    EXPECT_EQ(mainWindowTitle(*state), QStringLiteral("Lumvex \u2014 旅行"));

    // With neither a folder nor an album, the separator goes too and the application name stands
    // alone.
    AppState empty(dependencies());
    EXPECT_EQ(mainWindowTitle(empty), QStringLiteral("Lumvex"));
}

// Titles name home and the standard folders as the sidebar does, the root
// "/", any other folder (a pinned one too) by its name, an album by its name:
// the window title, the content headers' title and the viewer bars' back key.
TEST_F(ShellStateTest, TitlesUseTheSidebarsNames)
{
    const QString home = makeFolder(QStringLiteral("home/ann"));
    const QString pictures = makeFolder(QStringLiteral("home/ann/Pictures"));
    const QString pinned = makeFolder(QStringLiteral("home/ann/Trips"));
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // qgetenv returns an empty value for an unset variable as well as an empty one, so whether it
    // existed is remembered separately for the restore.
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    // Home and the standard folders are recognised by path, so HOME must point into the test's
    // tree before the titles are read.
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("no-config")).toUtf8()); // no folder list: the defaults
    state->pinFolder(pinned);
    const Album album = database->createAlbum(QStringLiteral("旅行"));
    struct Row {
        const char* name;
        std::function<void()> open;
        QString title;
    } rows[] = {
        {"home", [&] { navigateAndWait(*state, home); }, QStringLiteral("主目录")},
        {"Pictures", [&] { navigateAndWait(*state, pictures); }, QStringLiteral("图片")},
        {"the root", [&] { navigateAndWait(*state, QStringLiteral("/")); }, QStringLiteral("/")},
        {"a pinned folder", [&] { navigateAndWait(*state, pinned); }, QStringLiteral("Trips")},
        {"an album", [&] { state->openAlbum(album); }, QStringLiteral("旅行")},
    };
    // The rows run in turn on one state, so each title must replace the one before it. The album
    // comes last, while a folder is already open.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.open();
        EXPECT_EQ(mainWindowTitle(*state), QStringLiteral("Lumvex \u2014 ") + row.title);
        EXPECT_EQ(BrowsingSummary::title(*state), row.title);
        EXPECT_EQ(BrowsingSummary::backTitle(*state), row.title);
    }
    // The environment belongs to the whole process; left changed, it would point later tests at
    // this test's folders.
    qputenv("HOME", oldHome);
    if (hadConfig)
        qputenv("XDG_CONFIG_HOME", oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

// The window lists the last folder after its first paint, unless files
// opened from outside chose a folder first.
TEST_F(ShellStateTest, ReopenLastFolderOnlyWhenNothingIsShown)
{
    const QString other = makeFolder(QStringLiteral("Other"), {QStringLiteral("x.jpg")});
    AppState later(dependencies());
    // Construction alone opens nothing, even with a last folder stored; that takes the explicit
    // call below.
    EXPECT_FALSE(later.currentFolder());
    later.reopenLastFolder();
    ASSERT_TRUE(waitUntil([&] { return later.currentFolder() == folder; })); // stored by the fixture's navigation
    waitForScan(later);

    AppState chosen(dependencies());
    navigateAndWait(chosen, other);
    chosen.reopenLastFolder();
    EXPECT_EQ(chosen.currentFolder(), other);
}
