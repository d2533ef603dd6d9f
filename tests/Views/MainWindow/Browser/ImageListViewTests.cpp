#include "Views/MainWindow/Browser/ListTestSupport.h"

#include "Views/Common/AccessibilityReaderTestSupport.h"

#include "App/Browser/DetailsColumnWidths.h"
#include "App/Browser/DetailsRows.h"
#include "Gate.h"
#include "App/Browser/SelectionRules.h"
#include "Platform/PosixFile.h"
#include "Utilities/InfoFormatters.h"
#include "App/Theme/LumvexTheme.h"
#include "Views/Common/ThemeColor.h"
#include "Views/MainWindow/Browser/BrowserRowDelegate.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <cmath>
#include <thread>

using namespace TestSupport;

namespace {

QList<ImageRecord> records(const QStringList& names, const QString& folder = QStringLiteral("/f"))
{
    QList<ImageRecord> out;
    for (const QString& n : names) {
        ImageRecord r;
        r.path = folder + QLatin1Char('/') + n;
        r.filename = n;
        r.format = QStringLiteral("jpg");
        r.fileSize = 100;
        out << r;
    }
    return out;
}

QStringList numbered(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("img%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    return names;
}

QSet<QString> ids(std::initializer_list<QString> list) { return QSet<QString>(list); }

QStringList actionTitles(const QMenu& menu)
{
    QStringList titles;
    for (QAction* a : menu.actions())
        titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return titles;
}

} // namespace

// A republish of the same ids in the same order is one dataChanged over the
// changed span; any other change resets.
TEST(BrowserRowsModelTest, RepublishIsOneDataChangedAndOtherChangesReset)
{
    BrowserRowsModel model;
    const QStringList folders{QStringLiteral("/f/a"), QStringLiteral("/f/b")};
    QList<ImageRecord> images = records(numbered(20));
    EXPECT_TRUE(model.setRows(folders, images));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QList<ImageRecord> sized = images;
    sized[5].width = 640;
    sized[5].height = 480;
    sized[9].width = 10;
    EXPECT_FALSE(model.setRows(folders, sized));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2 + 5);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 2 + 9);
    EXPECT_EQ(model.data(model.index(7, 0), BrowserRowsModel::DetailLineRole).toString().left(9),
              QStringLiteral("640 × 480"));

    // Nothing changed: no signal at all.
    EXPECT_FALSE(model.setRows(folders, sized));
    EXPECT_EQ(changed.size(), 1);

    struct Case {
        const char* what;
        QStringList folders;
        QList<ImageRecord> images;
    };
    QList<ImageRecord> swapped = sized;
    swapped.swapItemsAt(0, 1);
    QList<ImageRecord> shorter = sized.mid(1);
    const Case cases[] = {
        {"order", folders, swapped},
        {"removal", folders, shorter},
        {"folders", {QStringLiteral("/f/a")}, shorter},
    };
    for (const Case& c : cases) {
        const qsizetype before = reset.size();
        EXPECT_TRUE(model.setRows(c.folders, c.images)) << c.what;
        EXPECT_EQ(reset.size(), before + 1) << c.what;
        EXPECT_EQ(model.rowOf(c.images.first().path), c.folders.size()) << c.what;
    }

    // Ids to rows, one by one or in one pass: ascending, unknown ids left out.
    const QString last = shorter.last().path;
    EXPECT_EQ(model.rowOf(QStringLiteral("/f/a")), 0);
    EXPECT_EQ(model.rowOf(QStringLiteral("/f/none.jpg")), -1);
    EXPECT_EQ(model.rowsOf({last, QStringLiteral("/f/none.jpg"), QStringLiteral("/f/a"), shorter.first().path}),
              (QList<int>{0, 1, int(shorter.size())}));
    EXPECT_TRUE(model.rowsOf({}).isEmpty());
}

TEST(BrowserRowsModelTest, CellsOfFolderAndFileRows)
{
    BrowserRowsModel model;
    model.setShowsDetails(true);
    QList<ImageRecord> images = records({QStringLiteral("line\nbreak.jpg")});
    images[0].modifiedAt = 0;
    model.setRows({QStringLiteral("/f/sub")}, images);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("sub"));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("文件夹"));
    EXPECT_TRUE(model.data(model.index(0, 3), Qt::DisplayRole).toString().isEmpty());
    // One line whatever the name holds; no date for a file without one.
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::DisplayRole).toString().contains(QLatin1Char('\n')));
    EXPECT_TRUE(model.data(model.index(1, 1), Qt::DisplayRole).toString().isEmpty());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("修改日期"));
}

// Whether any two rows share an id, with or without the images' id set to
// answer from; the answer is kept while the rows stay the same and dropped
// when they change.
TEST(BrowserRowsModelTest, RepeatedIdsAreFoundAndTheAnswerLastsUntilTheRowsChange)
{
    const QStringList folders{QStringLiteral("/f/a"), QStringLiteral("/f/b")};
    const QList<ImageRecord> images = records(numbered(5));
    QList<ImageRecord> repeated = images;
    repeated[4] = images[1];
    QList<ImageRecord> folderAsFile = images;
    folderAsFile[2].path = QStringLiteral("/f/b");
    auto idsOf = [](const QList<ImageRecord>& list) {
        QSet<QString> out;
        for (const ImageRecord& r : list)
            out.insert(r.path);
        return out;
    };
    struct Case {
        const char* what;
        QStringList folders;
        QList<ImageRecord> images;
        bool unique;
    };
    const Case cases[] = {
        {"all different", folders, images, true},
        {"no rows", {}, {}, true},
        {"a file twice", folders, repeated, false},
        {"a folder twice", {QStringLiteral("/f/a"), QStringLiteral("/f/a")}, images, false},
        {"a file with a folder's path", folders, folderAsFile, false},
    };
    for (const Case& c : cases) {
        BrowserRowsModel model;
        model.setRows(c.folders, c.images);
        EXPECT_EQ(model.rowsUnique(), c.unique) << c.what;
        BrowserRowsModel hinted;
        hinted.setRows(c.folders, c.images);
        const QSet<QString> ids = idsOf(c.images);
        EXPECT_EQ(hinted.rowsUnique(&ids), c.unique) << c.what << ", from the id set";
    }

    BrowserRowsModel model;
    model.setRows(folders, images);
    ASSERT_TRUE(model.rowsUnique());
    // Kept: a set that disagrees is not even looked at, also after a
    // republish of the same ids.
    const QSet<QString> wrong;
    QList<ImageRecord> sized = images;
    sized[0].width = 10;
    EXPECT_FALSE(model.setRows(folders, sized));
    EXPECT_TRUE(model.rowsUnique(&wrong));
    // Dropped when the rows change, either way.
    EXPECT_TRUE(model.setRows(folders, repeated));
    EXPECT_FALSE(model.rowsUnique());
    EXPECT_TRUE(model.setRows(folders, images));
    EXPECT_TRUE(model.rowsUnique());
}

// After a large selection the table keeps the selected ids up to date from
// each change; whatever the gesture, what it writes back is what reading
// every selected row gives, with or without the state's set of the shown ids
// to start from. Every image row selected is written as such.
static void checkWrittenSelection(bool stateIds)
{
    BrowserRowsModel model;
    model.setShowsDetails(true);
    const QStringList folders{QStringLiteral("/f/a"), QStringLiteral("/f/b")};
    const QList<ImageRecord> images = records(numbered(300));
    model.setRows(folders, images);
    BrowserTableView table(&model);
    int allWrites = 0;
    if (stateIds) {
        BrowserCallbacks cb;
        cb.displayedIds = [](const ImageRows& list) {
            QSet<QString> out;
            for (const ImageRecord& r : list)
                out.insert(r.path);
            return std::optional<QSet<QString>>(out);
        };
        cb.setAllImagesSelected = [&] { ++allWrites; };
        table.setCallbacks(cb);
    }
    QItemSelectionModel* sm = table.selectionModel();
    const int last = model.columnCount() - 1;
    auto rowRange = [&](int top, int bottom) {
        return QItemSelection(model.index(top, 0), model.index(bottom, last));
    };
    auto apply = [&](const QSet<QString>& files, bool all) {
        BrowserInputs in = table.inputs();
        in.selection = files;
        in.folderSelection = {};
        in.allImagesSelected = all;
        table.setInputs(in);
        table.applySelection();
    };
    QSet<QString> allFiles;
    for (const ImageRecord& r : images)
        allFiles.insert(r.path);
    QList<ImageRecord> repeated = images;
    repeated[200] = images[100];
    QList<ImageRecord> renamed = records(numbered(300), QStringLiteral("/g"));

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"all", [&] { table.selectAll(); }},
        {"one row off", [&] { sm->select(rowRange(150, 150), QItemSelectionModel::Deselect); }},
        {"a range off", [&] { sm->select(rowRange(10, 200), QItemSelectionModel::Deselect); }},
        {"a range back on, over selected rows", [&] { sm->select(rowRange(5, 250), QItemSelectionModel::Select); }},
        {"one cell off leaves its row selected",
         [&] { sm->select(model.index(260, 0), QItemSelectionModel::Deselect); }},
        {"all again", [&] { table.selectAll(); }},
        {"none", [&] { table.clearSelection(); }},
        {"a range from none", [&] { sm->select(rowRange(0, 299), QItemSelectionModel::Select); }},
        {"from one image row to the last",
         [&] {
             sm->select(rowRange(2, 2), QItemSelectionModel::ClearAndSelect);
             sm->select(rowRange(2, 301), QItemSelectionModel::Select);
         }},
        {"every image row but two, from none",
         [&] {
             table.clearSelection();
             sm->select(rowRange(3, 150), QItemSelectionModel::Select);
             sm->select(rowRange(152, 301), QItemSelectionModel::Select);
         }},
        {"a folder and every image row, in overlapping ranges",
         [&] {
             table.clearSelection();
             QItemSelection both = rowRange(1, 200);
             both.append(rowRange(150, 301));
             sm->select(both, QItemSelectionModel::Select);
         }},
        {"applied with an id not shown, then one row off",
         [&] {
             apply(allFiles + QSet<QString>{QStringLiteral("/f/gone.jpg")}, false);
             sm->select(rowRange(2, 2), QItemSelectionModel::Deselect);
         }},
        {"applied select all, then one row off",
         [&] {
             apply(allFiles, true);
             sm->select(rowRange(301, 301), QItemSelectionModel::Deselect);
         }},
        {"applied select all, then the row back on",
         [&] {
             apply(allFiles, true);
             sm->select(rowRange(301, 301), QItemSelectionModel::Deselect);
             sm->select(rowRange(301, 301), QItemSelectionModel::Select);
         }},
        {"rows changed in between",
         [&] {
             table.selectAll();
             model.setRows(folders, renamed);
             sm->select(rowRange(2, 101), QItemSelectionModel::Select);
             sm->select(rowRange(50, 50), QItemSelectionModel::Deselect);
         }},
        {"a repeated id, one of its rows off",
         [&] {
             model.setRows(folders, repeated);
             table.selectAll();
             sm->select(rowRange(2 + 200, 2 + 200), QItemSelectionModel::Deselect);
         }},
    };
    for (const Step& step : steps) {
        step.act();
        const BrowserInputs& in = table.inputs();
        const QSet<QString> written = in.selection | in.folderSelection;
        const QSet<QString> read = table.selectedIds();
        EXPECT_TRUE(written == read) << step.what << ": " << written.size() << " written, " << read.size() << " read";
        // Written apart as the state keeps them.
        for (const QString& folder : folders)
            EXPECT_EQ(in.folderSelection.contains(folder), read.contains(folder)) << step.what;
    }
    // The repeated id is still selected at its other row.
    EXPECT_TRUE(table.inputs().selection.contains(images[100].path));
    if (stateIds) {
        EXPECT_GE(allWrites, 3);
    }
}

TEST(BrowserTableViewTest, WrittenSelectionMatchesSelectedRows)
{
    for (const bool stateIds : {false, true}) {
        SCOPED_TRACE(stateIds ? "with the state's ids" : "rows read alone");
        checkWrittenSelection(stateIds);
    }
}

// The keys landing on the table tell its current row, unless that row is
// one of the folder just left, kept until the new folder's listing comes: a
// reader asking for it then finds it gone. The new rows tell their own.
TEST(BrowserTableViewTest, LandingTellsARowOnlyOfTheFolderShown)
{
    const struct {
        const char* what;
        std::optional<QString> shown;
        bool told;
    } cases[] = {
        {"the folder its rows list", QStringLiteral("/f"), true},
        {"another folder, its listing still to come", QStringLiteral("/g"), false},
        {"an album, rows from anywhere", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BrowserRowsModel model;
        model.setShowsDetails(true);
        model.setRows({}, records({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
        QWidget window;
        window.resize(500, 300);
        auto* table = new BrowserTableView(&model, &window);
        table->setGeometry(window.rect());
        BrowserInputs in;
        in.currentFolder = c.shown;
        in.placeName = QStringLiteral("place");
        table->setInputs(in);
        AccessibilityTest::Listener reader;
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        table->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(table->hasFocus());
        // The row is told from a call queued by the focus.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        bool rowTold = false;
        for (const AccessibilityTest::Listener::Heard& h : reader.heard())
            rowTold = rowTold || (h.type == QAccessible::Focus && h.object == table && h.name == QStringLiteral("a.jpg"));
        EXPECT_EQ(rowTold, c.told);
    }
}

// Clicks over many rows write what the rows say: the files and folders of
// the selected rows, every displayed file as select all when every file row
// is selected, the focus as a click leaves it; and the next refresh leaves
// the table as it was, so a further Shift+click still extends from the anchor.
TEST_F(ListFixture, LargeClickSelectionsWriteWhatTheRowsSay)
{
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("cat%1.jpg").arg(i, 3, 10, QLatin1Char('0'))
              << QStringLiteral("dog%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    const QString folder = makeFolder(QStringLiteral("many"), names);
    makeFolder(QStringLiteral("many/sub1"));
    makeFolder(QStringLiteral("many/sub2"));
    open(folder, AppState::ViewMode::Details);
    auto file = [&](const char* name) { return folder + QLatin1Char('/') + QLatin1String(name); };
    const QString sub1 = folder + QStringLiteral("/sub1");
    auto clickRow = [&](int row, Qt::KeyboardModifiers modifiers) {
        table()->scrollTo(rows()->index(row, 0));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, rowCenter(row));
    };
    auto click = [&](const QString& id, Qt::KeyboardModifiers modifiers) { clickRow(rows()->rowOf(id), modifiers); };
    auto clickGrid = [&](int index, Qt::KeyboardModifiers modifiers) {
        ThumbnailGridView* grid = view->gridView();
        grid->scrollToItem(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(index).center());
    };
    auto lastRow = [&] { return rows()->rowCount() - 1; };
    auto firstFileRow = [&] { return rows()->folderCount(); };

    struct Case {
        const char* what;
        QString search;
        std::function<void()> setUp;
        std::function<void()> act;
        bool allDisplayed;
        std::optional<QString> focus; // checked when given
        qsizetype files;
    };
    const Case cases[] = {
        {"shift+click from the first file to the last", {}, [&] { clickRow(firstFileRow(), {}); },
         [&] { clickRow(lastRow(), Qt::ShiftModifier); }, true, file("cat000.jpg"), 600},
        {"shift+click from a folder to the last file", {}, [&] { click(sub1, {}); },
         [&] { clickRow(lastRow(), Qt::ShiftModifier); }, true, file("cat000.jpg"), 600},
        {"shift+click from the second file to the last", {}, [&] { clickRow(firstFileRow() + 1, {}); },
         [&] { clickRow(lastRow(), Qt::ShiftModifier); }, false, file("cat001.jpg"), 599},
        {"then shift+click back to the middle", {},
         [&] {
             clickRow(firstFileRow(), {});
             clickRow(lastRow(), Qt::ShiftModifier);
         },
         [&] { clickRow(firstFileRow() + 9, Qt::ShiftModifier); }, false, file("cat000.jpg"), 10},
        {"select all, ctrl+click the last file off", {}, [&] { state->selectAll(); },
         [&] { clickRow(lastRow(), Qt::ControlModifier); }, false, file("cat000.jpg"), 599},
        {"select all, ctrl+click a folder on", {}, [&] { state->selectAll(); },
         [&] { click(sub1, Qt::ControlModifier); }, true, file("dog299.jpg"), 600},
        {"select all, a file off and on again", {},
         [&] {
             state->selectAll();
             settle();
             click(file("dog100.jpg"), Qt::ControlModifier);
         },
         [&] { click(file("dog100.jpg"), Qt::ControlModifier); }, true, file("dog299.jpg"), 600},
        {"search results: shift+click across them", QStringLiteral("cat"),
         [&] { clickRow(firstFileRow(), {}); }, [&] { clickRow(lastRow(), Qt::ShiftModifier); }, true,
         file("cat000.jpg"), 300},
        {"search results: select all, ctrl+click one off", QStringLiteral("dog"), [&] { state->selectAll(); },
         [&] { click(file("dog150.jpg"), Qt::ControlModifier); }, false, file("dog299.jpg"), 299},
        {"selected in the grid, ctrl+click in the table", {},
         [&] {
             state->setViewMode(AppState::ViewMode::Grid);
             settle();
             clickGrid(rows()->folderCount() + 1, {});
             clickGrid(view->gridView()->count() - 1, Qt::ShiftModifier);
             state->setViewMode(AppState::ViewMode::Details);
         },
         [&] { click(file("cat200.jpg"), Qt::ControlModifier); }, false, std::nullopt, 598},
    };
    for (const Case& c : cases) {
        state->setViewMode(AppState::ViewMode::Details);
        state->setSearchText(c.search);
        state->setSelection({});
        state->setSelectedFolders({});
        state->setFocusedID(std::nullopt);
        settle();
        c.setUp();
        settle();
        c.act();
        const SelectionRules::Split read = SelectionRules::split(table()->selectedIds(), rows()->folders());
        EXPECT_EQ(state->selection(), read.files) << c.what;
        EXPECT_EQ(state->selectedFolders(), read.folders) << c.what;
        EXPECT_EQ(state->selection().size(), c.files) << c.what;
        EXPECT_EQ(state->selectionIsAllDisplayed(), c.allDisplayed) << c.what;
        if (c.focus) {
            EXPECT_EQ(state->focusedID(), c.focus) << c.what;
        }
        settle();
        EXPECT_TRUE(table()->selectedIds() == (read.files | read.folders)) << c.what << ", after the refresh";
    }

    // Every file row selected in the table is every file in the grid: a
    // Ctrl+click there takes just the one off.
    state->setSearchText({});
    state->setSelection({});
    state->setFocusedID(std::nullopt);
    settle();
    clickRow(firstFileRow(), {});
    clickRow(lastRow(), Qt::ShiftModifier);
    ASSERT_TRUE(state->selectionIsAllDisplayed());
    state->setViewMode(AppState::ViewMode::Grid);
    settle();
    clickGrid(view->gridView()->count() - 1, Qt::ControlModifier);
    EXPECT_EQ(state->selection().size(), 599);
    EXPECT_FALSE(state->selection().contains(file("dog299.jpg")));
    EXPECT_TRUE(state->selectedFolders().isEmpty());
    state->setViewMode(AppState::ViewMode::Details);
    settle();

    // The rows change under select all: what was selected stays selected,
    // and a click reads the new rows.
    state->setSearchText({});
    state->selectAll();
    settle();
    writeFile(folder + QStringLiteral("/cat300.jpg"));
    state->reload();
    waitForScan(*state);
    settle();
    ASSERT_EQ(rows()->rowCount(), 603);
    click(file("cat100.jpg"), Qt::ControlModifier);
    const SelectionRules::Split read = SelectionRules::split(table()->selectedIds(), rows()->folders());
    EXPECT_EQ(state->selection(), read.files);
    EXPECT_EQ(state->selection().size(), 599);
    EXPECT_FALSE(state->selection().contains(file("cat300.jpg")));
}

// A reset keeps the first visible row on top and the selection shown, and
// putting the state's selection in writes nothing back.
TEST_F(ListFixture, ResetKeepsTopRowAndSelection)
{
    const QString folder = makeFolder(QStringLiteral("big"), numbered(300));
    open(folder, AppState::ViewMode::List);
    const QString picked = folder + QStringLiteral("/img0150.jpg");
    state->setSelection({picked});
    settle();
    table()->scrollTo(rows()->index(rows()->rowOf(picked), 0), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(rows()->idAt(table()->rowAt(0)), picked);

    QSignalSpy writes(state.get(), &AppState::selectionChanged);
    QSignalSpy resets(rows(), &QAbstractItemModel::modelReset);
    writeFile(folder + QStringLiteral("/aaa.jpg"));
    state->reload();
    waitForScan(*state);
    ASSERT_TRUE(waitUntil([&] { return resets.size() > 0 && rows()->rowOf(folder + QStringLiteral("/aaa.jpg")) == 0; }));
    settle();
    EXPECT_EQ(rows()->idAt(table()->rowAt(0)), picked);
    EXPECT_EQ(table()->selectedIds(), ids({picked}));
    EXPECT_EQ(writes.size(), 0);
}

// A click writes the selection back; folders and files split into the two
// selections, and the focus moves onto the first selected file in display order.
TEST_F(ListFixture, ClicksWriteSelectionBack)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    const QString sub = makeFolder(QStringLiteral("f/sub"));
    open(folder, AppState::ViewMode::Details);
    ASSERT_EQ(rows()->rowCount(), 4);
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rowCenter(0));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCenter(3));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCenter(2));
    EXPECT_EQ(state->selectedFolders(), ids({sub}));
    EXPECT_EQ(state->selection(), ids({folder + QStringLiteral("/b.jpg"), folder + QStringLiteral("/c.jpg")}));
    // The focus stays on c.jpg while it stays selected.
    EXPECT_EQ(state->focusedID(), folder + QStringLiteral("/c.jpg"));

    // A right press keeps the selection.
    QTest::mousePress(table()->viewport(), Qt::RightButton, {}, rowCenter(1));
    QTest::mouseRelease(table()->viewport(), Qt::RightButton, {}, rowCenter(1));
    EXPECT_EQ(state->selection().size(), 2);
}

// The focused table's keys, each from a fresh selection.
TEST_F(ListFixture, KeysActOnTheSelection)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    const QString sub = makeFolder(QStringLiteral("f/sub"));
    open(folder, AppState::ViewMode::List);
    QStringList calls;
    BrowserCallbacks cb = view->makeCallbacks();
    cb.onTrash = [&](const QSet<QString>& s) { calls << QStringLiteral("trash %1").arg(s.size()); };
    cb.onRename = [&](const QString& id) { calls << QStringLiteral("rename ") + QFileInfo(id).fileName(); };
    cb.onCopy = [&](const QSet<QString>& s, const QSet<QString>& f) { calls << QStringLiteral("copy %1+%2").arg(s.size()).arg(f.size()); };
    cb.onCut = [&](const QSet<QString>& s, const QSet<QString>& f) { calls << QStringLiteral("cut %1+%2").arg(s.size()).arg(f.size()); };
    cb.onPaste = [&] { calls << QStringLiteral("paste"); };
    cb.onActivate = [&](const ImageRecord& r) { calls << QStringLiteral("open ") + r.filename; };
    cb.onNavigateToFolder = [&](const QString& f) { calls << QStringLiteral("into ") + QFileInfo(f).fileName(); };
    view->listView()->setCallbacks(cb);
    table()->setFocus();

    const QString a = folder + QStringLiteral("/a.jpg");
    const QString b = folder + QStringLiteral("/b.jpg");
    struct Case {
        const char* what;
        QSet<QString> files;
        QSet<QString> folders;
        int key;
        Qt::KeyboardModifiers mods;
        bool autoRepeat;
        QString expected;
    };
    const Case cases[] = {
        {"delete trashes files only", {a, b}, {sub}, Qt::Key_Delete, {}, false, QStringLiteral("trash 2")},
        {"delete with only folders", {}, {sub}, Qt::Key_Delete, {}, false, QString()},
        {"held delete does nothing", {a}, {}, Qt::Key_Delete, {}, true, QString()},
        {"ctrl+backspace trashes", {a}, {}, Qt::Key_Backspace, Qt::ControlModifier, false, QStringLiteral("trash 1")},
        {"F2 renames the one file", {b}, {sub}, Qt::Key_F2, {}, false, QStringLiteral("rename b.jpg")},
        {"F2 with two files", {a, b}, {}, Qt::Key_F2, {}, false, QString()},
        {"copy folders alone", {}, {sub}, Qt::Key_C, Qt::ControlModifier, false, QStringLiteral("copy 0+1")},
        {"copy nothing", {}, {}, Qt::Key_C, Qt::ControlModifier, false, QString()},
        {"cut", {a}, {}, Qt::Key_X, Qt::ControlModifier, false, QStringLiteral("cut 1+0")},
        {"paste without selection", {}, {}, Qt::Key_V, Qt::ControlModifier, false, QStringLiteral("paste")},
        // The current row is still the one cut before.
        {"return with nothing chosen opens the current row", {}, {}, Qt::Key_Return, {}, false,
         QStringLiteral("open a.jpg")},
        {"return opens the first row", {b}, {sub}, Qt::Key_Return, {}, false, QStringLiteral("into sub")},
        {"held return does nothing", {b}, {}, Qt::Key_Return, {}, true, QString()},
        {"enter opens a file", {b}, {}, Qt::Key_Enter, Qt::KeypadModifier, false, QStringLiteral("open b.jpg")},
    };
    for (const Case& c : cases) {
        state->setSelection(c.files);
        state->setSelectedFolders(c.folders);
        settle();
        calls.clear();
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods, QString(), c.autoRepeat);
        QApplication::sendEvent(table(), &press);
        EXPECT_EQ(calls.join(QLatin1Char(';')), c.expected) << c.what;
    }

    // Rename follows the selection, not the current row Ctrl+arrows leave.
    state->setSelection({a});
    state->setSelectedFolders({});
    settle();
    table()->selectionModel()->setCurrentIndex(rows()->index(rows()->rowOf(a), 0), QItemSelectionModel::NoUpdate);
    QTest::keyClick(table(), Qt::Key_Down, Qt::ControlModifier);
    calls.clear();
    QTest::keyClick(table(), Qt::Key_F2);
    EXPECT_EQ(calls, QStringList{QStringLiteral("rename a.jpg")});
}

// Ctrl+A selects every file and leaves the folders; typing selects by name
// and writes the state through.
TEST_F(ListFixture, SelectAllAndTypeSelect)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("apple.jpg"), QStringLiteral("berry.jpg")});
    const QString sub = makeFolder(QStringLiteral("f/sub"));
    open(folder, AppState::ViewMode::Details);
    state->setSelectedFolders({sub});
    settle();
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(state->selection().size(), 2);
    EXPECT_TRUE(state->selectionIsAllDisplayed());
    EXPECT_EQ(state->selectedFolders(), ids({sub}));
    // The table shows it without a name looked up per file, and shows it
    // again after a reset; a click then selects the one row.
    settle();
    const QString apple = folder + QStringLiteral("/apple.jpg");
    const QString berry = folder + QStringLiteral("/berry.jpg");
    EXPECT_EQ(table()->selectedIds(), ids({sub, apple, berry}));
    writeFile(folder + QStringLiteral("/cherry.jpg"));
    state->reload();
    waitForScan(*state);
    settle();
    EXPECT_EQ(table()->selectedIds(), ids({sub, apple, berry}));
    state->selectAll();
    settle();
    EXPECT_EQ(table()->selectedIds(), ids({sub, apple, berry, folder + QStringLiteral("/cherry.jpg")}));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rowCenter(rows()->rowOf(berry)));
    EXPECT_EQ(state->selection(), ids({berry}));
    EXPECT_TRUE(state->selectedFolders().isEmpty());

    QSignalSpy scrolled(table(), &BrowserTableView::typeSelected);
    QTest::keyClicks(table(), QStringLiteral("be"));
    EXPECT_EQ(state->selection(), ids({folder + QStringLiteral("/berry.jpg")}));
    ASSERT_TRUE(scrolled.wait(1000));
}

TEST_F(ListFixture, ContextMenuEntriesAct)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.gif")});
    const QString sub = makeFolder(QStringLiteral("f/sub"));
    open(folder, AppState::ViewMode::Details);
    const QString a = folder + QStringLiteral("/a.jpg");

    std::unique_ptr<QMenu> none(table()->buildContextMenu({}, nullptr));
    EXPECT_EQ(none, nullptr);

    std::unique_ptr<QMenu> both(table()->buildContextMenu({sub, a}, nullptr));
    ASSERT_TRUE(both);
    const QStringList titles = actionTitles(*both);
    EXPECT_TRUE(titles.contains(QStringLiteral("剪切（2 项）"))) << titles.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("移到废纸篓")));
    EXPECT_TRUE(titles.contains(QStringLiteral("添加到相册")));
    EXPECT_FALSE(titles.contains(QStringLiteral("重命名…")));

    // "打开" on a folder alone navigates into it.
    std::unique_ptr<QMenu> folderMenu(table()->buildContextMenu({sub}, nullptr));
    ASSERT_TRUE(folderMenu);
    EXPECT_TRUE(actionTitles(*folderMenu).contains(QStringLiteral("固定到快速访问")));
    folderMenu->actions().first()->trigger();
    waitForScan(*state);
    EXPECT_EQ(state->currentFolder(), sub);
}

// The menu's trash entry keeps its ids: the file goes to the Trash even
// when a rescan resets the rows while the menu is open.
TEST_F(ListFixture, MenuTrashMovesTheFileToTheTrash)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    open(folder, AppState::ViewMode::List);
    const QString a = folder + QStringLiteral("/a.jpg");
    std::unique_ptr<QMenu> menu(table()->buildContextMenu({a}, nullptr));
    ASSERT_TRUE(menu);
    writeFile(folder + QStringLiteral("/0.jpg"));
    state->reload();
    waitForScan(*state);
    settle();
    prompts.trashAnswers = {true};
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("移到废纸篓"))
            action->trigger();
    }
    ASSERT_TRUE(waitUntil([&] { return !state->isTrashing(); }));
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(exists(folder + QStringLiteral("/b.jpg")));
}

namespace {

// Sends a drag of `paths` to the table's viewport at `pos` and drops it.
bool dropOn(BrowserTableView* table, const QStringList& paths, const QPoint& pos, Qt::KeyboardModifiers mods,
            int* litDuringMove = nullptr)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(table->viewport(), &enter);
    QDragMoveEvent move(pos, actions, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(table->viewport(), &move);
    if (litDuringMove)
        *litDuringMove = table->litRow();
    QDropEvent drop(QPointF(pos), actions, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(table->viewport(), &drop);
    EXPECT_EQ(table->litRow(), -1);
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

} // namespace

// Drops onto a folder row really move the files in (Ctrl or Alt copies);
// a folder dropped on itself or inside itself is refused unlit.
TEST_F(ListFixture, DropsOnFolderRowsMoveAndCopyFiles)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("x.jpg")});
    const QString sub = makeFolder(QStringLiteral("f/sub"));
    const QString outside = makeFolder(QStringLiteral("out"), {QStringLiteral("m.jpg"), QStringLiteral("c.jpg")});
    open(folder, AppState::ViewMode::Details);
    // The drop reaches the state object in a later turn, which checks and
    // then transfers off the main thread.
    const auto settleTransfer = [&](const QString& arrived) {
        ASSERT_TRUE(waitUntil(
            [&] { return exists(arrived) && !state->isCheckingFiles() && !state->isTransferring(); }));
    };

    int lit = -2;
    ASSERT_TRUE(dropOn(table(), {outside + QStringLiteral("/m.jpg")}, rowCenter(0), {}, &lit));
    EXPECT_EQ(lit, 0);
    settleTransfer(sub + QStringLiteral("/m.jpg"));
    EXPECT_FALSE(exists(outside + QStringLiteral("/m.jpg")));

    ASSERT_TRUE(dropOn(table(), {outside + QStringLiteral("/c.jpg")}, rowCenter(0), Qt::AltModifier));
    settleTransfer(sub + QStringLiteral("/c.jpg"));
    EXPECT_TRUE(exists(outside + QStringLiteral("/c.jpg")));

    // The folder itself, and a folder holding it, dragged onto its row.
    for (const QString& dragged : {sub, folder}) {
        lit = -2;
        EXPECT_FALSE(dropOn(table(), {dragged}, rowCenter(0), {}, &lit)) << dragged.toStdString();
        EXPECT_EQ(lit, -1);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(exists(sub));

    // No local file: refused everywhere.
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/a.jpg"))});
    QDragEnterEvent enter(rowCenter(0), Qt::CopyAction, &web, Qt::LeftButton, {});
    QApplication::sendEvent(table()->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

namespace {

// Reads of anything under a "stalled" folder wait for this gate.
TestSupport::Gate* stalledMount = nullptr;

void stallingMount(const QString& path)
{
    if (stalledMount && path.contains(QLatin1String("/stalled")))
        stalledMount->pass();
}

} // namespace

// A drop never waits for the drag's devices: from a mount that does not
// answer, it returns at once and the state object decides the move.
TEST_F(ListFixture, ADropFromAStalledMountReturnsAtOnce)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("x.jpg")});
    const QString sub = makeFolder(QStringLiteral("f/sub"));
    const QString mount = makeFolder(QStringLiteral("stalled"), {QStringLiteral("m.jpg")});
    open(folder, AppState::ViewMode::List);
    // The mount answers when this thread opens the gate: a drop that waited
    // for it would wait for the gate's ceiling.
    TestSupport::Gate gate;
    stalledMount = &gate;
    PosixFile::setProbeHook(stallingMount);

    const bool accepted = dropOn(table(), {mount + QStringLiteral("/m.jpg")}, rowCenter(0), {});
    gate.open();
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(gate.gaveWay()) << "the drop waited for the mount";

    // Same volume: moved once the mount answers.
    ASSERT_TRUE(waitUntil([&] { return exists(sub + QStringLiteral("/m.jpg")) && !state->isTransferring(); }));
    EXPECT_FALSE(exists(mount + QStringLiteral("/m.jpg")));
    PosixFile::setProbeHook(nullptr);
    stalledMount = nullptr;
}

// A drag starts after 4 px on a plain press and carries the pressed row
// (replacing the selection) or the whole selection, folders first.
TEST_F(ListFixture, DragOutCarriesRows)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString sub = makeFolder(QStringLiteral("f/sub"));
    open(folder, AppState::ViewMode::List);
    QList<QList<QUrl>> drags;
    table()->setDragStarter([&](QMimeData* data, const QPixmap& pixmap) {
        drags << data->urls();
        EXPECT_FALSE(pixmap.isNull());
        delete data;
    });
    const auto drag = [&](int row, int distance) {
        const QPoint start = rowCenter(row);
        QTest::mousePress(table()->viewport(), Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, start + QPoint(distance, 0), table()->viewport()->mapToGlobal(start + QPoint(distance, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table()->viewport(), &move);
        QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, start + QPoint(distance, 0));
    };
    drag(2, 3);
    EXPECT_TRUE(drags.isEmpty());

    state->setSelection({folder + QStringLiteral("/a.jpg")});
    state->setSelectedFolders({sub});
    settle();
    drag(1, 6);
    ASSERT_EQ(drags.size(), 1);
    EXPECT_EQ(drags[0], (QList<QUrl>{QUrl::fromLocalFile(sub), QUrl::fromLocalFile(folder + QStringLiteral("/a.jpg"))}));

    drag(2, 6);
    ASSERT_EQ(drags.size(), 2);
    EXPECT_EQ(drags[1], QList<QUrl>{QUrl::fromLocalFile(folder + QStringLiteral("/b.jpg"))});
    EXPECT_EQ(state->selection(), ids({folder + QStringLiteral("/b.jpg")}));
    EXPECT_TRUE(state->selectedFolders().isEmpty());
}

// Header clicks write the sort; widths survive into a second view on the
// same settings file; stored values no header can take are ignored.
TEST_F(ListFixture, HeaderSortAndColumnWidths)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    open(folder, AppState::ViewMode::Details);
    QHeaderView* header = table()->horizontalHeader();
    state->setSortKey(AppState::SortKey::CreatedAt);
    settle();
    EXPECT_FALSE(header->isSortIndicatorShown());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, 5));
    EXPECT_EQ(state->sortKey(), AppState::SortKey::ModifiedAt);
    EXPECT_TRUE(state->sortAscending());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, 5));
    EXPECT_FALSE(state->sortAscending());
    settle();
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    header->resizeSection(0, 333);
    header->resizeSection(2, 10); // below the minimum of 60
    EXPECT_EQ(header->sectionSize(2), 60);
    QCoreApplication::processEvents();
    ImageListView second(*settings, {});
    BrowserInputs in;
    in.showsDetails = true;
    second.setInputs(in);
    EXPECT_EQ(second.table()->horizontalHeader()->sectionSize(0), 333);
    EXPECT_EQ(second.table()->horizontalHeader()->sectionSize(2), 60);

    const struct {
        const char* what;
        QVariant stored;
    } bad[] = {
        {"huge", QVariantMap{{QStringLiteral("名称"), 1e12}}},
        {"nan", QVariantMap{{QStringLiteral("名称"), std::nan("")}}},
        {"not a map", QStringLiteral("wide")},
    };
    for (const auto& c : bad) {
        settings->setValue(DetailsColumnWidths::settingsKey, c.stored);
        ImageListView third(*settings, {});
        third.setInputs(in);
        EXPECT_EQ(third.table()->horizontalHeader()->sectionSize(0), 280) << c.what;
    }
}

// However narrow the pane, a date and a size show whole: the names and then
// the types give up width (they elide with "…"), the size column ends inside
// the pane, and the widths the user set come back when there is room and
// are what is remembered.
TEST_F(ListFixture, NarrowPanesKeepDatesAndSizesWhole)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    open(folder, AppState::ViewMode::Details);
    QHeaderView* header = table()->horizontalHeader();
    const QFontMetrics metrics(table()->font());
    const auto widest = [&](const QStringList& texts) {
        int out = 0;
        for (const QString& t : texts)
            out = std::max(out, metrics.horizontalAdvance(t));
        return out;
    };
    const int widestSize = widest(DetailsRows::widestSizeTexts());
    const int widestDate = widest(DetailsRows::widestDateTexts());
    const int size = int(DetailsRows::Column::Size);
    const int date = int(DetailsRows::Column::ModifiedAt);
    const int type = int(DetailsRows::Column::Type);
    for (const int width : {900, 560, 460, 700}) {
        SCOPED_TRACE(width);
        view->resize(width, 400);
        settle();
        const int pane = table()->viewport()->width();
        EXPECT_LE(header->sectionViewportPosition(size) + header->sectionSize(size), pane);
        EXPECT_GT(header->sectionSize(size), widestSize);
        EXPECT_GT(header->sectionSize(date), widestDate);
        EXPECT_EQ(table()->horizontalScrollBar()->maximum(), 0);
        // The columns fill the pane: nothing to scroll to, nothing cut.
        EXPECT_EQ(header->length(), pane);
    }
    // At 700 the wanted widths fit again.
    EXPECT_EQ(header->sectionSize(0), 280);
    view->resize(460, 400);
    settle();
    EXPECT_LT(header->sectionSize(0), 280);
    EXPECT_LE(header->sectionSize(type), 130);
    // A drag elsewhere saves what the user set, not the squeezed name.
    header->resizeSection(date, header->sectionSize(date) + 4);
    settle();
    const QVariantMap stored = settings->value(DetailsColumnWidths::settingsKey).toMap();
    EXPECT_EQ(stored.value(DetailsRows::title(DetailsRows::Column::Name)).toDouble(), 280);
}

// The arrow keys move from the row the user sees selected, whoever selected
// it: type-to-select, a rename (which resets the rows) and a click.
TEST_F(ListFixture, ArrowsMoveFromTheSelectedRow)
{
    QStringList names;
    for (int i = 1; i <= 9; ++i)
        names << QStringLiteral("IMG_200%1.jpg").arg(i);
    names << QStringLiteral("img_2020.jpg") << QStringLiteral("img_2021.jpg") << QStringLiteral("zz.jpg");
    const QString folder = makeFolder(QStringLiteral("f"), names);
    const auto at = [&](const QString& name) { return folder + QLatin1Char('/') + name; };
    // The selected files' names, sorted, for readable failures.
    const auto selected = [&] {
        QStringList out;
        for (const QString& id : state->selection())
            out << QFileInfo(id).fileName();
        out.sort();
        return out.join(QLatin1Char(',')).toStdString();
    };
    for (AppState::ViewMode mode : {AppState::ViewMode::List, AppState::ViewMode::Details}) {
        open(folder, mode);
        table()->setFocus();
        // End goes to the end, also before any row is current (the table had
        // the keys before the folder's rows arrived).
        table()->selectionModel()->clearCurrentIndex();
        QTest::keyClick(table(), Qt::Key_End);
        EXPECT_EQ(selected(), "zz.jpg") << int(mode);
        table()->setCurrentIndex(rows()->index(0, 0));

        QSignalSpy typed(table(), &BrowserTableView::typeSelected);
        QTest::keyClicks(table(), QStringLiteral("img_2020"));
        ASSERT_TRUE(typed.wait(1000));
        settle();
        ASSERT_EQ(selected(), "img_2020.jpg");
        QTest::keyClick(table(), Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(selected(), "img_2020.jpg,img_2021.jpg") << int(mode);

        // A rename replaces the rows; the renamed file stays the one the keys start from.
        prompts.textAnswers = {QStringLiteral("IMG_2005b.jpg")};
        state->promptRename(at(QStringLiteral("IMG_2005.jpg")));
        ASSERT_TRUE(waitUntil([&] { return rows()->rowOf(at(QStringLiteral("IMG_2005b.jpg"))) >= 0; }));
        settle();
        ASSERT_EQ(selected(), "IMG_2005b.jpg");
        QTest::keyClick(table(), Qt::Key_Down);
        EXPECT_EQ(selected(), "IMG_2006.jpg") << int(mode);
        QTest::keyClick(table(), Qt::Key_Up);
        QTest::keyClick(table(), Qt::Key_Up);
        EXPECT_EQ(selected(), "IMG_2004.jpg") << int(mode);

        // A click, then the state's answer to it.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rowCenter(rows()->rowOf(at(QStringLiteral("IMG_2008.jpg")))));
        settle();
        QTest::keyClick(table(), Qt::Key_Down);
        EXPECT_EQ(selected(), "IMG_2009.jpg") << int(mode);

        // Undo the rename so the next mode starts from the same names.
        undo.undo();
        ASSERT_TRUE(waitUntil([&] { return exists(at(QStringLiteral("IMG_2005.jpg"))); }));
        view.reset();
        state->shutdown();
        state.reset();
    }
}

// Entered from another folder, the list starts at its first row, which the
// focus frame marks and Return opens before any row is chosen.
TEST_F(ListFixture, AnEnteredFolderStartsAtItsFirstRowAndReturnOpensIt)
{
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("z.jpg")});
    const QString inner = makeFolder(QStringLiteral("f/inner"), names);
    open(folder, AppState::ViewMode::List);
    table()->setFocus();
    navigateAndWait(*state, inner);
    settle();
    ASSERT_TRUE(table()->currentIndex().isValid());
    EXPECT_EQ(table()->currentIndex().row(), 0);
    EXPECT_EQ(table()->rowAt(0), 0) << "the first row lies above the top";
    EXPECT_TRUE(state->selection().isEmpty());
    QTest::keyClick(table(), Qt::Key_Return);
    ASSERT_TRUE(state->viewerImage());
    EXPECT_EQ(state->viewerImage()->filename, QStringLiteral("p00.jpg"));
}

// Return, a double-click and the menu's entries act only when the window that
// serves them exists; registering it turns them on.
TEST_F(ListFixture, OpeningWaitsForTheViewerPane)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString a = folder + QStringLiteral("/a.jpg");
    open(folder, AppState::ViewMode::Details);
    view->setFeatures({});
    state->setSelection({a});
    settle();
    table()->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(table(), &press);
    EXPECT_FALSE(press.isAccepted());
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, rowCenter(rows()->rowOf(a)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(state->viewerImage());

    std::unique_ptr<QMenu> menu(table()->buildContextMenu({a}, nullptr));
    ASSERT_TRUE(menu);
    QStringList off;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && !action->isEnabled())
            off << action->text();
    EXPECT_EQ(off.join(QLatin1Char('|')).toStdString(), "打开|标注…|转换 / 调整大小…|添加水印…|批量添加水印…");

    MenuCommands::Features viewer;
    viewer.viewer = true;
    view->setFeatures(viewer);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(table(), &again);
    EXPECT_TRUE(again.isAccepted());
    ASSERT_TRUE(state->viewerImage());
    EXPECT_EQ(state->viewerImage()->path, a);
}

// The details table: the last column takes the rest of the pane, every name
// starts at the same indent whatever its thumbnail's shape, and dates are the
// information panel's short ones.
TEST_F(ListFixture, DetailsRowsFillThePaneAndNamesLineUp)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("wide.jpg"), QStringLiteral("tall.jpg"),
                                                            QStringLiteral("plain.txt")});
    makeFolder(QStringLiteral("f/sub"));
    open(folder, AppState::ViewMode::Details);
    QHeaderView* header = table()->horizontalHeader();
    EXPECT_EQ(header->length(), table()->viewport()->width());
    view->resize(900, 500);
    settle();
    EXPECT_EQ(header->length(), table()->viewport()->width());
    // The user's widths are kept; the stretched column's is not stored.
    QCoreApplication::processEvents();
    const QVariantMap stored = settings->value(DetailsColumnWidths::settingsKey).toMap();
    EXPECT_FALSE(stored.contains(QStringLiteral("大小")));

    rows()->setThumbnailSource([](const ImageRecord& r) -> std::optional<QPixmap> {
        if (r.filename == QLatin1String("wide.jpg"))
            return QPixmap(64, 16);
        if (r.filename == QLatin1String("tall.jpg"))
            return QPixmap(16, 64);
        return std::nullopt;
    });
    QSet<int> textLefts;
    for (int row = 0; row < rows()->rowCount(); ++row) {
        QStyleOptionViewItem option;
        option.initFrom(table()->viewport());
        option.decorationSize = table()->iconSize();
        option.rect = table()->visualRect(rows()->index(row, 0));
        option.widget = table();
        auto* delegate = qobject_cast<BrowserRowDelegate*>(table()->itemDelegate());
        ASSERT_TRUE(delegate);
        delegate->initStyleOption(&option, rows()->index(row, 0));
        textLefts << table()->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, table()).left();
    }
    EXPECT_EQ(textLefts.size(), 1) << "names start at " << textLefts.size() << " indents";

    const int wide = rows()->rowOf(folder + QStringLiteral("/wide.jpg"));
    const ImageRecord* record = rows()->recordAt(wide);
    ASSERT_TRUE(record);
    EXPECT_EQ(rows()->data(rows()->index(wide, 1), Qt::DisplayRole).toString(),
              InfoFormatters::shortDateTime(record->modifiedAt));
}

// The Menu key opens the menu of the row the keys are on, wherever the
// pointer is: its trash entry takes that file.
TEST_F(ListFixture, MenuKeyActsOnTheSelectedRow)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    const QString b = folder + QStringLiteral("/b.jpg");
    open(folder, AppState::ViewMode::Details);
    state->setSelection({b});
    settle();
    table()->setFocus();
    const QPoint elsewhere = rowCenter(rows()->rowOf(folder + QStringLiteral("/c.jpg")));
    QContextMenuEvent event(QContextMenuEvent::Keyboard, elsewhere, table()->viewport()->mapToGlobal(elsewhere));
    QApplication::sendEvent(table()->viewport(), &event);
    QMenu* menu = table()->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    prompts.trashAnswers = {true};
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("移到废纸篓"))
            action->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return !exists(b); }));
    EXPECT_TRUE(exists(folder + QStringLiteral("/c.jpg")));
}

namespace {
// The details cells as the style paints them on its own: the delegate's
// colours, the style's layout and text.
class StyleDrawnCells : public BrowserRowDelegate {
public:
    using BrowserRowDelegate::BrowserRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        if (index.column() > 0 && !(option.state & QStyle::State_Selected))
            opt.palette.setColor(QPalette::Text, ThemeColor::color(LumvexTheme::Token::textSecondary, option.widget));
        QStyledItemDelegate::paint(painter, opt, index);
    }
};
} // namespace

// The details table draws its text from laid-out lines it keeps: every
// cell looks as the style draws it, elided or not, selected, current, right
// aligned, in narrow columns, drawn again from the kept lines, inactive.
TEST_F(ListFixture, DetailsCellsPaintAsTheStyleDoes)
{
    const QString longName = QStringLiteral("一个很长很长的中文文件名用来检查中间省略是否与样式完全一致的照片_0001.jpg");
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), longName, QStringLiteral("b.txt"),
                                                            QStringLiteral("mixed Ångström 名字 😀.png")});
    makeFolder(QStringLiteral("f/sub"));
    open(folder, AppState::ViewMode::Details);
    view->resize(900, 400);
    table()->setFocus();
    table()->setCurrentIndex(rows()->index(rows()->rowOf(folder + QStringLiteral("/a.jpg")), 1));
    state->setSelection({folder + QLatin1Char('/') + longName, folder + QStringLiteral("/b.txt")});
    settle();
    auto* delegate = qobject_cast<BrowserRowDelegate*>(table()->itemDelegate());
    ASSERT_TRUE(delegate);
    StyleDrawnCells reference;
    reference.setDetails(true);

    const auto compare = [&](const char* what) {
        const QImage ours = table()->viewport()->grab().toImage();
        table()->setItemDelegate(&reference);
        const QImage theirs = table()->viewport()->grab().toImage();
        table()->setItemDelegate(delegate);
        ASSERT_EQ(ours.size(), theirs.size()) << what;
        QRect differs;
        for (int y = 0; y < ours.height(); ++y) {
            for (int x = 0; x < ours.width(); ++x) {
                if (ours.pixel(x, y) != theirs.pixel(x, y))
                    differs |= QRect(x, y, 1, 1);
            }
        }
        EXPECT_TRUE(differs.isEmpty()) << what << ": pixels differ in " << differs.x() << "," << differs.y() << " "
                                       << differs.width() << "x" << differs.height();
    };
    compare("wide columns");
    QHeaderView* header = table()->horizontalHeader();
    header->resizeSection(0, 160); // the long name elided in the middle
    header->resizeSection(2, 30);  // the type cut to its ellipsis
    settle();
    compare("narrow columns");
    compare("drawn again from the kept lines");
    table()->clearFocus();
    settle();
    compare("inactive");
}

// Home and End, with or without Ctrl, move the focus frame and the selection
// together, so Return opens the row the frame is on; Shift extends.
TEST_F(ListFixture, HomeAndEndSelectTheRowTheyReachAndReturnOpensIt)
{
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                                             QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
    const auto at = [&](const QString& name) { return folder + QLatin1Char('/') + name; };
    for (AppState::ViewMode mode : {AppState::ViewMode::List, AppState::ViewMode::Details}) {
        open(folder, mode);
        table()->setFocus();
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            QSet<QString> selected;
        } cases[] = {
            {Qt::Key_End, Qt::ControlModifier, {at(QStringLiteral("d.jpg"))}},
            {Qt::Key_Home, Qt::ControlModifier, {at(QStringLiteral("a.jpg"))}},
            {Qt::Key_End, Qt::NoModifier, {at(QStringLiteral("d.jpg"))}},
            {Qt::Key_Home, Qt::NoModifier, {at(QStringLiteral("a.jpg"))}},
            {Qt::Key_End, Qt::ShiftModifier,
             {at(QStringLiteral("a.jpg")), at(QStringLiteral("b.jpg")), at(QStringLiteral("c.jpg")),
              at(QStringLiteral("d.jpg"))}},
            {Qt::Key_Home, Qt::NoModifier, {at(QStringLiteral("a.jpg"))}},
        };
        state->setSelection({at(QStringLiteral("b.jpg"))});
        settle();
        for (const auto& c : cases) {
            QTest::keyClick(table(), c.key, c.mods);
            settle();
            EXPECT_EQ(state->selection(), c.selected) << int(mode) << " key " << c.key << " mods " << int(c.mods);
        }
        QTest::keyClick(table(), Qt::Key_End, Qt::ControlModifier);
        settle();
        EXPECT_EQ(table()->currentIndex().row(), rows()->rowOf(at(QStringLiteral("d.jpg"))));
        QTest::keyClick(table(), Qt::Key_Return);
        ASSERT_TRUE(state->viewerImage()) << int(mode);
        EXPECT_EQ(state->viewerImage()->path, at(QStringLiteral("d.jpg"))) << int(mode);
        view.reset();
        state->shutdown();
        state.reset();
    }
}

// In the details table every jump by rows (Home, End, Page Up, Page Down,
// with or without Ctrl) lands on the row's name, also from a cell of
// another column, so Up and Down after it read names to a reader, not sizes.
TEST_F(ListFixture, DetailsJumpsLandOnTheNameSoUpAndDownReadNames)
{
    QStringList names;
    for (int i = 0; i < 60; ++i)
        names << QStringLiteral("f%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    const QString folder = makeFolder(QStringLiteral("f"), names);
    open(folder, AppState::ViewMode::Details);
    table()->setFocus();
    const int sizeColumn = int(DetailsRows::columns().size()) - 1;
    const int last = rows()->rowCount() - 1;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int from;
        int to; // -1: a page away, wherever that is
        Qt::Key next;
    } cases[] = {
        {Qt::Key_End, Qt::NoModifier, 5, last, Qt::Key_Up},
        {Qt::Key_Home, Qt::NoModifier, 30, 0, Qt::Key_Down},
        {Qt::Key_End, Qt::ControlModifier, 5, last, Qt::Key_Up},
        {Qt::Key_Home, Qt::ControlModifier, 30, 0, Qt::Key_Down},
        {Qt::Key_End, Qt::ShiftModifier, 5, last, Qt::Key_Up},
        {Qt::Key_PageDown, Qt::NoModifier, 5, -1, Qt::Key_Down},
        {Qt::Key_PageUp, Qt::NoModifier, 50, -1, Qt::Key_Up},
    };
    AccessibilityTest::Listener reader;
    for (const auto& c : cases) {
        // A cell of the size column is current, as after a click on it.
        table()->selectionModel()->setCurrentIndex(rows()->index(c.from, sizeColumn), QItemSelectionModel::NoUpdate);
        QTest::keyClick(table(), c.key, c.mods);
        settle();
        const QModelIndex reached = table()->currentIndex();
        EXPECT_EQ(reached.column(), 0) << "key " << c.key << " mods " << int(c.mods);
        if (c.to >= 0)
            EXPECT_EQ(reached.row(), c.to) << "key " << c.key;
        else
            EXPECT_NE(reached.row(), c.from) << "key " << c.key;
        reader.clear();
        QTest::keyClick(table(), c.next);
        settle();
        const QModelIndex now = table()->currentIndex();
        EXPECT_EQ(now.column(), 0) << "key " << c.key;
        const std::optional<AccessibilityTest::Listener::Heard> heard = reader.last(QAccessible::Focus, table());
        ASSERT_TRUE(heard) << "key " << c.key;
        EXPECT_EQ(heard->name, names.value(now.row())) << "key " << c.key;
    }
}

// The list and the details table tell a reader of another list (a folder
// opened, a search typed and cleared) in a few events whatever its length,
// as Qt's views do (the model's reset), never row by row; a reader walking
// the tree on every event meanwhile finds no row that is gone.
TEST_F(ListFixture, AListChangeIsToldInAFewEventsWhateverItsLength)
{
    const struct {
        int files;
        const char* search;
        int found;
    } cases[] = {{3, "IMG_00001", 1}, {20000, "IMG_1", 10000}};
    // The reset, the focus and selection moving, the name.
    constexpr int kMostEvents = 12;
    const QString start = makeFolder(QStringLiteral("start"), {QStringLiteral("a.jpg")});
    for (AppState::ViewMode mode : {AppState::ViewMode::List, AppState::ViewMode::Details}) {
        open(start, mode);
        table()->setFocus();
        AccessibilityTest::TreeReader reader;
        for (const auto& c : cases) {
            const QString relative = QStringLiteral("many%1").arg(c.files);
            const QString folder = mode == AppState::ViewMode::List ? makeEmptyImages(relative, c.files) : path(relative);
            const struct {
                const char* step;
                std::function<void()> act;
                int shown;
            } steps[] = {
                {"open", [&] { state->navigateTo(folder); }, c.files},
                {"search", [&] { state->setSearchText(QString::fromLatin1(c.search)); }, c.found},
                {"clear", [&] { state->setSearchText(QString()); }, c.files},
            };
            for (const auto& step : steps) {
                const int before = reader.events();
                step.act();
                ASSERT_TRUE(waitUntil([&] {
                    settle();
                    return !state->isScanning() && rows()->rowCount() == step.shown;
                })) << int(mode) << " " << c.files << step.step;
                settle();
                EXPECT_LE(reader.events() - before, kMostEvents) << int(mode) << " " << c.files << " files, " << step.step;
            }
        }
        reader.readAll();
        view.reset();
        state->shutdown();
        state.reset();
    }
}
