#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "App/Theme/ClayFolderPreviews.h"
#include "Views/Common/WindowChrome.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ImageListView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Clay/ClayChrome.h"
#include "Views/MainWindow/Clay/ClayContentHeader.h"
#include "Views/MainWindow/Clay/ClayInfoPanel.h"
#include "Views/MainWindow/Clay/ClayKey.h"
#include "Views/MainWindow/Clay/ClayShell.h"
#include "Views/MainWindow/Clay/ClayStatusPill.h"
#include "Views/MainWindow/Clay/ClayTopBar.h"

#include "Views/MainWindow/Header/AddressBarView.h"

#include <QAccessible>
#include <QActionGroup>
#include <QHeaderView>
#include <QScrollBar>
#include <QMenu>
#include <QPaintEvent>
#include <QToolButton>

using namespace TestSupport;

namespace {

class ClayFixture : public ThemeShellFixture {
protected:
    MainWindow* startClay(const QSize& size = QSize(1200, 800))
    {
        return startIn(ThemeKind::clay, size, themeOptions());
    }

    static ClayShell* clay(MainWindow* window) { return qobject_cast<ClayShell*>(window->content()->shell()); }

    static QStringList entries(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

    ThumbnailGridView* grid(MainWindow* window)
    {
        return qobject_cast<BrowserCoreView*>(window->content()->panes().browser.data())->gridView();
    }
};

} // namespace

// Choosing Clay shows its window: the bar over the whole width with the
// window buttons in its room, no title bar, the sidebar on the side ground.
TEST_F(ClayFixture, BarSpansTheWindowAndTheRowFollowsTheSidebar)
{
    MainWindow* window = startClay();
    ClayShell* shell = clay(window);
    ASSERT_TRUE(shell);
    EXPECT_EQ(layout->shownTheme(), ThemeKind::clay);
    EXPECT_TRUE(WindowChrome::wantsHiddenTitle(window));
    const int sidebarWidth = qRound(layout->sidebarWidth());
    for (bool sidebar : {true, false}) {
        SCOPED_TRACE(sidebar);
        layout->setSidebarVisible(sidebar);
        settle();
        EXPECT_EQ(shell->topBar()->geometry(), QRect(0, 0, shell->width(), 46));
        EXPECT_EQ(shell->windowButtons()->geometry().topLeft(), QPoint(0, 0));
        EXPECT_EQ(shell->windowButtons()->verticalCentre(), 23);
        EXPECT_EQ(shell->topBar()->navigationKeys().first()->x(), 62 + 7) << "the room stays either way";
        const QRect column = shell->contentColumn()->geometry();
        EXPECT_EQ(column.left(), sidebar ? sidebarWidth + 1 : 0);
        EXPECT_EQ(column.top(), 46);
        const QRect info = shell->infoPanel()->geometry();
        EXPECT_EQ(info.width(), 224);
        EXPECT_EQ(column.right() + 1, info.left());
    }
    // A narrow window narrows the panel to 180 before anything else.
    window->resize(QSize(shell->width() - 224 - 80, 600));
    settle();
    EXPECT_EQ(shell->infoPanel()->width(), std::clamp(shell->width() - 320, 180, 224)) << shell->width();
    EXPECT_GE(shell->topBar()->addressBar()->parentWidget()->width(), ClayTopBar::addressMinWidth);
}

TEST_F(ClayFixture, MoreMenuAndPrimaryKeyFollowTheStateAndTheMode)
{
    const QString folder = makeFolder(QStringLiteral("Mixed"), {QStringLiteral("a.jpg"), QStringLiteral("clip.mp4")});
    MainWindow* window = startClay();
    ClayShell* shell = clay(window);
    ASSERT_TRUE(shell);
    open(folder, 2);
    AppState& state = *app->state();
    ClayTopBar* bar = shell->topBar();

    state.setViewMode(AppState::ViewMode::List);
    settle();
    EXPECT_EQ(entries(bar->moreMenu()), QStringList({QStringLiteral("粘贴"), QStringLiteral("新建文件夹…"),
                                                     QStringLiteral("-"), QStringLiteral("批量压缩当前文件夹的全部视频…")}));
    state.setViewMode(AppState::ViewMode::Grid);
    settle();
    EXPECT_EQ(entries(bar->moreMenu()).size(), 7);
    EXPECT_EQ(entries(bar->moreMenu()).mid(4), QStringList({QStringLiteral("-"), QStringLiteral("图标放大"),
                                                            QStringLiteral("图标缩小")}));

    // Only a video selected: no image to batch; the video item speaks of the selection.
    state.setSelection({recordNamed(state, QStringLiteral("clip.mp4"))->path});
    settle();
    EXPECT_FALSE(bar->primaryKey()->isEnabled());
    EXPECT_EQ(bar->primaryKey()->toolTip(), QStringLiteral("批量处理选中的图片"));
    EXPECT_TRUE(entries(bar->moreMenu()).contains(QStringLiteral("批量压缩选中的视频…")));
    state.setSelection({});
    settle();
    EXPECT_EQ(bar->primaryKey()->toolTip(), QStringLiteral("批量处理当前文件夹的全部图片"));

    // The mode well: the segment shown is on, a click switches.
    state.setViewMode(AppState::ViewMode::List);
    settle();
    bar->modeSegments().at(0)->click();
    EXPECT_EQ(state.viewMode(), AppState::ViewMode::Grid);
    // A reader's toggle (also voice control's and a switch's) chooses a
    // mode as a click does; the chosen segment toggled again keeps it.
    for (const int i : {1, 1, 0}) {
        QAccessibleInterface* segment = QAccessible::queryAccessibleInterface(bar->modeSegments().at(i));
        ASSERT_TRUE(segment && segment->actionInterface());
        ASSERT_TRUE(segment->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        segment->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        settle();
        EXPECT_EQ(state.viewMode(), i == 1 ? AppState::ViewMode::List : AppState::ViewMode::Grid);
        EXPECT_TRUE(bar->modeSegments().at(i)->isChecked());
    }
}

// "返回" ends a comparison over the viewer first, then the viewer; the info
// key is the viewer's alone, disabled and not on while editing.
TEST_F(ClayFixture, BackTwiceAndTheViewerInfoKey)
{
    const QString folder = makeFolder(QStringLiteral("Trip"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = startClay();
    ClayShell* shell = clay(window);
    ASSERT_TRUE(shell);
    open(folder, 2);
    AppState& state = *app->state();
    const ImageRecord a = *recordNamed(state, QStringLiteral("a.jpg"));
    const ImageRecord b = *recordNamed(state, QStringLiteral("b.jpg"));
    ClayTopBar* bar = shell->topBar();

    state.setViewerImage(a);
    state.setCompareImages(AppState::ComparePair{a, b});
    settle();
    EXPECT_FALSE(bar->isBrowsing());
    EXPECT_FALSE(shell->header()->isVisible());
    EXPECT_TRUE(bar->backKey()->isVisible());
    EXPECT_EQ(bar->backKey()->text(), QStringLiteral("Trip"));
    bar->backKey()->click();
    settle();
    EXPECT_FALSE(state.compareImages().has_value());
    EXPECT_TRUE(state.viewerImage().has_value());
    EXPECT_TRUE(bar->viewerInfoKey()->isVisible());
    // The browser loses its side padding while viewing.
    EXPECT_EQ(window->content()->panes().viewer->geometry().left(), 0);

    state.setInfoPanelVisible(true);
    state.setEditingImage(true);
    settle();
    EXPECT_FALSE(bar->viewerInfoKey()->isEnabled());
    EXPECT_FALSE(bar->viewerInfoKey()->isOn());
    EXPECT_EQ(bar->viewerInfoKey()->toolTip(), QStringLiteral("编辑时信息面板自动收起"));
    EXPECT_FALSE(shell->infoPanel()->isVisible());
    EXPECT_TRUE(state.isInfoPanelVisible());
    state.setEditingImage(false);
    settle();
    EXPECT_TRUE(bar->viewerInfoKey()->isOn());
    EXPECT_TRUE(shell->infoPanel()->isVisible());

    bar->backKey()->click();
    settle();
    EXPECT_FALSE(state.viewerImage().has_value());
    EXPECT_TRUE(bar->isBrowsing());
    EXPECT_TRUE(shell->header()->isVisible());
    EXPECT_EQ(window->content()->panes().browser->geometry().left(), 6);
}

TEST_F(ClayFixture, HeaderKeysRenameTheOneSelectedFileAndTheSortMenu)
{
    const QString folder = makeFolder(QStringLiteral("Keys"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = startClay();
    ClayShell* shell = clay(window);
    ASSERT_TRUE(shell);
    open(folder, 2);
    AppState& state = *app->state();
    ClayContentHeader* header = shell->header();
    EXPECT_EQ(header->title(), QStringLiteral("Keys"));
    EXPECT_FALSE(header->selectionKeys().first()->isVisible());

    const ImageRecord a = *recordNamed(state, QStringLiteral("a.jpg"));
    const ImageRecord b = *recordNamed(state, QStringLiteral("b.jpg"));
    // The focus lies elsewhere than the one selected file.
    state.setSelection({a.path});
    state.setFocusedID(b.path);
    settle();
    EXPECT_EQ(header->countText(), QStringLiteral("已选 1 项"));
    ClayKey* rename = header->selectionKeys().at(3);
    ASSERT_TRUE(rename->isVisible());
    ASSERT_TRUE(rename->isEnabled());
    prompts.textAnswers.push_back(QStringLiteral("renamed.jpg"));
    rename->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFileInfo::exists(folder + QStringLiteral("/renamed.jpg")); }));
    EXPECT_TRUE(QFileInfo::exists(b.path)) << "the focused file is left alone";

    state.setSelection({a.path, b.path});
    settle();
    EXPECT_FALSE(header->selectionKeys().at(3)->isEnabled());

    QMenu* sort = header->sortMenu();
    QList<QAction*> checkable;
    for (QAction* action : sort->actions()) {
        if (action->isCheckable())
            checkable << action;
    }
    ASSERT_EQ(checkable.size(), 7);
    EXPECT_EQ(checkable.first()->text(), QStringLiteral("文件名"));
    EXPECT_TRUE(checkable.first()->actionGroup()->isExclusive());
    EXPECT_NE(checkable.first()->actionGroup(), checkable.last()->actionGroup());
    EXPECT_TRUE(sort->actions().first()->isSeparator()) << "the heading";
    EXPECT_EQ(sort->actions().first()->text(), QStringLiteral("排序方式"));
    checkable.at(1)->trigger();
    EXPECT_EQ(state.sortKey(), AppState::SortKey::ModifiedAt);
}

// The pill floats 14 above the column's bottom, centred in the column, and
// clicks go through it to the grid.
TEST_F(ClayFixture, StatusPillFloatsOverTheColumnAndLetsClicksThrough)
{
    const QString folder = makeFolder(QStringLiteral("Pill"), {QStringLiteral("a.jpg")});
    MainWindow* window = startClay();
    ClayShell* shell = clay(window);
    ASSERT_TRUE(shell);
    open(folder, 1);
    AppState& state = *app->state();
    ClayStatusPill* pill = shell->statusPill();
    EXPECT_FALSE(pill->isVisible());
    state.showStatus(QStringLiteral("已拷贝 1 项"));
    settle();
    ASSERT_TRUE(pill->isVisible());
    QWidget* column = shell->contentColumn();
    const QRect capsule = pill->capsule().translated(pill->pos());
    EXPECT_EQ(capsule.bottom() + 1, column->height() - 14);
    EXPECT_NEAR(capsule.center().x(), column->width() / 2, 1);
    QWidget* under = column->childAt(capsule.center());
    ASSERT_TRUE(under);
    EXPECT_TRUE(grid(window)->isAncestorOf(under) || under == grid(window)) << under->metaObject()->className();

    // A long message wraps within the column less 28.
    state.showStatus(QString(400, QChar(0x6587)));
    settle();
    EXPECT_LE(pill->capsule().width(), column->width() - 28);
    EXPECT_GT(pill->capsule().height(), 40);

    // Gone with the message, after its fade.
    state.showStatus(QString());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !pill->isVisible(); }, std::chrono::seconds(5)));
}

// Folder cells show Clay tiles while Clay is shown; leaving it brings the
// icons back, and the grid keeps its selection and scroll position.
TEST_F(ClayFixture, FolderTilesComeAndGoWithTheThemeAndPreviewsFollowTheFolder)
{
    const QString folder = makeFolder(QStringLiteral("Parent"), {QStringLiteral("a.jpg")});
    QStringList children;
    for (int i = 0; i < 12; ++i)
        children << makeFolder(QStringLiteral("Parent/child %1").arg(i), {QStringLiteral("p.jpg")});
    const QString other = makeFolder(QStringLiteral("Other"), {QStringLiteral("b.jpg")});
    MainWindow* window = startClay();
    ASSERT_TRUE(clay(window));
    open(folder, 1);
    AppState& state = *app->state();
    ThumbnailGridView* g = grid(window);
    EXPECT_TRUE(g->hasFolderDecoration());
    ClayFolderPreviews& previews = ClayFolderPreviews::shared();
    EXPECT_GT(previews.jobCount(), 0) << "the visible tiles asked for their previews";

    // Leaving the folder stops its children's work.
    open(other, 1);
    EXPECT_EQ(previews.jobCount(), 0);
    open(folder, 1);
    ASSERT_GT(previews.jobCount(), 0);
    state.openAlbum(Album{1, QStringLiteral("Album")});
    settle();
    EXPECT_EQ(previews.jobCount(), 0);
    open(folder, 1);

    state.setSelection({folder + QStringLiteral("/a.jpg")});
    settle();
    settings->setThemeKind(ThemeKind::aurora);
    window->content()->reopenWithSelectedTheme();
    settle();
    EXPECT_EQ(layout->shownTheme(), ThemeKind::aurora);
    // The Clay shell goes in a later turn of the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_FALSE(g->hasFolderDecoration());
    EXPECT_EQ(grid(window), g);
    EXPECT_EQ(state.selection(), QSet<QString>({folder + QStringLiteral("/a.jpg")}));
    settings->setThemeKind(ThemeKind::clay);
    window->content()->reopenWithSelectedTheme();
    settle();
    EXPECT_TRUE(g->hasFolderDecoration());
}

// A selected Clay tile's shadow reaches 18 below its frame: a selection
// change repaints that far, so nothing is left behind.
TEST_F(ClayFixture, SelectionRepaintCoversTheShadow)
{
    const QString folder = makeFolder(QStringLiteral("Sel"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = startClay();
    ASSERT_TRUE(clay(window));
    open(folder, 2);
    AppState& state = *app->state();
    ThumbnailGridView* g = grid(window);
    EXPECT_GE(g->cellOverdraw(), 19);

    struct Recorder : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } recorder;
    g->viewport()->installEventFilter(&recorder);
    settle();
    recorder.painted = QRegion();
    state.setSelection({folder + QStringLiteral("/a.jpg")});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !recorder.painted.isEmpty(); }));
    settle();
    const QRect frame = g->visualRect(0);
    const QRect reach = frame.adjusted(-10, -2, 10, 18).intersected(g->viewport()->rect());
    EXPECT_TRUE((QRegion(reach) - recorder.painted).isEmpty())
        << "painted down to " << recorder.painted.boundingRect().bottom() << ", frame ends at " << frame.bottom();
}

// The details table's header and bars take Clay's chrome with the shell and
// give it back when another theme comes: the table outlives the switch.
TEST_F(ClayFixture, DetailsChromeComesAndGoesWithTheShell)
{
    const QString folder = makeFolder(QStringLiteral("Rows"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = startClay();
    ASSERT_TRUE(clay(window));
    open(folder, 2);
    app->state()->setViewMode(AppState::ViewMode::Details);
    settle();
    auto* browser = qobject_cast<BrowserCoreView*>(window->content()->panes().browser.data());
    BrowserTableView* table = browser->listView()->table();
    QHeaderView* header = table->horizontalHeader();
    ThumbnailGridView* g = grid(window);
    const auto isClay = [](const QWidget* w) { return qobject_cast<ClayChromeStyle*>(w->style()) != nullptr; };

    ClayChrome* chrome = clay(window)->chrome();
    EXPECT_EQ(header->style(), chrome->tableStyle());
    EXPECT_EQ(table->horizontalScrollBar()->style(), chrome->tableStyle());
    EXPECT_EQ(table->verticalScrollBar()->style(), chrome->tableStyle());
    EXPECT_EQ(g->verticalScrollBar()->style(), chrome->scrollBarStyle()) << "the grid keeps its look";

    settings->setThemeKind(ThemeKind::classic);
    window->content()->reopenWithSelectedTheme();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(layout->shownTheme(), ThemeKind::classic);
    EXPECT_EQ(browser->listView()->table(), table);
    for (const QWidget* w : {static_cast<const QWidget*>(header), static_cast<const QWidget*>(table->horizontalScrollBar()),
                             static_cast<const QWidget*>(g->verticalScrollBar())})
        EXPECT_FALSE(isClay(w)) << w->metaObject()->className();
    EXPECT_EQ(header->style(), QApplication::style());

    settings->setThemeKind(ThemeKind::clay);
    window->content()->reopenWithSelectedTheme();
    settle();
    EXPECT_TRUE(isClay(header));
    EXPECT_TRUE(isClay(table->horizontalScrollBar()));
}
