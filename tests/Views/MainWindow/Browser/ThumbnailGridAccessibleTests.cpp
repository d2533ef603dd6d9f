#include "App/State/AppStateFilesSupport.h"
#include "Services/ThumbnailCache.h"
#include "Views/Common/AccessibilityReaderTestSupport.h"
#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>

using namespace AccessibilityTest;

namespace {

// The grid over a real state object, wired as the browser wires it.
class GridAccessibleTest : public FilesFixture {
protected:
    QString folder;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ThumbnailCache> cache;
    std::unique_ptr<ThumbnailGridView> grid;
    bool dirty = false;
    QStringList opened;

    // Folders "Alpha" and "Beta", then `files` JPEGs: a.jpg … z.jpg, z26.jpg, …
    void open(int files = 6)
    {
        folder = makeFolder(QStringLiteral("photos"));
        QDir(folder).mkpath(QStringLiteral("Alpha"));
        QDir(folder).mkpath(QStringLiteral("Beta"));
        for (int i = 0; i < files; ++i) {
            QImage image(60, 40, QImage::Format_RGB32);
            image.fill(QColor(10 * i, 90, 200));
            const QString stem = i < 26 ? QString(QChar('a' + i)) : QStringLiteral("z%1").arg(i);
            ASSERT_TRUE(image.save(folder + QStringLiteral("/%1.jpg").arg(stem), "JPEG"));
        }
        state = stateIn(folder);
        cache = std::make_unique<ThumbnailCache>(path(QStringLiteral("thumbs")), ThumbnailCache::kDefaultLimit);
        BrowserCallbacks c;
        c.setSelection = [this](const QSet<QString>& ids) { state->setSelection(ids); };
        c.setFolderSelection = [this](const QSet<QString>& f) { state->setSelectedFolders(f); };
        c.setFocusedID = [this](const std::optional<QString>& id) { state->setFocusedID(id); };
        c.onNavigateToFolder = [this](const QString& f) { state->navigateTo(f); };
        c.onActivate = [this](const ImageRecord& r) { opened << r.filename; };
        grid = std::make_unique<ThumbnailGridView>(c, *cache);
        grid->resize(600, 500);
        for (auto signal : {&AppState::selectionChanged, &AppState::selectedFoldersChanged,
                            &AppState::focusedIDChanged, &AppState::displayedImagesChanged,
                            &AppState::subfoldersChanged})
            QObject::connect(state.get(), signal, grid.get(), [this] {
                if (std::exchange(dirty, true))
                    return;
                QTimer::singleShot(0, grid.get(), [this] { refresh(); });
            });
        refresh();
        grid->show();
        grid->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        grid->setFocus();
        settle();
    }
    void TearDown() override
    {
        grid.reset();
        state.reset();
        FilesFixture::TearDown();
    }

    void refresh()
    {
        dirty = false;
        BrowserInputs in;
        in.folders = state->subfolders();
        in.images = state->displayedImages();
        in.selection = state->selection();
        in.folderSelection = state->selectedFolders();
        in.focusedID = state->focusedID();
        in.itemWidth = state->thumbnailItemWidth();
        in.currentFolder = state->currentFolder();
        in.features = MenuCommands::Features::all();
        grid->setInputs(in);
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QAccessibleInterface* list() { return of(grid.get()); }
    // The item named `text`; fails the test when there is none.
    QAccessibleInterface* item(const QString& text)
    {
        QAccessibleInterface* l = list();
        for (int i = 0; i < l->childCount(); ++i) {
            if (name(l->child(i)) == text)
                return l->child(i);
        }
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    }
    void click(const QString& text, Qt::KeyboardModifiers mods = {})
    {
        const QPoint pos = grid->viewport()->mapFromGlobal(item(text)->rect().center());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, pos);
        settle();
    }
    QStringList selectedNames() const
    {
        QStringList out;
        for (const QString& id : state->selection())
            out << QFileInfo(id).fileName();
        out.sort();
        return out;
    }
};

} // namespace

// The grid is a list named by its folder: folders first, then files, each a
// named item at the rectangle it is drawn in, selected and focused as the
// state says, off screen when scrolled away.
TEST_F(GridAccessibleTest, ItemsAreNamedWithTheirStatesAndRectangles)
{
    open(30);
    QAccessibleInterface* l = list();
    ASSERT_EQ(l->role(), QAccessible::List);
    EXPECT_EQ(name(l), QStringLiteral("photos"));
    ASSERT_EQ(l->childCount(), 32);
    const QStringList names = childNames(l);
    EXPECT_EQ(names.mid(0, 4), (QStringList{"Alpha", "Beta", "a.jpg", "b.jpg"}));
    EXPECT_EQ(l->child(0)->text(QAccessible::Description), QStringLiteral("文件夹"));
    EXPECT_EQ(l->child(2)->text(QAccessible::Description), QString());

    for (int i = 0; i < l->childCount(); ++i) {
        QAccessibleInterface* it = l->child(i);
        ASSERT_EQ(it->role(), QAccessible::ListItem);
        const QRect drawn = grid->visualRect(i);
        EXPECT_EQ(it->rect(), QRect(grid->viewport()->mapToGlobal(drawn.topLeft()), drawn.size())) << i;
        EXPECT_EQ(l->indexOfChild(it), i);
        EXPECT_EQ(it->state().offscreen, !drawn.intersects(grid->viewport()->rect())) << i;
        if (grid->viewport()->rect().contains(drawn)) {
            EXPECT_EQ(l->childAt(it->rect().center().x(), it->rect().center().y()), it) << i;
        }
    }
    EXPECT_FALSE(l->child(0)->state().offscreen);
    EXPECT_TRUE(l->child(31)->state().offscreen);

    state->setSelection({folder + "/c.jpg", folder + "/e.jpg"});
    state->setFocusedID(folder + "/e.jpg");
    settle();
    for (const QString& n : {QStringLiteral("Alpha"), QStringLiteral("a.jpg"), QStringLiteral("c.jpg"), QStringLiteral("e.jpg")}) {
        const bool selected = n == QLatin1String("c.jpg") || n == QLatin1String("e.jpg");
        EXPECT_EQ(item(n)->state().selected, selected) << n.toStdString();
        EXPECT_EQ(item(n)->state().focused, n == QLatin1String("e.jpg")) << n.toStdString();
    }
    EXPECT_EQ(l->focusChild(), item("e.jpg"));
    QAccessibleTableInterface* table = l->tableInterface();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->selectedRows(), (QList<int>{4, 6}));
    EXPECT_EQ(item("c.jpg")->tableCellInterface()->rowIndex(), 4);

    // Without the keyboard the grid has no focused item.
    grid->clearFocus();
    EXPECT_FALSE(item("e.jpg")->state().focused);
    EXPECT_EQ(l->focusChild(), nullptr);
}

// A listening reader hears each item the user selects and focuses, one
// event for a change of many, and a reset when the list changes.
TEST_F(GridAccessibleTest, FocusAndSelectionChangesAreSentWhileAReaderListens)
{
    open(20);
    EventLog log;
    click("b.jpg");
    EXPECT_EQ(log.targets(QAccessible::SelectionAdd), QStringList{"b.jpg"});
    EXPECT_EQ(log.targets(QAccessible::Focus), QStringList{"b.jpg"});

    log.clear();
    click("d.jpg", Qt::ControlModifier);
    EXPECT_EQ(log.targets(QAccessible::SelectionAdd), QStringList{"d.jpg"});
    EXPECT_EQ(log.targets(QAccessible::SelectionRemove), QStringList());
    EXPECT_EQ(log.targets(QAccessible::Focus), QStringList{"d.jpg"});

    // A folder alone: the files leave the selection, the keyboard is on it.
    log.clear();
    click("Beta");
    QStringList removed = log.targets(QAccessible::SelectionRemove);
    removed.sort();
    EXPECT_EQ(removed, (QStringList{"b.jpg", "d.jpg"}));
    EXPECT_EQ(log.targets(QAccessible::SelectionAdd), QStringList{"Beta"});
    EXPECT_EQ(log.targets(QAccessible::Focus), QStringList{"Beta"});

    // The state's own change reaches the reader too, many as one.
    log.clear();
    state->setSelectedFolders({});
    state->setSelection({folder + "/f.jpg"});
    settle();
    EXPECT_EQ(log.targets(QAccessible::SelectionAdd), QStringList{"f.jpg"});
    log.clear();
    state->selectAll();
    settle();
    EXPECT_EQ(log.targets(QAccessible::SelectionWithin), QStringList{"photos"});
    EXPECT_EQ(log.count(QAccessible::SelectionAdd), 0);

    log.clear();
    state->setSearchText(QStringLiteral("c"));
    settle();
    ASSERT_LE(list()->childCount(), Accessibility::kItemEvents);
    EXPECT_EQ(log.count(QAccessible::TableModelChanged), 1);
    // The few items left are announced; the reorder event, which the bridge
    // sends malformed, is not.
    EXPECT_EQ(log.count(QAccessible::ObjectCreated), list()->childCount());
    EXPECT_EQ(log.count(QAccessible::ObjectReorder), 0);

    // Losing the keyboard and getting it back names the item again.
    log.clear();
    grid->clearFocus();
    grid->setFocus();
    settle();
    EXPECT_EQ(log.count(QAccessible::Focus), 1);
}

// Page Up and Page Down move the keyboard's item a page of rows in its
// column, Shift with them as without (the grid's keys select one item),
// Home and End to the ends: the item lands in view, selected alone, and a
// reader hears it once, as it hears an arrow.
TEST_F(GridAccessibleTest, PageKeysHomeAndEndMoveTheKeyboardsItemIntoViewHeardOnce)
{
    open(300);
    const QStringList names = childNames(list());
    const int last = int(names.size()) - 1;
    const GridLayout layout = grid->layout();
    const int columns = layout.columns();
    const int page = columns * layout.rowsPerPage(grid->viewport()->height());
    ASSERT_GT(page, columns);
    const struct {
        const char* what;
        int from;
        int key;
        Qt::KeyboardModifiers modifiers;
        int to;
    } cases[] = {
        {"Page Down", 40, Qt::Key_PageDown, Qt::NoModifier, 40 + page},
        {"Page Up", 200, Qt::Key_PageUp, Qt::NoModifier, 200 - page},
        {"Shift+Page Down", 40, Qt::Key_PageDown, Qt::ShiftModifier, 40 + page},
        {"Shift+Page Up", 200, Qt::Key_PageUp, Qt::ShiftModifier, 200 - page},
        {"Page Down a row from the end", last / columns * columns - 1, Qt::Key_PageDown, Qt::NoModifier, last},
        {"Page Up on the first row", std::min(columns - 1, 3), Qt::Key_PageUp, Qt::NoModifier, 0},
        {"Home", 150, Qt::Key_Home, Qt::NoModifier, 0},
        {"End", 150, Qt::Key_End, Qt::NoModifier, last},
    };
    // Listening throughout, as a reader does.
    EventLog log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The keyboard on `from`, selected alone, and in view.
        state->setSelectedFolders({});
        state->setSelection({folder + QLatin1Char('/') + names[c.from]});
        state->setFocusedID(folder + QLatin1Char('/') + names[c.from]);
        settle();
        ASSERT_TRUE(grid->viewport()->rect().contains(grid->visualRect(c.from)));
        log.clear();
        QTest::keyClick(grid.get(), Qt::Key(c.key), c.modifiers);
        settle();
        const QString landed = names[c.to];
        QStringList selected = selectedNames();
        for (const QString& f : state->selectedFolders())
            selected << QFileInfo(f).fileName();
        EXPECT_EQ(selected, QStringList{landed});
        EXPECT_EQ(list()->focusChild(), item(landed));
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(c.to)));
        EXPECT_EQ(log.targets(QAccessible::Focus), QStringList{landed});
    }
}

// An item stays its file when the list changes around it and is forgotten
// when its file leaves the list; its actions select, toggle and open.
TEST_F(GridAccessibleTest, ItemsKeepTheirFileAndTheirActionsAct)
{
    open();
    QAccessibleInterface* c = item("c.jpg");
    const QAccessible::Id aId = QAccessible::uniqueId(item("a.jpg"));
    state->setSearchText(QStringLiteral("c"));
    settle();
    ASSERT_FALSE(childNames(list()).contains("a.jpg"));
    ASSERT_TRUE(childNames(list()).contains("c.jpg"));
    EXPECT_EQ(list()->child(list()->indexOfChild(c)), c);
    EXPECT_EQ(name(c), QStringLiteral("c.jpg"));
    EXPECT_TRUE(c->isValid());
    EXPECT_EQ(QAccessible::accessibleInterface(aId), nullptr);
    state->setSearchText(QString());
    settle();
    // Moved from where it was last handed out, it is still shown.
    EXPECT_TRUE(c->isValid());
    EXPECT_EQ(c->tableCellInterface()->rowIndex(), 4);

    item("d.jpg")->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    settle();
    EXPECT_EQ(selectedNames(), QStringList{"d.jpg"});
    EXPECT_EQ(state->focusedID(), folder + "/d.jpg");
    item("f.jpg")->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    settle();
    EXPECT_EQ(selectedNames(), (QStringList{"d.jpg", "f.jpg"}));
    QAccessibleTableInterface* table = list()->tableInterface();
    EXPECT_TRUE(table->selectRow(3));
    EXPECT_TRUE(table->unselectRow(5));
    settle();
    EXPECT_EQ(selectedNames(), (QStringList{"b.jpg", "f.jpg"}));

    item("e.jpg")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, QStringList{"e.jpg"});
    item("Alpha")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    waitForScan(*state);
    EXPECT_EQ(state->currentFolder(), folder + "/Alpha");
}

// A list change is told as one change of the whole, however long the list:
// the list's reset and at most a few "added" (for the current item when the
// list is long, which the bridge sends with the new count), never one per
// item: a folder of 20,000 sent 20,000 and a reader queued them all. A
// reader that walks the tree on every event meanwhile finds the new list
// and no stale item.
TEST_F(GridAccessibleTest, AListChangeIsToldInAFewEventsWhateverItsLength)
{
    open(0);
    const auto fileName = [](int i) { return QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')); };
    const struct {
        int files;
        const char* search;
        int first; // the first and last file the search keeps
        int last;
    } cases[] = {
        {3, "IMG_00001", 1, 1},
        {40, "IMG_0001", 10, 19},
        {20000, "IMG_1", 10000, 19999},
    };
    // The list's reset, the "added", the focus and the name a reader hears.
    constexpr int kMostEvents = Accessibility::kItemEvents + 6;

    TreeReader reader;
    EventLog log;
    for (const auto& c : cases) {
        const QString folder = makeEmptyImages(QStringLiteral("many%1").arg(c.files), c.files);
        const struct {
            const char* step;
            std::function<void()> act;
            int first;
            int last;
        } steps[] = {
            {"open", [&] { navigateAndWait(*state, folder); }, 0, c.files - 1},
            {"search", [&] { state->setSearchText(QString::fromLatin1(c.search)); }, c.first, c.last},
            {"clear", [&] { state->setSearchText(QString()); }, 0, c.files - 1},
        };
        for (const auto& step : steps) {
            const int shown = step.last - step.first + 1;
            log.clear();
            const int heardBefore = reader.events();
            step.act();
            ASSERT_TRUE(TestSupport::waitUntil([&] { return list()->childCount() == shown; })) << c.files << step.step;
            settle();
            EXPECT_LE(reader.events() - heardBefore, kMostEvents) << c.files << " files, " << step.step;
            EXPECT_EQ(log.count(QAccessible::TableModelChanged), 1) << c.files << step.step;
            EXPECT_EQ(log.count(QAccessible::ObjectReorder), 0);
            const QStringList added = log.targets(QAccessible::ObjectCreated);
            EXPECT_GE(added.size(), 1) << c.files << step.step;
            EXPECT_LE(added.size(), std::min(shown, int(Accessibility::kItemEvents))) << c.files << step.step;
            // Named, as it was when the reader heard of it, as the current item or the first.
            QAccessibleInterface* focused = list()->focusChild();
            EXPECT_TRUE(added.value(0) == fileName(step.first) || (focused && added.value(0) == name(focused)))
                << c.files << step.step << " added " << added.value(0).toStdString();
            EXPECT_EQ(name(list()->child(0)), fileName(step.first)) << c.files << step.step;
            EXPECT_EQ(name(list()->child(shown - 1)), fileName(step.last)) << c.files << step.step;
        }
    }
    reader.readAll();
    EXPECT_GT(reader.reads(), 0);
}
