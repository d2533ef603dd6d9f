/*
 * Drives a BrowserCoreView through its AppState: the tests change the folder, search, view mode or
 * selection, then read back the page, the grid's count, the focus or the info panel. The first
 * test builds state, layout and view by hand so that it can see the page before any folder is
 * opened, while the second relies on the fixture's open(). State carries over from step to step
 * within a test, so the order of the steps matters.
 */
#include "ListTestSupport.h"
#include "Views/MainWindow/ThumbnailGridView.h"

using namespace TestSupport;

// Which page the browser shows for the folder's content and the search.
TEST_F(ListFixture, PagesFollowTheFolder)
{
    const QString empty = makeFolder(QStringLiteral("empty"));
    // This leaves parent with one subfolder and no files, a folder that must show the grid and not
    // the empty page.
    const QString onlyFolders = makeFolder(QStringLiteral("parent/child"));
    const QString files = makeFolder(QStringLiteral("files"), {QStringLiteral("a.jpg")});
    makeFolder(QStringLiteral("files/sub"));

    state = std::make_unique<AppState>(dependencies());
    layout = std::make_unique<MainWindowLayout>(settings.get());
    view = std::make_unique<BrowserCoreView>(*state, *layout, *settings, 0);
    EXPECT_EQ(view->page(), BrowserCoreView::Page::Start);

    const struct {
        QString folder;
        QString search;
        BrowserCoreView::Page page;
    } cases[] = {
        {empty, {}, BrowserCoreView::Page::EmptyFolder},
        {path(QStringLiteral("parent")), {}, BrowserCoreView::Page::Grid},
        {files, {}, BrowserCoreView::Page::Grid},
        {files, QStringLiteral("zzz"), BrowserCoreView::Page::NoMatch},
    };
    for (const auto& c : cases) {
        navigateAndWait(*state, c.folder);
        state->setSearchText(c.search);
        // Events queued by the search change run before the refresh, so the page read below
        // reflects them.
        QCoreApplication::processEvents();
        view->refreshNow();
        EXPECT_EQ(view->page(), c.page) << c.folder.toStdString() << " " << c.search.toStdString();
    }
    // The grid holds the subfolder and the file; list mode shows the list.
    state->setSearchText({});
    // The state is still in files after the last case, and with the search zzz cleared, a.jpg and
    // sub make up the count of 2.
    view->refreshNow();
    EXPECT_EQ(view->gridView()->count(), 2);
    state->setViewMode(AppState::ViewMode::List);
    view->refreshNow();
    EXPECT_EQ(view->page(), BrowserCoreView::Page::List);
    (void)onlyFolders;
}

// Writing a selection moves the focus onto the first selected file in
// display order, never a hash-order pick; the properties key toggles twice back.
TEST_F(ListFixture, SelectionWriteMovesFocusInDisplayOrder)
{
    QStringList names;
    // Padding to two digits gives f00 to f29, so name order and numeric order agree.
    for (int i = 0; i < 30; ++i)
        names << QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    const QString folder = makeFolder(QStringLiteral("f"), names);
    open(folder, AppState::ViewMode::List);
    const BrowserCallbacks cb = view->makeCallbacks();
    QSet<QString> chosen;
    // Twenty names go in from f29 down to f10; QSet keeps no order, so f10 can only come out first
    // by display order.
    for (int i = 29; i >= 10; --i)
        chosen.insert(folder + QStringLiteral("/f%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    cb.setSelection(chosen);
    EXPECT_EQ(state->focusedID(), folder + QStringLiteral("/f10.jpg"));

    const bool visible = state->isInfoPanelVisible();
    cb.onKeyCommand({BrowserKeyCommand::Kind::Properties});
    EXPECT_NE(state->isInfoPanelVisible(), visible);
    cb.onKeyCommand({BrowserKeyCommand::Kind::Properties});
    EXPECT_EQ(state->isInfoPanelVisible(), visible);
}
