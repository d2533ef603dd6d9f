/*
 * Drives a thumbnail grid with synthetic mouse, key, menu and drop events and checks what reaches
 * the state object, the disk and the screen. A harness closes the loop: the grid's callbacks call
 * operations on the state, the state's signals mark the harness dirty, and a zero timer later
 * copies the state back into the grid as fresh inputs. A test must therefore let the event loop
 * run between changing the state and reading the grid. The fixture owns the state and the harness
 * that refers to it. Later tests cover drops, thumbnail requests that race with changing tiles,
 * tile sizes, folder decorations and scrolled pixels.
 */
#include "App/State/AppStateFilesSupport.h"
#include "Platform/PosixFile.h"
#include "Services/ThumbnailCache.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <utility>

namespace {

// The grid wired to a real state object as the browser wires it: inputs
// from the state after a coalesced refresh, callbacks into its operations.
struct GridHarness {
    // Borrowed, not owned: the state has to outlive the harness, which is why the fixture's
    // teardown resets the harness first.
    AppState& state;
    ThumbnailCache cache;
    // Declared after the cache it is built with, so it would be destroyed before the cache even
    // without the explicit reset in the destructor.
    std::unique_ptr<ThumbnailGridView> grid;
    // True from the first state signal until the refresh it scheduled runs; signals in between add
    // no further timer.
    bool dirty = false;
    // One entry for each drag the grid tried to start, holding its URLs in the order the grid gave
    // them.
    QList<QList<QUrl>> drags;
    QStringList opened;
    // As a build with every window; tests take panes away.
    MenuCommands::Features features = MenuCommands::Features::all();

    // The grid gets its first inputs before it is shown, so its first layout already has the
    // state's folders and images. After that it hears of changes only through the connected
    // signals or a direct call to refresh().
    GridHarness(AppState& s, const QString& cacheDir, int limit = ThumbnailCache::kDefaultLimit)
        : state(s)
        , cache(cacheDir, limit)
    {
        BrowserCallbacks c;
        c.setSelection = [this](const QSet<QString>& ids) { state.setSelection(ids); };
        c.setFolderSelection = [this](const QSet<QString>& f) { state.setSelectedFolders(f); };
        c.setFocusedID = [this](const std::optional<QString>& id) { state.setFocusedID(id); };
        c.onNavigateToFolder = [this](const QString& f) { state.navigateTo(f); };
        c.onActivate = [this](const ImageRecord& r) { opened << r.filename; };
        c.onSelectAll = [this] { state.selectAll(); };
        c.onTrash = [this](const QSet<QString>& ids) { state.trash(ids); };
        c.onCopy = [this](const QSet<QString>& ids, const QSet<QString>& f) { state.copyToPasteboard(ids, f); };
        c.onRename = [this](const QString& id) { state.promptRename(id); };
        c.onDropFiles = [this](const QList<QUrl>& urls, const QString& folder, bool copy) {
            state.dropFiles(urls, folder, copy);
        };
        c.onTypeSelect = [this](const QString& text) { return state.typeSelect(text, true); };
        c.isFolderPinned = [this](const QString& f) { return state.isPinned(f); };
        grid = std::make_unique<ThumbnailGridView>(c, cache);
        grid->resize(600, 500);
        // Takes the place of a platform drag: the URLs are recorded and the call returns at once,
        // so a test can go on to send the release itself.
        grid->setDragStarter([this](const QList<QUrl>& urls, const QPixmap&) { drags << urls; });
        // The grid is the context object of each connection, so destroying it also cuts the
        // signals and no lambda runs against a harness that is going away.
        for (auto signal : {&AppState::selectionChanged, &AppState::selectedFoldersChanged, &AppState::focusedIDChanged,
                            &AppState::displayedImagesChanged, &AppState::subfoldersChanged,
                            &AppState::thumbnailItemWidthChanged})
            QObject::connect(&state, signal, grid.get(), [this] { markDirty(); });
        refresh();
        grid->show();
    }
    // Members are destroyed in reverse order, so without this the lists declared after the grid
    // would go first, while the grid's callbacks can still write to them.
    ~GridHarness() { grid.reset(); }

    // Folds a burst of signals into one refresh. When a test sets the files and then the folders
    // without running the event loop, the first signal starts the timer, the second returns early,
    // and the grid sees both changes in a single setInputs call.
    void markDirty()
    {
        if (dirty)
            return;
        dirty = true;
        QTimer::singleShot(0, grid.get(), [this] { refresh(); });
    }
    // The flag is cleared before the inputs are handed over, so a state change signalled from
    // inside setInputs schedules another refresh instead of being swallowed.
    void refresh()
    {
        dirty = false;
        BrowserInputs in;
        in.folders = state.subfolders();
        in.images = state.displayedImages();
        in.selection = state.selection();
        in.allImagesSelected = state.selectionIsAllDisplayed();
        in.folderSelection = state.selectedFolders();
        in.focusedID = state.focusedID();
        in.itemWidth = state.thumbnailItemWidth();
        in.currentFolder = state.currentFolder();
        // Comes from the harness and not from the state, so no signal announces a change: a test
        // that alters the features has to call refresh() itself.
        in.features = features;
        grid->setInputs(in);
    }
    // One pass of the event loop is enough for a pending zero-timer refresh. It does not wait for
    // decodes or file work on other threads; those need waitUntil or the waitFor helpers.
    static void settle() { QCoreApplication::processEvents(); }

    // In viewport coordinates, as mouse() expects; the value goes stale when the grid scrolls or
    // lays its tiles out again.
    QPoint centre(int index) const { return grid->visualRect(index).center(); }
    // Searches the inputs the grid holds now, so call it after settle() and look the index up
    // again once the list has changed. A missing name is a non-fatal failure: the caller carries
    // on with -1.
    int indexOf(const QString& filename) const
    {
        for (int i = 0; i < grid->count(); ++i)
            if (QFileInfo(indexPath(i)).fileName() == filename)
                return i;
        ADD_FAILURE() << "no tile " << filename.toStdString();
        return -1;
    }
    // Folders take the first indexes and images follow. With two folders, index 1 is folders[1]
    // and index 5 is images[5 - 2], that is images[3]. The index is not checked, so it must be
    // below the grid's count.
    QString indexPath(int index) const
    {
        const BrowserInputs& in = grid->inputs();
        return index < in.folders.size() ? in.folders[index] : in.images[index - in.folders.size()].path;
    }
    // The event's own button is the left one for a press or release and none for a move, while
    // `held` is what stays down after the event. A release therefore passes NoButton, and so does
    // a move that is meant as hovering. The settle at the end brings the resulting selection back
    // into the grid before the next event.
    void mouse(QEvent::Type type, QPoint pos, Qt::KeyboardModifiers mods = {}, Qt::MouseButtons held = Qt::LeftButton)
    {
        QMouseEvent e(type, pos, grid->viewport()->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, mods);
        QApplication::sendEvent(grid->viewport(), &e);
        settle();
    }
    // The centre is asked for again before the release, because the press has already been settled
    // and may have moved the tile.
    void click(int index, Qt::KeyboardModifiers mods = {})
    {
        mouse(QEvent::MouseButtonPress, centre(index), mods);
        mouse(QEvent::MouseButtonRelease, centre(index), mods, Qt::NoButton);
    }
    // Reads the state and not the grid, so it shows what was written back through the callbacks.
    // The names are sorted because a QSet has no fixed order; selected folders are not included.
    QStringList selectedNames() const
    {
        QStringList out;
        for (const QString& id : state.selection())
            out << QFileInfo(id).fileName();
        out.sort();
        return out;
    }
};

// Returns void because ASSERT_TRUE needs that. A failed save ends only this helper, and the
// calling test runs on with the failure recorded.
void saveImage(const QString& path, QColor colour, int w = 300, int h = 200)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "JPEG"));
}

class ThumbnailGridViewTest : public FilesFixture {
protected:
    QString folder;
    std::unique_ptr<AppState> state;
    std::unique_ptr<GridHarness> h;

    // Folders "Alpha" and "Beta", then a.jpg … f.jpg.
    void open(int files = 6)
    {
        folder = makeFolder(QStringLiteral("photos"));
        QDir(folder).mkpath(QStringLiteral("Alpha"));
        QDir(folder).mkpath(QStringLiteral("Beta"));
        for (int i = 0; i < files; ++i)
            saveImage(folder + QStringLiteral("/%1.jpg").arg(QChar('a' + i)), QColor(40 * i, 90, 200));
        state = stateIn(folder);
        h = std::make_unique<GridHarness>(*state, path(QStringLiteral("thumbs")));
    }
    // The harness goes before the state it refers to, and both go before the base fixture cleans
    // up what they were built on.
    void TearDown() override
    {
        h.reset();
        state.reset();
        FilesFixture::TearDown();
    }
};

} // namespace

TEST_F(ThumbnailGridViewTest, ClicksWithModifiersWriteTheSelectionBack)
{
    open();
    // Two folders and six files. The indexes used below are Alpha 0, Beta 1, then a.jpg 2 up to
    // f.jpg 7.
    ASSERT_EQ(h->grid->count(), 8);
    h->click(h->indexOf("b.jpg"));
    EXPECT_EQ(h->selectedNames(), QStringList({"b.jpg"}));
    EXPECT_EQ(state->focusedID(), folder + "/b.jpg");

    h->click(h->indexOf("d.jpg"), Qt::ControlModifier);
    EXPECT_EQ(h->selectedNames(), QStringList({"b.jpg", "d.jpg"}));
    h->click(h->indexOf("b.jpg"), Qt::ControlModifier);
    EXPECT_EQ(h->selectedNames(), QStringList({"d.jpg"}));

    // The range runs from the anchor b.jpg at index 3 to f.jpg at index 7, five tiles, and
    // replaces the lone d.jpg. The anchor counts although the second Ctrl+click took b.jpg out of
    // the selection.
    h->click(h->indexOf("f.jpg"), Qt::ShiftModifier);
    // Ctrl+click made b the anchor.
    EXPECT_EQ(h->selectedNames(), QStringList({"b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}));

    // A folder tile alone, then the background clears everything.
    h->click(h->indexOf("Beta"));
    EXPECT_TRUE(state->selection().isEmpty());
    EXPECT_EQ(state->selectedFolders(), QSet<QString>({folder + "/Beta"}));
    // Eight tiles in rows of four leave the bottom right corner of the 600 by 500 grid empty, so
    // this press lands on the background.
    h->mouse(QEvent::MouseButtonPress, QPoint(590, 490));
    h->mouse(QEvent::MouseButtonRelease, QPoint(590, 490), {}, Qt::NoButton);
    EXPECT_TRUE(state->selection().isEmpty());
    EXPECT_TRUE(state->selectedFolders().isEmpty());
}

// Select all is shown without a lookup per file: what the clicks after it
// write back shows where the grid placed it.
TEST_F(ThumbnailGridViewTest, ClicksAfterSelectAllKeepTheRestAndTheFolder)
{
    open();
    state->setSelectedFolders({folder + "/Beta"});
    state->selectAll();
    h->settle();
    // The click has to start from the full set of six and take c.jpg out, leaving five. Were the
    // grid to treat its shorthand for "all" as an empty selection, the same click would write back
    // c.jpg alone.
    h->click(h->indexOf("c.jpg"), Qt::ControlModifier);
    EXPECT_EQ(h->selectedNames(), QStringList({"a.jpg", "b.jpg", "d.jpg", "e.jpg", "f.jpg"}));
    EXPECT_EQ(state->selectedFolders(), QSet<QString>({folder + "/Beta"}));
    EXPECT_FALSE(state->selectionIsAllDisplayed());
    // Shown from the lookups again, then back to everything.
    h->click(h->indexOf("a.jpg"), Qt::ControlModifier);
    EXPECT_EQ(h->selectedNames(), QStringList({"b.jpg", "d.jpg", "e.jpg", "f.jpg"}));
    state->selectAll();
    h->settle();
    // Ctrl+click on a folder adds it to Beta and leaves the six files selected: the two selections
    // are kept apart, and toggling in one must not clear the other.
    h->click(h->indexOf("Alpha"), Qt::ControlModifier);
    EXPECT_EQ(h->selectedNames(), QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}));
    EXPECT_EQ(state->selectedFolders(), QSet<QString>({folder + "/Alpha", folder + "/Beta"}));
}

// Repaints of the grid's viewport, gathered until taken.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* viewport) { viewport->installEventFilter(this); }
    // Runs the event loop until something has been painted, then hands over the region and starts
    // afresh. After two seconds without a paint it returns an empty region, so a `contains` check
    // on a tile then fails instead of hanging.
    QRegion take()
    {
        TestSupport::waitUntil([this] { return !m_region.isEmpty(); }, std::chrono::seconds(2));
        return std::exchange(m_region, QRegion());
    }

protected:
    // Returning false lets the paint go on to the viewport; this filter only watches.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion m_region;
};

TEST_F(ThumbnailGridViewTest, ASelectionChangeRepaintsTheTilesThatChangedOnly)
{
    open();
    PaintedRegion painted(h->grid->viewport());
    // Thumbnails still arriving would repaint their tiles too.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        // Starts at 2 because tiles 0 and 1 are the folders, which never reach the Thumbnail state
        // waited for here.
        for (int i = 2; i < h->grid->count(); ++i) {
            if (h->grid->cellImage(i) != ThumbnailGridView::CellImage::Thumbnail)
                return false;
        }
        return true;
    }));
    h->settle();
    // Throws away the repaints of showing and loading, so that the next region holds only what the
    // selection change caused.
    painted.take();
    auto tile = [&](const char* name) { return h->grid->visualRect(h->indexOf(name)); };

    state->setSelection({folder + "/c.jpg"});
    QRegion region = painted.take();
    EXPECT_TRUE(region.contains(tile("c.jpg")));
    // In the second row c.jpg is the first tile and f.jpg the fourth, so a little margin painted
    // around c.jpg cannot touch it; a repaint of the whole row or viewport would.
    EXPECT_FALSE(region.intersects(tile("f.jpg")));

    // The old tile loses its look, the new one gains it; folders too.
    state->setSelection({folder + "/d.jpg"});
    // Set before the event loop runs, so both changes arrive in one refresh and the region taken
    // next can cover all three tiles.
    state->setSelectedFolders({folder + "/Alpha"});
    region = painted.take();
    for (const char* name : {"c.jpg", "d.jpg", "Alpha"})
        EXPECT_TRUE(region.contains(tile(name))) << name;
    EXPECT_FALSE(region.intersects(tile("f.jpg")));
}

TEST_F(ThumbnailGridViewTest, OnlyFolderTilesOfTheActiveWindowShowHover)
{
    open();
    h->grid->activateWindow();
    // Hover is shown only in the active window, so the moves below would prove nothing before the
    // activation has gone through.
    ASSERT_TRUE(QTest::qWaitForWindowActive(h->grid.get()));
    const int alpha = h->indexOf("Alpha");
    const int beta = h->indexOf("Beta");

    h->mouse(QEvent::MouseMove, h->centre(alpha), {}, Qt::NoButton);
    EXPECT_EQ(h->grid->hoveredFolder(), alpha);
    h->mouse(QEvent::MouseMove, h->centre(beta), {}, Qt::NoButton);
    EXPECT_EQ(h->grid->hoveredFolder(), beta);
    // Files and the background get no hover mark.
    h->mouse(QEvent::MouseMove, h->centre(h->indexOf("a.jpg")), {}, Qt::NoButton);
    EXPECT_EQ(h->grid->hoveredFolder(), std::nullopt);
    h->mouse(QEvent::MouseMove, QPoint(590, 490), {}, Qt::NoButton);
    EXPECT_EQ(h->grid->hoveredFolder(), std::nullopt);

    // Another window taking the focus clears it, and a move there sets none.
    h->mouse(QEvent::MouseMove, h->centre(alpha), {}, Qt::NoButton);
    ASSERT_EQ(h->grid->hoveredFolder(), alpha);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(h->grid->hoveredFolder(), std::nullopt);
    // The event is sent straight to the viewport, so it arrives although the window is inactive;
    // the grid itself has to decline the hover.
    h->mouse(QEvent::MouseMove, h->centre(beta), {}, Qt::NoButton);
    EXPECT_EQ(h->grid->hoveredFolder(), std::nullopt);
}

TEST_F(ThumbnailGridViewTest, PressOnASelectedTileDragsAllOrNarrowsOnRelease)
{
    open();
    state->setSelection({folder + "/a.jpg", folder + "/c.jpg"});
    h->settle();
    const QPoint at = h->centre(h->indexOf("c.jpg"));
    // The two cases sit on either side of the drag threshold: a move of 3 pixels is still a click,
    // a move of 4 starts a drag.
    struct Case {
        int distance;
        bool drags;
    };
    for (const Case& c : {Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.distance);
        // Set again for each case, because the click case ends with the selection narrowed to
        // c.jpg and the drag case needs both files.
        state->setSelection({folder + "/a.jpg", folder + "/c.jpg"});
        h->settle();
        h->drags.clear();
        h->mouse(QEvent::MouseButtonPress, at);
        h->mouse(QEvent::MouseMove, at + QPoint(c.distance, 0));
        h->mouse(QEvent::MouseButtonRelease, at + QPoint(c.distance, 0), {}, Qt::NoButton);
        if (c.drags) {
            ASSERT_EQ(h->drags.size(), 1);
            // The comparison is ordered: a.jpg comes before c.jpg as in the grid, although the
            // drag began on c.jpg and the state keeps the selection as an unordered set.
            EXPECT_EQ(h->drags[0], QList<QUrl>({QUrl::fromLocalFile(folder + "/a.jpg"),
                                                QUrl::fromLocalFile(folder + "/c.jpg")}));
            EXPECT_EQ(h->selectedNames(), QStringList({"a.jpg", "c.jpg"}));
        } else {
            EXPECT_TRUE(h->drags.isEmpty());
            EXPECT_EQ(h->selectedNames(), QStringList({"c.jpg"}));
        }
    }
    // An unselected tile is selected at the press and dragged alone.
    h->drags.clear();
    const QPoint e = h->centre(h->indexOf("e.jpg"));
    h->mouse(QEvent::MouseButtonPress, e);
    // Checked before any move, since the selection has to change at the press for the drag that
    // follows to carry e.jpg and not the old selection.
    EXPECT_EQ(h->selectedNames(), QStringList({"e.jpg"}));
    h->mouse(QEvent::MouseMove, e + QPoint(0, 6));
    ASSERT_EQ(h->drags.size(), 1);
    EXPECT_EQ(h->drags[0], QList<QUrl>({QUrl::fromLocalFile(folder + "/e.jpg")}));
}

TEST_F(ThumbnailGridViewTest, DoubleClickOpensFilesAndFolders)
{
    open();
    const QPoint file = h->centre(h->indexOf("c.jpg"));
    // The order in which Qt delivers a double-click: press, release, double-click in place of the
    // second press, release. The file must be opened once by the whole sequence.
    h->mouse(QEvent::MouseButtonPress, file);
    h->mouse(QEvent::MouseButtonRelease, file, {}, Qt::NoButton);
    h->mouse(QEvent::MouseButtonDblClick, file);
    h->mouse(QEvent::MouseButtonRelease, file, {}, Qt::NoButton);
    EXPECT_EQ(h->opened, QStringList({"c.jpg"}));

    const QPoint tile = h->centre(h->indexOf("Alpha"));
    h->mouse(QEvent::MouseButtonPress, tile);
    h->mouse(QEvent::MouseButtonDblClick, tile);
    // Entering a folder starts a scan, so the state has to finish it before the test goes on to
    // look at the current folder.
    waitForScan(*state);
    EXPECT_EQ(state->currentFolder(), folder + "/Alpha");
}

// Without the viewer an image opens from nowhere: the double-click, Return,
// Space and the menu's entries whose windows are missing do nothing and say
// so; a file the viewer does not show still opens in its application.
TEST_F(ThumbnailGridViewTest, OpeningWaitsForTheWindowThatShowsIt)
{
    open();
    TestSupport::writeFile(folder + QStringLiteral("/notes.txt"));
    state->reload();
    waitForScan(*state);
    // With no features set, the grid is told that none of the windows exist. The refresh is called
    // by hand because no state signal follows a change of this field.
    h->features = {};
    h->refresh();
    const QPoint image = h->centre(h->indexOf("c.jpg"));
    h->mouse(QEvent::MouseButtonPress, image);
    h->mouse(QEvent::MouseButtonRelease, image, {}, Qt::NoButton);
    h->mouse(QEvent::MouseButtonDblClick, image);
    h->mouse(QEvent::MouseButtonRelease, image, {}, Qt::NoButton);
    for (int key : {Qt::Key_Return, Qt::Key_Space}) {
        // Sent as an event object so that its accepted flag can be read afterwards. A new key
        // event starts out accepted, so a false flag means the grid explicitly passed the key on.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(h->grid.get(), &press);
        EXPECT_FALSE(press.isAccepted()) << key;
    }
    EXPECT_TRUE(h->opened.isEmpty());

    QMap<QString, bool> entries;
    // Receives the finished menu instead of showing it and maps each plain entry's title to
    // whether it is enabled; separators and submenus are left out.
    h->grid->setMenuPresenter([&](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            if (!a->isSeparator() && !a->menu())
                entries.insert(a->text(), a->isEnabled());
    });
    // Selects the named files first and lets the grid take that in, then asks for the menu on the
    // first of them, so the menu speaks for the whole selection.
    const auto menuAt = [&](const QStringList& names) {
        entries.clear();
        QSet<QString> ids;
        for (const QString& n : names)
            ids << folder + QLatin1Char('/') + n;
        state->setSelection(ids);
        h->settle();
        const QPoint at = h->centre(h->indexOf(names.first()));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, h->grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(h->grid->viewport(), &event);
    };
    menuAt({QStringLiteral("c.jpg")});
    // The fallback is true, so an entry missing from the menu fails as well: it must be present
    // and disabled. The later loop uses false for the mirror case, present and enabled.
    for (const char* title : {"打开", "标注…", "转换 / 调整大小…", "添加水印…", "批量添加水印…"})
        EXPECT_FALSE(entries.value(QString::fromUtf8(title), true)) << title;
    EXPECT_TRUE(entries.value(QStringLiteral("拷贝")));
    menuAt({QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
    EXPECT_FALSE(entries.value(QStringLiteral("对比所选两张图片"), true));

    // A text file opens in its application, with or without the viewer.
    menuAt({QStringLiteral("notes.txt")});
    EXPECT_TRUE(entries.value(QStringLiteral("打开")));
    h->mouse(QEvent::MouseButtonDblClick, h->centre(h->indexOf("notes.txt")));
    EXPECT_EQ(h->opened, QStringList{QStringLiteral("notes.txt")});

    // A build whose panes exist turns them on.
    h->features = MenuCommands::Features::all();
    h->refresh();
    menuAt({QStringLiteral("c.jpg")});
    for (const char* title : {"打开", "标注…", "转换 / 调整大小…", "添加水印…", "批量添加水印…"})
        EXPECT_TRUE(entries.value(QString::fromUtf8(title), false)) << title;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(h->grid.get(), &press);
    // The list has not been cleared since the start, so it also shows that none of the earlier
    // attempts on the image got through.
    EXPECT_EQ(h->opened, (QStringList{QStringLiteral("notes.txt"), QStringLiteral("c.jpg")}));
}

// The Menu key opens the menu of the focused file, not of the tile under the
// pointer, and leaves the selection as it is.
TEST_F(ThumbnailGridViewTest, MenuKeyOpensTheFocusedFilesMenu)
{
    open();
    state->focus(folder + "/b.jpg");
    h->settle();
    QPoint shownAt;
    QStringList titles;
    h->grid->setMenuPresenter([&](QMenu& menu, const QPoint& at) {
        shownAt = at;
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                titles << a->text();
    });
    const QPoint pointer = h->centre(h->indexOf("e.jpg"));
    // A keyboard request can still carry a position. It is put over e.jpg on purpose, so a menu
    // built from the position would show up in the checks below.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, pointer, h->grid->viewport()->mapToGlobal(pointer));
    QApplication::sendEvent(h->grid->viewport(), &event);
    EXPECT_EQ(h->selectedNames(), QStringList{"b.jpg"});
    EXPECT_TRUE(titles.contains(QStringLiteral("重命名…")));
    EXPECT_EQ(shownAt, h->grid->viewport()->mapToGlobal(h->centre(h->indexOf("b.jpg"))));
}

TEST_F(ThumbnailGridViewTest, RubberBandSelectsWhatItCoversAndShiftAdds)
{
    open();
    // 600 px wide: four tiles a row; the band runs over the second row's
    // first two tiles (c.jpg and d.jpg) from the left inset.
    ASSERT_EQ(h->grid->layout().columns(), 4);
    const QRect c = h->grid->visualRect(h->indexOf("c.jpg"));
    const QRect d = h->grid->visualRect(h->indexOf("d.jpg"));
    // Four pixels above c.jpg and near the left edge, in the gap between the tiles: a press on a
    // tile would select or drag it instead of starting a band.
    const QPoint from(4, c.top() - 4);
    h->mouse(QEvent::MouseButtonPress, from);
    h->mouse(QEvent::MouseMove, QPoint(c.center().x(), c.center().y()));
    // Checked in the middle of the drag: the selection follows the band as it grows, and touching
    // part of a tile is enough to select it.
    EXPECT_EQ(h->selectedNames(), QStringList({"c.jpg"}));
    h->mouse(QEvent::MouseMove, d.center());
    h->mouse(QEvent::MouseButtonRelease, d.center(), {}, Qt::NoButton);
    EXPECT_EQ(h->selectedNames(), QStringList({"c.jpg", "d.jpg"}));

    // With Shift the band adds to what was selected.
    const QRect f = h->grid->visualRect(h->indexOf("f.jpg"));
    // Starts outside the lower right corner of f.jpg and moves up and left, so the band also has
    // to work when its start lies below and to the right of its end.
    h->mouse(QEvent::MouseButtonPress, QPoint(f.right() + 3, f.bottom() + 5), Qt::ShiftModifier);
    h->mouse(QEvent::MouseMove, f.center(), Qt::ShiftModifier);
    h->mouse(QEvent::MouseButtonRelease, f.center(), Qt::ShiftModifier, Qt::NoButton);
    EXPECT_EQ(h->selectedNames(), QStringList({"c.jpg", "d.jpg", "f.jpg"}));
}

TEST_F(ThumbnailGridViewTest, KeysMoveActivateRenameAndTrash)
{
    open();
    h->grid->setFocus();
    h->click(h->indexOf("a.jpg"));
    // Traced by index from a.jpg at 2: Right goes to 3 (b.jpg), Down adds a row of four for 7
    // (f.jpg), Left goes to 6 (e.jpg), Up takes four off for 2 (a.jpg), and End goes to the last
    // tile, 7.
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* focused;
    };
    // Four columns: Alpha Beta a b / c d e f.
    for (const Step& s : {Step{Qt::Key_Right, {}, "b.jpg"}, Step{Qt::Key_Down, {}, "f.jpg"},
                          Step{Qt::Key_Left, {}, "e.jpg"}, Step{Qt::Key_Up, {}, "a.jpg"},
                          Step{Qt::Key_End, {}, "f.jpg"}}) {
        QTest::keyClick(h->grid.get(), s.key, s.mods);
        h->settle();
        EXPECT_EQ(state->focusedID(), folder + "/" + s.focused) << s.focused;
        EXPECT_EQ(h->selectedNames(), QStringList({s.focused}));
    }
    QTest::keyClick(h->grid.get(), Qt::Key_Return);
    EXPECT_EQ(h->opened, QStringList({"f.jpg"}));
    QTest::keyClick(h->grid.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(pasteboard.files(), QStringList({folder + "/f.jpg"}));

    // Type-to-select reaches the state; a folder it picks is selected.
    QTest::keyClicks(h->grid.get(), "be");
    h->settle();
    // The two letters have to be joined into one search: "be" fits Beta regardless of case, while
    // b.jpg fits only the first letter.
    EXPECT_EQ(state->selectedFolders(), QSet<QString>({folder + "/Beta"}));

    h->click(h->indexOf("d.jpg"));
    // Queued before the key is pressed, because the prompt takes its answer from this list when
    // the rename asks for a name.
    prompts.textAnswers.push_back(QStringLiteral("renamed.jpg"));
    QTest::keyClick(h->grid.get(), Qt::Key_F2);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return exists(folder + "/renamed.jpg"); }));
    EXPECT_FALSE(exists(folder + "/d.jpg"));

    // The rename changes the list, so the scan and the refresh must both be through before e.jpg
    // is looked up; an index from the old list could point at another file.
    waitForScan(*state);
    h->settle();
    h->click(h->indexOf("e.jpg"));
    prompts.trashAnswers.push_back(true);
    QTest::keyClick(h->grid.get(), Qt::Key_Delete);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !exists(folder + "/e.jpg"); }));
    EXPECT_TRUE(trashed().contains("e.jpg"));
}

TEST_F(ThumbnailGridViewTest, ClaimsItsOwnKeysAndLeavesMenuShortcuts)
{
    open();
    h->click(h->indexOf("a.jpg"));
    // Qt sends a ShortcutOverride before it matches a shortcut. A widget that accepts it gets the
    // key as an ordinary press, and a menu shortcut on the same key does not fire.
    QKeyEvent probe(QEvent::ShortcutOverride, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(h->grid.get(), &probe);
    EXPECT_TRUE(probe.isAccepted());
    // Trash keeps its menu shortcut.
    QKeyEvent trash(QEvent::ShortcutOverride, Qt::Key_Backspace, Qt::ControlModifier);
    // A new event starts out accepted, so the flag is cleared first; it then stays clear unless
    // the grid claims the key.
    trash.ignore();
    QApplication::sendEvent(h->grid.get(), &trash);
    EXPECT_FALSE(trash.isAccepted());
}

TEST_F(ThumbnailGridViewTest, FileMenuShowsCountsAndTrashesTheSelection)
{
    open();
    state->setSelection({folder + "/a.jpg", folder + "/b.jpg"});
    h->settle();
    QStringList titles;
    h->grid->setMenuPresenter([&](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                titles << a->text();
        // The entry is triggered inside the presenter, while the menu and its actions are still
        // there. The title is matched by its beginning because the count follows it.
        for (QAction* a : menu.actions())
            if (a->text().startsWith(QStringLiteral("移到废纸篓")))
                a->trigger();
    });
    prompts.trashAnswers.push_back(true);
    const QPoint at = h->centre(h->indexOf("b.jpg"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, h->grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(h->grid->viewport(), &event);
    EXPECT_TRUE(titles.contains(QStringLiteral("拷贝（2 项）"))) << titles.join('|').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("移到废纸篓（2 项）")));
    EXPECT_FALSE(titles.contains(QStringLiteral("重命名…")));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !exists(folder + "/a.jpg") && !exists(folder + "/b.jpg"); }));
    EXPECT_TRUE(exists(folder + "/c.jpg"));
}

namespace {

// A drop as the platform delivers it: enter, move, drop.
bool dropOn(ThumbnailGridView& grid, QPoint at, const QStringList& paths, Qt::KeyboardModifiers mods,
            std::optional<int>* markSeen = nullptr)
{
    // The three events keep a pointer to this object and do not own it, so it has to live until
    // the drop has been handled.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime.setUrls(urls);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, mods);
    QApplication::sendEvent(grid.viewport(), &enter);
    // Whether a plain drop moves or copies depends on what is read about the dragged files, and
    // that read ends later than the enter event; the move is sent only once it is known.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return grid.hasDragRead(); }));
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, mods);
    QApplication::sendEvent(grid.viewport(), &move);
    // Has to be read between the move and the drop, since the drop takes the mark away.
    if (markSeen)
        *markSeen = grid.dropMark();
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, mods);
    QApplication::sendEvent(grid.viewport(), &drop);
    EXPECT_FALSE(grid.dropMark());
    if (drop.isAccepted()) {
        // The source is told "copy" even when the files are moved. A move action would tell it to
        // remove the originals itself, while here the state object does the moving.
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }
    return drop.isAccepted();
}

} // namespace

TEST_F(ThumbnailGridViewTest, DropsOnAFolderTileMoveOrCopyAndRefuseIntoThemselves)
{
    open();
    const int alpha = h->indexOf("Alpha");
    std::optional<int> mark;
    ASSERT_TRUE(dropOn(*h->grid, h->centre(alpha), {folder + "/a.jpg"}, {}, &mark));
    EXPECT_EQ(mark, alpha);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return exists(folder + "/Alpha/a.jpg"); }));
    waitForFileWork(*state);
    EXPECT_FALSE(exists(folder + "/a.jpg"));

    h->settle();
    // Looked up again because a.jpg has left the list since the first drop.
    const int alphaNow = h->indexOf("Alpha");
    ASSERT_TRUE(dropOn(*h->grid, h->centre(alphaNow), {folder + "/b.jpg"}, Qt::ControlModifier));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return exists(folder + "/Alpha/b.jpg"); }));
    waitForFileWork(*state);
    EXPECT_TRUE(exists(folder + "/b.jpg"));

    // A folder onto its own tile, or onto a folder inside it: no mark; the
    // shown folder already holds it, so a plain drop is refused.
    h->settle();
    const int beta = h->indexOf("Beta");
    EXPECT_FALSE(dropOn(*h->grid, h->centre(beta), {folder + "/Beta"}, {}, &mark));
    EXPECT_FALSE(mark);
    // The shown folder itself is dropped on Alpha, which lies inside it; accepting that would put
    // a folder into its own subfolder.
    EXPECT_FALSE(dropOn(*h->grid, h->centre(alphaNow), {folder}, {}, &mark));
    EXPECT_FALSE(mark);
    h->settle();
    EXPECT_TRUE(QFileInfo(folder + "/Beta").isDir());

    // Files from elsewhere dropped on the background land in the shown folder.
    const QString outside = makeFolder(QStringLiteral("outside"));
    saveImage(outside + "/x.jpg", Qt::red);
    // Accepted without a mark: the mark belongs to folder tiles, and a drop on the background goes
    // to the shown folder.
    ASSERT_TRUE(dropOn(*h->grid, QPoint(590, 490), {outside + "/x.jpg"}, {}, &mark));
    EXPECT_FALSE(mark);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return exists(folder + "/x.jpg"); }));
    waitForFileWork(*state);
}

namespace {

// Reads of anything under a "stalled" folder wait while this is set.
std::atomic_bool stalled {false};

// Polls until the flag falls, so the reading thread blocks as it would on a dead mount while the
// test's own thread carries on. Only paths containing "/stalled" wait; the photos folder stays
// readable. The flag is atomic because the two threads share it.
void stallingMount(const QString& path)
{
    while (stalled.load() && path.contains(QLatin1String("/stalled")))
        QThread::msleep(1);
}

} // namespace

// A drop that comes before the drag's devices are read (a mount that does
// not answer) still moves: the state object decides once the mount answers,
// rather than the drop turning into a copy.
TEST_F(ThumbnailGridViewTest, ADropBeforeTheDragIsReadStillMoves)
{
    open();
    const QString mount = makeFolder(QStringLiteral("stalled"));
    saveImage(mount + "/m.jpg", Qt::red);
    PosixFile::setProbeHook(stallingMount);
    stalled = true;
    const int alpha = h->indexOf("Alpha");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(mount + "/m.jpg")});
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    const QPoint at = h->centre(alpha);
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(h->grid->viewport(), &enter);
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(h->grid->viewport(), &move);
    // Makes sure the case is the intended one: the drop below must arrive while the read is still
    // held back.
    ASSERT_FALSE(h->grid->hasDragRead());
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(h->grid->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    stalled = false;
    // The file appearing in Alpha is not enough, since a move also has to remove the source; the
    // transfer must be over before the mount is checked.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return exists(folder + "/Alpha/m.jpg") && !state->isTransferring(); }));
    waitForFileWork(*state);
    EXPECT_FALSE(exists(mount + "/m.jpg"));
    // The hook is global to the process, so it is taken out again and later tests read without it.
    PosixFile::setProbeHook(nullptr);
}

TEST_F(ThumbnailGridViewTest, DropsWithoutLocalFilesAreRefused)
{
    open();
    QMimeData mime;
    mime.setUrls({QUrl(QStringLiteral("https://example.org/a.jpg"))});
    // Aimed at the Alpha tile, a place that takes local files, so the refusal comes from the URL
    // and not from the position.
    QDragEnterEvent enter(h->centre(0), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(h->grid->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(ThumbnailGridViewTest, FocusScrollsOnceAndAgainAfterTheFocusWasCleared)
{
    open(60);
    // A height of 300 holds only a few rows of the 62 tiles, so the last one starts out of view
    // and focusing it has to scroll.
    h->grid->resize(600, 300);
    h->settle();
    QScrollBar* bar = h->grid->verticalScrollBar();
    const QString lastId = state->displayedImages().last().path;
    const int last = h->grid->count() - 1;
    auto lastInView = [&] {
        const QRect r = h->grid->visualRect(last);
        return r.top() >= 0 && r.bottom() <= h->grid->viewport()->height();
    };
    state->setFocusedID(lastId);
    h->settle();
    EXPECT_TRUE(lastInView());
    // Stands for the user scrolling away from the focused file.
    bar->setValue(0);
    state->setFocusedID(lastId); // the same focus: no fight with the user's scrolling
    h->settle();
    EXPECT_EQ(bar->value(), 0);
    // A click on a folder clears the focus; focusing the file again scrolls.
    h->click(h->indexOf("Alpha"));
    EXPECT_FALSE(state->focusedID());
    state->setFocusedID(lastId);
    h->settle();
    EXPECT_TRUE(lastInView());
}

// ---- cells and the thumbnail cache ----

TEST_F(ThumbnailGridViewTest, CellsShowThumbnailsFailuresAndReloadOneChangedFile)
{
    folder = makeFolder(QStringLiteral("cells"));
    saveImage(folder + "/good.jpg", QColor(220, 30, 30));
    saveImage(folder + "/other.jpg", QColor(30, 30, 220));
    TestSupport::writeFile(folder + "/broken.jpg", QByteArray("\xff\xd8\xff not a jpeg", 16));
    state = stateIn(folder);
    h = std::make_unique<GridHarness>(*state, path(QStringLiteral("thumbs")));
    const int good = h->indexOf("good.jpg");
    const int broken = h->indexOf("broken.jpg");
    const int other = h->indexOf("other.jpg");
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        h->settle();
        return h->grid->cellImage(good) == ThumbnailGridView::CellImage::Thumbnail
               && h->grid->cellImage(broken) == ThumbnailGridView::CellImage::Failure
               && h->grid->cellImage(other) == ThumbnailGridView::CellImage::Thumbnail;
    }));
    const QImage red = h->grid->cellThumbnail(good);
    // The file was filled with a red of 220; the limit of 180 leaves room for JPEG loss and
    // scaling.
    EXPECT_GT(qRed(red.pixel(red.width() / 2, red.height() / 2)), 180);

    // A newer modification time on one file asks again for that one alone.
    const int before = h->grid->requestsStarted();
    // Goes past the state and feeds the grid directly, so one record's time can change while the
    // files on disk and the other records stay as they are.
    BrowserInputs in = h->grid->inputs();
    QList<ImageRecord> records = in.images.toList();
    for (ImageRecord& r : records)
        if (r.filename == "other.jpg")
            r.modifiedAt += 10;
    in.images = records;
    h->grid->setInputs(in);
    // Counted without running the event loop, so the request has to start inside setInputs. A
    // total of before + 3 would mean that each tile was asked for again.
    EXPECT_EQ(h->grid->requestsStarted(), before + 1);
    EXPECT_EQ(h->grid->cellImage(good), ThumbnailGridView::CellImage::Thumbnail);

    // A palette change restyles without asking again (it arrives at once).
    QPalette dark = h->grid->palette();
    dark.setColor(QPalette::Window, Qt::black);
    h->grid->setPalette(dark);
    EXPECT_EQ(h->grid->requestsStarted(), before + 1);
}

TEST_F(ThumbnailGridViewTest, ACellMadeAgainBeforeItsDecodeEndsNeverShowsTheOldImage)
{
    folder = makeFolder(QStringLiteral("race"));
    saveImage(folder + "/red.jpg", QColor(230, 20, 20));
    saveImage(folder + "/blue.jpg", QColor(20, 20, 230));
    state = stateIn(folder);
    h = std::make_unique<GridHarness>(*state, path(QStringLiteral("thumbs")));
    // Compares colour with name: red must outweigh blue exactly when the tile's current record is
    // red.jpg. It therefore holds for either order of the two files and catches a picture left on
    // the wrong tile.
    auto showsItsOwnFile = [&] {
        for (int i = 0; i < 2; ++i) {
            const QImage image = h->grid->cellThumbnail(i);
            const QRgb px = image.pixel(image.width() / 2, image.height() / 2);
            EXPECT_EQ(qRed(px) > qBlue(px), h->grid->inputs().images[i].filename == "red.jpg") << i;
        }
    };
    auto waitForBoth = [&] {
        return TestSupport::waitUntil([&] {
            h->settle();
            return h->grid->cellImage(0) == ThumbnailGridView::CellImage::Thumbnail
                   && h->grid->cellImage(1) == ThumbnailGridView::CellImage::Thumbnail;
        });
    };
    // The first decodes end while the main thread is busy: their results
    // wait in the event queue when the same tiles show the other files.
    QElapsedTimer busy;
    busy.start();
    // Sleeps without processing events on purpose: the decodes finish, but their results stay
    // queued for this thread. The limit of ten seconds keeps a stuck decode from hanging the test.
    while (!h->cache.isIdle() && busy.elapsed() < 10000)
        QThread::msleep(1);
    ASSERT_TRUE(h->cache.isIdle());
    BrowserInputs in = h->grid->inputs();
    ASSERT_EQ(in.images.size(), 2);
    QList<ImageRecord> swapped = in.images.toList();
    std::swap(swapped[0], swapped[1]);
    in.images = swapped;
    // Both tiles now show the other file while the old results are still queued. A result matched
    // to its tile by index alone would put the red picture on the blue file.
    h->grid->setInputs(in);
    ASSERT_TRUE(waitForBoth());
    showsItsOwnFile();

    // Requests still waiting for a decode slot when their tiles scroll away
    // are given up; the tiles scrolled back ask again.
    ThumbnailCache& cache = h->cache;
    cache.clearMemoryCache();
    // Takes as many slots as the harness gave the cache, so no decode can start and the coming
    // requests are sure to be waiting when their tiles disappear.
    for (int i = 0; i < ThumbnailCache::kDefaultLimit; ++i)
        cache.limiter().acquire();
    state->setThumbnailItemWidth(150); // a new size: no disk cache either
    h->settle();
    const int asked = h->grid->requestsStarted();
    // With no height no tile is in view, so the cells go away and their waiting requests go with
    // them.
    h->grid->resize(600, 0);
    h->settle();
    EXPECT_EQ(h->grid->liveCells(), 0);
    h->grid->resize(600, 500);
    h->settle();
    // Two tiles come back and each asks once more. A count unchanged from `asked` would mean that
    // they rely on requests already given up.
    EXPECT_EQ(h->grid->requestsStarted(), asked + 2);
    // Gives back exactly the number of slots taken above; with any fewer the decodes below would
    // have less room than the cache was built for.
    for (int i = 0; i < ThumbnailCache::kDefaultLimit; ++i)
        cache.limiter().release();
    ASSERT_TRUE(waitForBoth());
    showsItsOwnFile();
}

TEST_F(ThumbnailGridViewTest, ChangingTheTileWidthRelaysOutAndReloadsAtTheNewSize)
{
    open();
    ASSERT_EQ(h->grid->layout().columns(), 4);
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        h->settle();
        return h->grid->cellImage(h->indexOf("a.jpg")) == ThumbnailGridView::CellImage::Thumbnail;
    }));
    const int small = h->grid->cellThumbnail(h->indexOf("a.jpg")).width();
    state->setThumbnailItemWidth(240);
    h->settle();
    // Three tiles of 240 would need 720 pixels and the grid is 600 wide, so two columns remain.
    EXPECT_EQ(h->grid->layout().columns(), 2);
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        h->settle();
        return h->grid->cellImage(h->indexOf("a.jpg")) == ThumbnailGridView::CellImage::Thumbnail;
    }));
    EXPECT_GT(h->grid->cellThumbnail(h->indexOf("a.jpg")).width(), small);
}

TEST_F(ThumbnailGridViewTest, AFolderDecorationRemakesFolderTilesAndKeepsFileThumbnails)
{
    // A decoration that records the folders it is given and when it goes.
    struct Tally {
        QStringList folders;
        int alive = 0;
    };
    // Counts itself in and out of the tally, so the test can tell decorations that are still held
    // from those that have been destroyed.
    class Recorder : public FolderDecoration {
    public:
        explicit Recorder(Tally& tally) : m_tally(tally) { ++m_tally.alive; }
        ~Recorder() override { --m_tally.alive; }
        void setFolder(const QString& path) override { m_tally.folders << QFileInfo(path).fileName(); }
        void paint(QPainter&, const QRectF&, bool) override {}

    private:
        Tally& m_tally;
    };
    Tally tally;
    auto factory = [&tally](std::function<void()>) -> std::unique_ptr<FolderDecoration> {
        return std::make_unique<Recorder>(tally);
    };

    open();
    const int a = h->indexOf("a.jpg");
    const int f = h->indexOf("f.jpg");
    auto filesShowThumbnails = [&] {
        return h->grid->cellImage(a) == ThumbnailGridView::CellImage::Thumbnail
               && h->grid->cellImage(f) == ThumbnailGridView::CellImage::Thumbnail;
    };
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        h->settle();
        return filesShowThumbnails();
    }));
    const int asked = h->grid->requestsStarted();

    // On, then off again, as a switch into and out of a theme that decorates
    // folders does: the file tiles show their pictures throughout.
    h->grid->setFolderDecoration(factory);
    // One decoration for each of the two folder tiles and none for files, made inside the call
    // without waiting for the event loop.
    EXPECT_EQ(tally.alive, 2);
    tally.folders.sort();
    EXPECT_EQ(tally.folders, (QStringList{"Alpha", "Beta"}));
    EXPECT_TRUE(filesShowThumbnails());

    // Also needed for lifetime: the decorations refer to the local tally, while the grid lives
    // until the fixture's teardown, after the tally has gone.
    h->grid->setFolderDecoration({});
    EXPECT_EQ(tally.alive, 0);
    EXPECT_TRUE(filesShowThumbnails());
    // An unchanged count shows that the file tiles kept their pictures, rather than dropping them
    // and quickly loading them again.
    EXPECT_EQ(h->grid->requestsStarted(), asked);
}

TEST(ThumbnailGridViewAlone, AFocusSetBeforeTheFirstShowIsScrolledToOnceTheGridHasItsSize)
{
    QTemporaryDir dir;
    ThumbnailCache cache(dir.filePath(QStringLiteral("cache")));
    // No callbacks and no state here: the test only concerns the layout, so the records can name
    // files that do not exist.
    ThumbnailGridView grid({}, cache);
    grid.resize(600, 300);
    BrowserInputs in;
    QList<ImageRecord> records;
    for (int i = 0; i < 500; ++i) {
        ImageRecord r;
        r.path = dir.filePath(QStringLiteral("missing-%1.jpg").arg(i));
        r.filename = QFileInfo(r.path).fileName();
        r.format = QStringLiteral("jpg");
        records << r;
    }
    in.images = records;
    in.focusedID = in.images[400].path;
    // Given before the grid is shown, when its viewport may not have its final size yet. The wish
    // to scroll to tile 400 has to survive until the layout is settled.
    grid.setInputs(in);
    grid.show();
    QCoreApplication::processEvents();
    const QRect r = grid.visualRect(400);
    EXPECT_GE(r.top(), 0);
    EXPECT_LE(r.bottom(), grid.viewport()->height());
}

TEST_F(ThumbnailGridViewTest, ScrollingMovesThePixelsToWhereAFullRepaintPutsThem)
{
    folder = makeFolder(QStringLiteral("scroll"));
    // Each picture gets its own colour, with hues from 0 to 351 in steps of 9 and brightness from
    // 60 to 216, so a tile drawn one place off changes the pixels.
    for (int i = 0; i < 40; ++i)
        saveImage(folder + QStringLiteral("/%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
                  QColor::fromHsv(i * 9, 200, 60 + 4 * i));
    state = stateIn(folder);
    h = std::make_unique<GridHarness>(*state, path(QStringLiteral("thumbs")));
    QWidget* viewport = h->grid->viewport();
    // What the window holds, not a fresh render of it.
    auto shown = [&] {
        // Takes the window's present pixels and cuts out the viewport. Rendering the widget
        // instead would paint it anew and hide the leftovers of a bad scroll.
        return h->grid->screen()->grabWindow(h->grid->winId()).toImage().copy(viewport->geometry());
    };
    auto allVisibleShowThumbnails = [&] {
        const bool shownAll = TestSupport::waitUntil([&] {
            h->settle();
            // Looks only at tiles that touch the viewport; those outside it need not have a
            // picture, and waiting for them could run into the timeout.
            for (int i = 0; i < h->grid->count(); ++i)
                if (h->grid->visualRect(i).intersects(viewport->rect())
                    && h->grid->cellImage(i) != ThumbnailGridView::CellImage::Thumbnail)
                    return false;
            return true;
        });
        // The last result's repaint.
        h->settle();
        return shownAll;
    };
    ASSERT_TRUE(allVisibleShowThumbnails());
    QScrollBar* bar = h->grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 300);
    // Down in uneven steps and partly back: each moves what was drawn and
    // paints the rows it uncovers.
    for (int step : {37, 150, 61, -90, 200}) {
        // The bar passes 37, 187, 248 and 158 and then goes to 358, or to its end if that comes
        // first, as setValue clamps. The event loop runs after each step, so the steps are painted
        // one by one and not as a single jump.
        bar->setValue(bar->value() + step);
        h->settle();
    }
    ASSERT_TRUE(allVisibleShowThumbnails());
    const QImage scrolled = shown();
    // Paints the whole viewport at once, without waiting for the event loop, and so gives the
    // picture that the scrolled one must equal pixel for pixel.
    viewport->repaint();
    EXPECT_EQ(scrolled, shown());
}
