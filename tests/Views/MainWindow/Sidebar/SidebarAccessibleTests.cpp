#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/MainWindow/Sidebar/SidebarTestSupport.h"

#include <QApplication>
#include <QTest>

using namespace AccessibilityTest;
using namespace TestSupport;

namespace {

class SidebarAccessibleTest : public SidebarFixture {
protected:
    QString pinned;

    // A pinned folder P holding a (with a subfolder) and b, an album, and a
    // volume STICK besides the root.
    void SetUp() override
    {
        TrashHomeFixture::SetUp();
        pinned = makeFolder(QStringLiteral("home/P"));
        makeFolder(QStringLiteral("home/P/a/deeper"));
        makeFolder(QStringLiteral("home/P/b"));
        database->createAlbum(QStringLiteral("旅行"));
        volumes.list = {{QStringLiteral("STICK"), makeFolder(QStringLiteral("media/STICK")), false, true, false}};
        makeState();
        state->pinFolder(pinned);
        makeView(700);
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        settle();
    }

    void openFolder(const QString& folder)
    {
        state->navigateTo(folder);
        ASSERT_TRUE(waitUntil([&] { return state->currentFolder() == folder; }));
        settle();
    }

    QAccessibleInterface* tree() { return of(view.get()); }
    static QAccessibleInterface* childNamed(QAccessibleInterface* parent, const QString& text)
    {
        for (int i = 0; parent && i < parent->childCount(); ++i) {
            if (name(parent->child(i)) == text)
                return parent->child(i);
        }
        ADD_FAILURE() << "no child " << text.toStdString();
        return nullptr;
    }
    // 1 for a row under the tree itself, 2 under such a row, …
    int level(QAccessibleInterface* item)
    {
        int depth = 0;
        for (QAccessibleInterface* i = item; i && i != tree(); i = i->parent())
            ++depth;
        return depth;
    }
    static void act(QAccessibleInterface* item, const QString& action)
    {
        ASSERT_TRUE(item && item->actionInterface());
        ASSERT_TRUE(item->actionInterface()->actionNames().contains(action));
        item->actionInterface()->doAction(action);
    }
};

} // namespace

// The sidebar is a tree named "侧栏": the sections' rows at its first level,
// the volumes under "此电脑", an unfolded folder's subfolders under it, each
// with its name, its expanded or collapsed state and its rectangle.
TEST_F(SidebarAccessibleTest, RowsFormATreeWithLevelsStatesAndRectangles)
{
    QAccessibleInterface* t = tree();
    ASSERT_EQ(t->role(), QAccessible::Tree);
    EXPECT_EQ(name(t), QStringLiteral("侧栏"));
    const QStringList roots = childNames(t);
    for (const QString& root : {QStringLiteral("P"), QStringLiteral("旅行"), QStringLiteral("新建相册…"),
                                QStringLiteral("此电脑")})
        EXPECT_TRUE(roots.contains(root)) << root.toStdString();
    EXPECT_FALSE(roots.contains(QStringLiteral("STICK")));

    QAccessibleInterface* pc = childNamed(t, QStringLiteral("此电脑"));
    QAccessibleInterface* stick = childNamed(pc, QStringLiteral("STICK"));
    ASSERT_TRUE(stick);
    EXPECT_EQ(stick->role(), QAccessible::TreeItem);
    EXPECT_EQ(stick->parent(), pc);
    EXPECT_EQ(level(stick), 2);
    EXPECT_TRUE(pc->state().expanded);

    QAccessibleInterface* p = childNamed(t, QStringLiteral("P"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->text(QAccessible::Description), pinned);
    EXPECT_TRUE(p->state().expandable);
    EXPECT_TRUE(p->state().collapsed);
    EXPECT_EQ(p->childCount(), 0);
    const int line = view->lineOf(QStringLiteral("pinned|") + pinned);
    const QRect drawn = view->lineRect(line).adjusted(0, 0, 1, 1);
    EXPECT_EQ(p->rect(), QRect(view->viewport()->mapToGlobal(drawn.topLeft()), drawn.size()));
    EXPECT_EQ(t->childAt(p->rect().center().x(), p->rect().center().y()), p);

    act(p, QAccessibleActionInterface::toggleAction());
    settle();
    EXPECT_TRUE(p->state().expanded);
    ASSERT_EQ(childNames(p), (QStringList{"a", "b"}));
    QAccessibleInterface* a = p->child(0);
    QAccessibleInterface* b = p->child(1);
    EXPECT_EQ(level(a), 2);
    EXPECT_EQ(a->parent(), p);
    EXPECT_EQ(p->indexOfChild(b), 1);
    EXPECT_TRUE(a->state().expandable && a->state().collapsed);
    EXPECT_FALSE(b->state().expandable);
    EXPECT_EQ(b->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // A point on a subfolder leads down through its parent.
    EXPECT_EQ(t->childAt(b->rect().center().x(), b->rect().center().y()), p);
    EXPECT_EQ(p->childAt(b->rect().center().x(), b->rect().center().y()), b);
    // The same row stays the same item when the lines change around it.
    EXPECT_EQ(childNamed(t, QStringLiteral("P")), p);

    act(a, QAccessibleActionInterface::toggleAction());
    settle();
    EXPECT_EQ(childNames(a), QStringList{"deeper"});
    EXPECT_EQ(level(a->child(0)), 3);
}

// The open folder's row is selected, and focused while the sidebar has the
// keyboard; a listening reader hears the selection move, the focus land and
// the tree change. A row that goes is forgotten.
TEST_F(SidebarAccessibleTest, SelectionFocusAndChangesReachTheReader)
{
    EventLog log;
    QAccessibleInterface* p = childNamed(tree(), QStringLiteral("P"));
    act(p, QAccessibleActionInterface::toggleAction());
    settle();
    // The new rows are announced one by one; the reorder event, which Qt's
    // AT-SPI bridge sends malformed ("invalid signature siis(so)"), is not.
    EXPECT_GE(log.count(QAccessible::ObjectCreated), 1);
    EXPECT_EQ(log.count(QAccessible::ObjectReorder), 0);

    view->setFocus();
    log.clear();
    openFolder(pinned + QStringLiteral("/a"));
    QAccessibleInterface* a = childNamed(p, QStringLiteral("a"));
    EXPECT_TRUE(a->state().selected);
    EXPECT_TRUE(a->state().focused);
    EXPECT_FALSE(p->state().selected);
    EXPECT_EQ(tree()->focusChild(), a);
    EXPECT_EQ(log.targets(QAccessible::SelectionAdd), QStringList{"a"});
    EXPECT_EQ(log.targets(QAccessible::Focus), QStringList{"a"});

    log.clear();
    // A click opens the row, as the reader's press does.
    act(childNamed(p, QStringLiteral("b")), QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return state->currentFolder() == pinned + QStringLiteral("/b"); }));
    settle();
    EXPECT_EQ(log.targets(QAccessible::SelectionRemove), QStringList{"a"});
    EXPECT_EQ(log.targets(QAccessible::SelectionAdd), QStringList{"b"});
    EXPECT_EQ(log.targets(QAccessible::Focus), QStringList{"b"});
    EXPECT_EQ(log.count(QAccessible::ObjectCreated), 0);

    const QAccessible::Id pId = QAccessible::uniqueId(p);
    state->unpinFolder(pinned);
    settle();
    EXPECT_EQ(QAccessible::accessibleInterface(pId), nullptr);
    EXPECT_FALSE(childNames(tree()).contains(QStringLiteral("P")));
}

// Rows that come are announced where they sit while they are few; a folder
// of hundreds unfolding is told as one change of the tree (its own rows read
// again), never row by row, so a reader does not queue hundreds of events.
TEST_F(SidebarAccessibleTest, UnfoldedRowsAreAnnouncedInAFewEventsWhateverTheirNumber)
{
    const QString many = makeFolder(QStringLiteral("home/Many"));
    for (int i = 0; i < 300; ++i)
        makeFolder(QStringLiteral("home/Many/s%1").arg(i, 3, 10, QLatin1Char('0')));
    state->pinFolder(many);
    settle();
    const struct {
        QString row;
        int rows;
        std::function<QStringList()> announced;
    } cases[] = {
        {QStringLiteral("P"), 2, [] { return QStringList{"a", "b"}; }},
        {QStringLiteral("Many"), 300, [this] { return childNames(tree()); }},
    };
    EventLog log;
    for (const auto& c : cases) {
        QAccessibleInterface* row = childNamed(tree(), c.row);
        ASSERT_TRUE(row);
        log.clear();
        act(row, QAccessibleActionInterface::toggleAction());
        ASSERT_TRUE(waitUntil([&] { return row->childCount() == c.rows; })) << c.row.toStdString();
        settle();
        const QStringList added = log.targets(QAccessible::ObjectCreated);
        EXPECT_LE(added.size(), Accessibility::kItemEvents) << c.row.toStdString();
        EXPECT_EQ(added, c.announced()) << c.row.toStdString();
        EXPECT_EQ(log.count(QAccessible::ObjectReorder), 0);
    }
}
