/*
 * Drives a whole application over a temporary home and checks what its main window does with keys,
 * menus, panes, sizes and drags. A test fills in the options, moves them into start() and then
 * either changes the shared AppState or sends input to a widget. State changes reach the widgets
 * through the event loop, so settle() or waitUntil() stands between most actions and their checks.
 * Results are read back from the widgets, the state, the scripted prompts, the stored settings and
 * the files on disk. Options have to be complete before start(), because the application is built
 * from them there.
 */
#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "Views/Common/ThemeColor.h"

#include "App/AppNotifications.h"
#include "Platform/ProcessMemory.h"
#include "Views/MainWindow/Sidebar/SidebarResizeHandle.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>
#include <QToolBar>

using namespace TestSupport;

namespace {

// Gives the titles in menu bar order, so comparing the list checks the order and the number of
// menus as well as their texts.
QStringList menuTitles(MainWindow* window)
{
    QStringList out;
    for (QAction* a : window->menuBar()->actions())
        out << a->text();
    return out;
}

} // namespace

// Files handed over before the window shows are opened once it shows; the
// Delete key and Ctrl+Backspace trash the selected file after asking, and
// Ctrl+Z puts it back.
TEST_F(ShellFixture, KeysTrashTheFileOpenedFromOutsideAndUndoRestoresIt)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    LumvexApp::Options o = options();
    // Only a.jpg is handed over, yet the window title below names its folder: opening a file shows
    // the folder and selects the file in it.
    o.paths = {folder + QStringLiteral("/a.jpg")};
    MainWindow* window = start(std::move(o));
    // Opening runs after start() has returned. A selection that is no longer empty is the sign
    // that the handed-over file has been found and chosen.
    ASSERT_TRUE(waitUntil([&] { return !app->state()->selection().isEmpty(); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumvex \u2014 Pics"));

    // Both keys run the same round on the same file, so each pass has to end with a.jpg back in
    // place and nothing left in the Trash.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Backspace)}) {
        SCOPED_TRACE(key.toString().toStdString());
        // Selected anew in each pass, since the file was trashed and restored in the one before.
        // The menus are then refreshed so that the key meets actions matching this selection.
        app->state()->setSelection({folder + QStringLiteral("/a.jpg")});
        window->refreshMenus();
        // One scripted answer for each expected question, queued before the key is sent because
        // the question comes up while the key is being handled.
        prompts.trashAnswers.push_back(true);
        QTest::keySequence(window, key);
        // The file can be gone before the operation has finished, so both are awaited. Otherwise
        // the undo below could arrive while trashing is still under way.
        ASSERT_TRUE(waitUntil([&] { return !QFile::exists(folder + QStringLiteral("/a.jpg")) && !app->state()->isTrashing(); }));
        EXPECT_EQ(home->trashedNames(), QStringList{QStringLiteral("a.jpg")});

        window->refreshMenus();
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(folder + QStringLiteral("/a.jpg")) && !app->state()->isTrashing(); }));
        EXPECT_TRUE(home->trashedNames().isEmpty());
        // Restoring the file can start a scan of the folder. Waiting for it keeps a late result
        // from changing the selection that the next pass sets.
        ASSERT_TRUE(waitUntil([&] { return !app->state()->isScanning(); }));
    }
    // Two passes, two questions: putting a file back asks nothing.
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 2);
}

// A focused text field keeps Delete, Ctrl+Backspace and Ctrl+Z.
TEST_F(ShellFixture, TextFieldKeepsItsEditingKeys)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("a.jpg")});
    LumvexApp::Options o = options();
    // The field takes the header's place in the window, so its keys compete with the real menu
    // shortcuts. The object name is how the test finds it again after the window has taken it
    // over.
    o.panes.header = [](const PaneContext&) -> QWidget* {
        auto* field = new QLineEdit(QStringLiteral("abc"));
        field->setObjectName(QStringLiteral("field"));
        return field;
    };
    MainWindow* window = start(std::move(o));
    app->state()->navigateTo(folder);
    ASSERT_TRUE(waitUntil([&] { return app->state()->displayedImages().size() == 1; }));
    // With a file selected, Delete would have something to trash. Without this, the absence of a
    // question below would prove nothing about the field.
    app->state()->setSelection({folder + QStringLiteral("/a.jpg")});
    window->refreshMenus();

    auto* field = window->findChild<QLineEdit*>(QStringLiteral("field"));
    ASSERT_TRUE(field);
    field->setFocus();
    // The position decides the result: at 0, Delete takes the "a" of "abc", and Ctrl+Backspace
    // finds nothing before the cursor to remove, which leaves "bc".
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keySequence(field, QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    EXPECT_EQ(field->text(), QStringLiteral("bc"));
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 0);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a.jpg")));

    // The edit menu routes to the field.
    EXPECT_TRUE(window->commands().trigger(QStringLiteral("edit.selectAll")));
    EXPECT_EQ(field->selectedText(), QStringLiteral("bc"));
    EXPECT_EQ(app->state()->selection().size(), 1);
}

// Started without any pane factories, so the actions listed first have nothing to open and must be
// disabled, while opening a folder and quitting still work.
TEST_F(ShellFixture, MenuBarAndUnbuiltFeaturesGreyed)
{
    MainWindow* window = start(options());
    EXPECT_EQ(menuTitles(window), (QStringList{"文件", "编辑", "显示", "图片", "前往", "帮助"}));
    for (const char* id : {"image.watermark", "image.batchWatermark", "image.videoCompress", "image.markup",
                           "image.compare", "image.slideshow", "edit.settings", "help.checkForUpdates"})
        EXPECT_FALSE(window->action(QString::fromLatin1(id))->isEnabled()) << id;
    // The diagnostics need no pane: always there.
    EXPECT_TRUE(window->action(QStringLiteral("help.exportDiagnostics"))->isEnabled());
    EXPECT_TRUE(window->action(QStringLiteral("file.openFolder"))->isEnabled());
    EXPECT_TRUE(window->action(QStringLiteral("file.quit"))->isEnabled());
    // Without auto-repeat a held Delete key triggers the action once instead of asking about one
    // file after another.
    EXPECT_FALSE(window->action(QStringLiteral("file.trash"))->autoRepeat());
    // An application-wide shortcut also works while another window of the application is active,
    // not just the main one.
    EXPECT_EQ(window->action(QStringLiteral("go.up"))->shortcutContext(), Qt::ApplicationShortcut);
}

// Feedback needs somewhere to go: an address or a home page.
TEST_F(ShellFixture, FeedbackIsOfferedOnlyWithSomewhereToGo)
{
    const struct {
        const char* address;
        const char* homePage;
        bool enabled;
    } cases[] = {
        {"", "", false},
        {"bugs@example.org", "", true},
        {"", "https://example.org/lumvex", true},
        {"bugs@example.org", "https://example.org/lumvex", true},
    };
    for (const auto& c : cases) {
        LumvexApp::Options o = options();
        o.feedbackAddress = QString::fromLatin1(c.address);
        o.homePage = QString::fromLatin1(c.homePage);
        MainWindow* window = start(std::move(o));
        EXPECT_EQ(window->action(QStringLiteral("help.feedback"))->isEnabled(), c.enabled)
            << c.address << " " << c.homePage;
        // The old application must go before the next start(): assigning a new one there would
        // build it first, and for a moment two would share the same settings, database and layout.
        app.reset();
    }
}

TEST_F(ShellFixture, MinimumSizeFitsSmallScreens)
{
    // Each side is the smaller of 1040 × 640 and the available size, taken separately: 1280 × 600
    // keeps the width of 1040 but lowers the height to 600. An invalid size, as from an unknown
    // screen, gives the full minimum.
    EXPECT_EQ(MainWindow::minimumFor(QSize(2560, 1400)), QSize(1040, 640));
    EXPECT_EQ(MainWindow::minimumFor(QSize(960, 540)), QSize(960, 540));
    EXPECT_EQ(MainWindow::minimumFor(QSize(1280, 600)), QSize(1040, 600));
    EXPECT_EQ(MainWindow::minimumFor(QSize()), QSize(1040, 640));

    // The first window with its frame lies inside the available area: at
    // 1280 × 720 under a 30 px title bar the status bar stays on screen.
    const struct {
        // The frame's margins are left, top, right, bottom, and the expected rectangle excludes
        // them. In the third case 1000 - 30 leaves 970 for a height of 760, so the window starts
        // at 30 + (970 - 760) / 2 = 135; in the first only 690 is left, so the height shrinks to
        // that and the top is 30.
        QRect available;
        QMargins frame;
        QRect expected;
    } cases[] = {
        {{0, 0, 1280, 720}, {0, 30, 0, 0}, {40, 30, 1200, 690}},
        {{0, 27, 1280, 693}, {1, 30, 1, 1}, {40, 57, 1200, 662}},
        {{0, 0, 1600, 1000}, {0, 30, 0, 0}, {200, 135, 1200, 760}},
        {{1920, 0, 960, 540}, {0, 30, 0, 0}, {1920, 30, 960, 510}},
        {{0, 0, 1280, 720}, {}, {40, 0, 1200, 720}},
    };
    for (const auto& c : cases) {
        const QRect placed = MainWindow::initialGeometry(c.available, c.frame);
        EXPECT_EQ(placed, c.expected) << c.available.width() << "x" << c.available.height();
        EXPECT_TRUE(c.available.contains(placed.marginsAdded(c.frame)));
        // The height may fall below 640 only where the screen itself has less to give, as in the
        // 540 px case, where 540 - 30 leaves 510.
        EXPECT_GE(placed.height(), std::min(640, c.available.height() - c.frame.top() - c.frame.bottom()));
    }
}

// A resize of the shown window keeps the allocator's large blocks for the
// next step until the window has rested; a window gone mid-resize gives
// them back too.
TEST_F(ShellFixture, ResizingHoldsLargeBlocksUntilTheWindowRests)
{
    LumvexApp::Options o = options();
    o.panes = allPanes();
    MainWindow* window = start(std::move(o));
    settle();
    // Showing the window may itself count as a resize, so the test first waits for the blocks to
    // be given back. Only then do the checks below speak of its own resizes.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessMemory::holdsLargeBlocks(), 3000);
    // Small steps in quick succession, like a drag of the window's edge. The blocks must still be
    // held after the events of each step have been handled.
    for (int width : {1100, 1104, 1108}) {
        window->resize(width, 700);
        settle();
        EXPECT_TRUE(ProcessMemory::holdsLargeBlocks()) << width;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessMemory::holdsLargeBlocks(), 3000);

    window->resize(1200, 700);
    // Checked before any turn of the event loop: the hold begins within the resize itself. It must
    // be in force here, or the release below would have nothing to show.
    ASSERT_TRUE(ProcessMemory::holdsLargeBlocks());
    // Destroyed before the window could rest, so no later turn can do the release; it has to have
    // happened by the time reset() returns.
    app.reset();
    EXPECT_FALSE(ProcessMemory::holdsLargeBlocks());
}

// Opening the viewer hides the header and offers 返回 and the information
// panel; comparing offers only 返回, which goes back to the viewer.
TEST_F(ShellFixture, ToolbarFollowsViewerCompareAndEditing)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    LumvexApp::Options o = options();
    o.panes = allPanes();
    MainWindow* window = start(std::move(o));
    AppState& s = *app->state();
    s.navigateTo(folder);
    ASSERT_TRUE(waitUntil([&] { return s.displayedImages().size() == 2; }));
    ClassicShell* shell = classic(window);
    ASSERT_TRUE(shell);
    // isVisible() also needs every parent to be shown, so it tells what is really on screen. The
    // lookup is not checked for null: a name passed here has to be one that allPanes() gives.
    auto visible = [&](const char* name) { return window->findChild<QWidget*>(QString::fromLatin1(name))->isVisible(); };

    EXPECT_TRUE(visible("header"));
    EXPECT_FALSE(shell->backAction()->isVisible());
    EXPECT_FALSE(shell->infoPanelAction()->isVisible());

    s.openViewer(s.displayedImages()[0]);
    settle();
    EXPECT_FALSE(visible("header"));
    EXPECT_TRUE(visible("viewer"));
    EXPECT_TRUE(visible("sidebar"));
    EXPECT_TRUE(shell->backAction()->isVisible());
    EXPECT_TRUE(shell->infoPanelAction()->isVisible());
    EXPECT_EQ(shell->infoPanelAction()->toolTip(), QStringLiteral("隐藏信息面板"));

    // While editing, the button stays in the toolbar but is disabled, and its tip gives the
    // reason. The panel itself is folded away.
    s.setEditingImage(true);
    settle();
    EXPECT_FALSE(shell->infoPanelAction()->isEnabled());
    EXPECT_EQ(shell->infoPanelAction()->toolTip(), QStringLiteral("编辑时信息面板自动收起"));
    EXPECT_FALSE(visible("infoPanel"));
    s.setEditingImage(false);

    // The comparison opens over the viewer and leaves the viewer's image set, which is what the
    // first step back returns to.
    s.setCompareImages(AppState::ComparePair{s.displayedImages()[0], s.displayedImages()[1]});
    settle();
    EXPECT_TRUE(visible("compare"));
    EXPECT_TRUE(shell->backAction()->isVisible());
    EXPECT_FALSE(shell->infoPanelAction()->isVisible());
    // Each trigger takes off one layer: the first ends the comparison and keeps the viewer, the
    // second closes the viewer and uncovers the browser.
    shell->backAction()->trigger();
    settle();
    EXPECT_FALSE(s.compareImages());
    EXPECT_TRUE(s.viewerImage());
    shell->backAction()->trigger();
    settle();
    EXPECT_FALSE(s.viewerImage());
    EXPECT_TRUE(visible("browser"));

    shell->sidebarAction()->trigger();
    settle();
    EXPECT_FALSE(visible("sidebar"));
    EXPECT_FALSE(shell->resizeHandle()->isVisible());
    EXPECT_EQ(shell->sidebarAction()->toolTip(), QStringLiteral("显示侧栏"));
    // Unlike a width being dragged, the sidebar's visibility is stored as soon as it is switched.
    EXPECT_EQ(defaults->value(QStringLiteral("sidebarVisible")), QVariant(false));
}

TEST_F(ShellFixture, SplitterKeepsBrowserAndInfoPanelWithinLimits)
{
    LumvexApp::Options o = options();
    o.panes = allPanes();
    MainWindow* window = start(std::move(o));
    window->resize(1200, 700);
    QSplitter* split = classic(window)->splitter();
    settle();
    // Requests from none to far too much: 0 and 100 ask for a tiny panel, and 2000 even makes the
    // browser's share negative. The splitter must bring them all back within the limits of both
    // sides.
    for (int infoWidth : {0, 100, 200, 500, 2000}) {
        split->setSizes({split->width() - infoWidth, infoWidth});
        settle();
        const QList<int> sizes = {window->findChild<QWidget*>(QStringLiteral("browser"))->width(),
                                  window->findChild<QWidget*>(QStringLiteral("infoPanel"))->width()};
        EXPECT_GE(sizes[0], ClassicShell::browserMinWidth) << infoWidth;
        EXPECT_GE(sizes[1], ClassicShell::infoPanelMinWidth) << infoWidth;
        EXPECT_LE(sizes[1], ClassicShell::infoPanelMaxWidth) << infoWidth;
    }

    // A visible 1-pixel divider in the divider colour between the two.
    QSplitterHandle* handle = split->handle(1);
    // A splitter's handle 1 lies between its first and second widget; Qt keeps handle 0 hidden.
    ASSERT_TRUE(handle && handle->isVisible());
    EXPECT_EQ(split->handleWidth(), 1);
    const QImage drawn = handle->grab().toImage();
    const QPoint middle = handle->contentsRect().center();
    const QColor line = ThemeColor::color(LumvexTheme::Token::line, handle);
    const QColor shown = drawn.pixelColor(middle);
    // The line colour may be translucent, so the expected red is window × (1 - alpha) + line ×
    // alpha. With a window red of 1.0, a line red of 0 and an alpha of 0.1, that is 0.9.
    QColor expected = split->palette().color(QPalette::Window);
    // The line over the window background.
    expected.setRedF(expected.redF() * (1 - line.alphaF()) + line.redF() * line.alphaF());
    EXPECT_NE(shown, split->palette().color(QPalette::Window));
    // The tolerance of 0.02 is about 5 of 255 steps, enough for the rounding of a blend to 8 bits.
    EXPECT_NEAR(shown.redF(), expected.redF(), 0.02);
}

// Dragging clamps to 160…320, stores at release only; hiding the handle mid
// drag leaves no cursor behind and the width unstored.
TEST_F(ShellFixture, SidebarHandleClampsStoresAtReleaseAndSurvivesHiding)
{
    LumvexApp::Options o = options();
    o.panes = allPanes();
    MainWindow* window = start(std::move(o));
    SidebarResizeHandle* handle = classic(window)->resizeHandle();
    ASSERT_TRUE(handle->isVisible());
    EXPECT_EQ(handle->cursor().shape(), Qt::SplitHCursor);
    const QPoint centre = handle->rect().center();

    QTest::mousePress(handle, Qt::LeftButton, {}, centre);
    // Built by hand so that the move carries the held left button and a global position 500 px to
    // the right. sendEvent() delivers it before returning, so the width can be checked at once.
    QMouseEvent move(QEvent::MouseMove, centre + QPoint(500, 0), handle->mapToGlobal(centre + QPoint(500, 0)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    EXPECT_EQ(layout->sidebarWidth(), 320);
    // The layout already has the new width during the drag, but the settings must not contain one
    // until the button is released.
    EXPECT_FALSE(defaults->contains(QStringLiteral("sidebarWidth")));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, centre + QPoint(500, 0));
    EXPECT_EQ(defaults->value(QStringLiteral("sidebarWidth")).toDouble(), 320.0);
    settle();
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("sidebar"))->width(), 320);

    // The centre is in the handle's own coordinates, so it still hits the handle after the first
    // drag has moved it.
    QTest::mousePress(handle, Qt::LeftButton, {}, centre);
    QMouseEvent left(QEvent::MouseMove, centre - QPoint(900, 0), handle->mapToGlobal(centre - QPoint(900, 0)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &left);
    EXPECT_EQ(layout->sidebarWidth(), 160);
    EXPECT_TRUE(handle->isDragging());
    // Hiding the handle ends the drag without a release. The layout keeps the 160 it had reached,
    // while the settings still hold the 320 stored by the first drag.
    layout->setSidebarVisible(false);
    settle();
    EXPECT_FALSE(handle->isVisible());
    EXPECT_FALSE(handle->isDragging());
    // A null override cursor means that none is left on the application's stack; one left behind
    // would show over all its windows.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(layout->sidebarWidth(), 160);
    EXPECT_EQ(defaults->value(QStringLiteral("sidebarWidth")).toDouble(), 320.0);
}

// A flag asking for a pane or sheet that does not exist is cleared on the
// next turn, not inside the state's call.
TEST_F(ShellFixture, RequestsForMissingPanesAndSheetsAreCleared)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    // No pane factories are given, so each request below asks for something that cannot be shown.
    start(options());
    AppState& s = *app->state();
    s.navigateTo(folder);
    ASSERT_TRUE(waitUntil([&] { return s.displayedImages().size() == 2; }));

    s.openViewer(s.displayedImages()[0]);
    s.setBatchSheetPresented(true);
    s.setVideoCompressSheetPresented(true);
    s.setCompareImages(AppState::ComparePair{s.displayedImages()[0], s.displayedImages()[1]});
    s.openWatermarkEditor(s.displayedImages()[0]);
    // No event has been handled since the requests, so the flags must still be set: code that has
    // just set one can rely on it until it returns to the event loop.
    EXPECT_TRUE(s.viewerImage());
    EXPECT_TRUE(s.isBatchSheetPresented());
    settle();
    EXPECT_FALSE(s.viewerImage());
    EXPECT_FALSE(s.compareImages());
    EXPECT_FALSE(s.isBatchSheetPresented());
    EXPECT_FALSE(s.isVideoCompressSheetPresented());
    EXPECT_FALSE(s.watermarkEditorRequest());
    // The watermark request must not leave an empty window behind either; the main window is the
    // only one registered.
    EXPECT_EQ(app->windows().keys(), QStringList{QStringLiteral("main")});
}

// A watermark request opens one window per image; asking again raises it.
TEST_F(ShellFixture, WatermarkEditorWindowsOnePerImage)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("a.jpg")});
    LumvexApp::Options o = options();
    // Counts how often an editor is really built. The factory holds this local by reference, so it
    // may run only while the test body does.
    int made = 0;
    o.panes.watermarkEditor = [&made](const PaneContext&, const QString& path) -> QWidget* {
        ++made;
        return new QLabel(path);
    };
    start(std::move(o));
    AppState& s = *app->state();
    s.navigateTo(folder);
    ASSERT_TRUE(waitUntil([&] { return s.displayedImages().size() == 1; }));
    // The second pass asks for the same image. The request has to be cleared after each pass,
    // while the editor from the first is used again, so the count stays at 1.
    for (int i = 0; i < 2; ++i) {
        s.openWatermarkEditor(s.displayedImages()[0]);
        settle();
        EXPECT_FALSE(s.watermarkEditorRequest());
    }
    EXPECT_EQ(made, 1);
    // The registry key is derived from the image's full path, which is what ties one window to one
    // image.
    EXPECT_TRUE(app->windows().window(WindowRegistry::watermarkEditorKey(folder + QStringLiteral("/a.jpg"))));
}
