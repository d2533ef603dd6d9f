#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ImageListView.h"
#include "Views/MainWindow/Browser/ThumbnailGridView.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"
#include "Views/Common/RevealNotice.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace TestSupport;

// In the real window with the menus: the trash keys never reach the files
// while the search field has the focus, and do once the table has it.
TEST_F(ShellFixture, TrashKeysWaitForTheTableFocus)
{
    LumvexApp::Options o = options();
    o.panes = allPanes();
    QPointer<QLineEdit> field;
    o.panes.header = [&field](const PaneContext&) -> QWidget* {
        auto* header = new QWidget;
        auto* box = new QVBoxLayout(header);
        field = new QLineEdit(header);
        field->setText(QStringLiteral("some words"));
        box->addWidget(field);
        return header;
    };
    o.panes.browser = [](const PaneContext& c) -> QWidget* {
        return new BrowserCoreView(c.state, c.layout, c.state.userDefaults(), 0);
    };
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = start(std::move(o));
    AppState& state = *app->state();
    state.setViewMode(AppState::ViewMode::Details);
    state.navigateTo(folder);
    ASSERT_TRUE(waitUntil([&] { return !state.isScanning() && state.displayedImages().size() == 2; }));
    const QString a = folder + QStringLiteral("/a.jpg");
    state.setSelection({a});
    settle();
    auto* browser = window->findChild<BrowserCoreView*>();
    ASSERT_TRUE(browser && field);

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    settle();
    EXPECT_TRUE(entryExists(a));
    EXPECT_EQ(prompts.count(QStringLiteral("confirmTrash")), 0);
    EXPECT_EQ(field->text(), QStringLiteral("some "));

    BrowserTableView* table = browser->listView()->table();
    table->setFocus();
    prompts.trashAnswers = {true};
    QTest::keyClick(table, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return !entryExists(a); }));
    EXPECT_TRUE(entryExists(folder + QStringLiteral("/b.jpg")));
}

// The window opens with the keys in the browser, and a folder opened from the
// sidebar leaves them there: arrows and type-to-select act at once.
TEST_F(ShellFixture, BrowserHasTheKeysAtLaunchAndAfterTheSidebar)
{
    LumvexApp::Options o = options();
    o.panes = LumvexApp::classicPanes();
    const QString first = makeFolder(QStringLiteral("first"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString second = makeFolder(QStringLiteral("second"), {QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
    MainWindow* window = start(std::move(o));
    AppState& state = *app->state();
    auto* browser = window->findChild<BrowserCoreView*>();
    auto* sidebar = window->findChild<SidebarView*>();
    ASSERT_TRUE(browser && sidebar);
    settle();
    EXPECT_TRUE(browser->hasFocus());

    // The last folder comes after the first paint; the keys follow onto its grid.
    state.navigateTo(first);
    ASSERT_TRUE(waitUntil([&] { return !state.isScanning() && state.displayedImages().size() == 2; }));
    settle();
    ASSERT_EQ(browser->page(), BrowserCoreView::Page::Grid);
    EXPECT_EQ(QApplication::focusWidget(), browser->gridView());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    EXPECT_EQ(state.selection(), QSet<QString>{first + QStringLiteral("/b.jpg")});

    // A click in the sidebar opens the folder and hands the keys back.
    state.pinFolder(second);
    ASSERT_TRUE(waitUntil([&] { return sidebar->lineOf(QStringLiteral("pinned|") + second) >= 0; }));
    const QPoint row = sidebar->lineRect(sidebar->lineOf(QStringLiteral("pinned|") + second)).center();
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, row);
    ASSERT_TRUE(waitUntil([&] { return state.currentFolder() == second && !state.isScanning(); }));
    settle();
    EXPECT_TRUE(browser->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(state.selection(), QSet<QString>{second + QStringLiteral("/d.jpg")});

    // Another view mode keeps them.
    state.setViewMode(AppState::ViewMode::Details);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), browser->listView()->table());
}

// "在文件管理器中显示" from the grid's menu on a desktop where nothing shows
// files: the window says so with the sheets' words and copies the paths,
// instead of the click doing nothing.
TEST_F(ShellFixture, RevealFromTheGridWithoutAFileManagerSaysSoAndCopiesThePaths)
{
    LumvexApp::Options o = options();
    o.panes = LumvexApp::classicPanes();
    const QString folder = makeFolder(QStringLiteral("f"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    MainWindow* window = start(std::move(o));
    AppState& state = *app->state();
    state.navigateTo(folder);
    ASSERT_TRUE(waitUntil([&] { return !state.isScanning() && state.displayedImages().size() == 2; }));
    const QString a = folder + QStringLiteral("/a.jpg");
    state.setSelection({a});
    settle();
    auto* browser = window->findChild<BrowserCoreView*>();
    ASSERT_TRUE(browser);
    ThumbnailGridView* grid = browser->gridView();
    grid->setMenuPresenter([](QMenu& menu, const QPoint&) {
        for (QAction* action : menu.actions()) {
            if (action->text() == QStringLiteral("在文件管理器中显示"))
                action->trigger();
        }
    });
    desktop.revealShowsNothing = true;
    EXPECT_FALSE(window->findChild<RevealNotice*>());
    int index = -1;
    for (int i = 0; i < state.displayedImages().size(); ++i) {
        if (state.displayedImages().at(i).path == a)
            index = i;
    }
    ASSERT_GE(index, 0);
    const QPoint at = grid->visualRect(index).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &event);
    settle();
    EXPECT_EQ(desktop.revealed, QStringList{a});
    auto* notice = window->findChild<RevealNotice*>();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(window->rect().contains(notice->geometry())) << "inside the window";
    auto* message = notice->findChild<QLabel*>();
    ASSERT_TRUE(message);
    // Naming the file: the menu that asked is gone.
    EXPECT_EQ(message->text(), QStringLiteral("没有文件管理器响应，无法显示“%1”。").arg(QFileInfo(a).fileName()));
    for (QPushButton* button : notice->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("拷贝路径"))
            button->click();
    }
    EXPECT_EQ(QApplication::clipboard()->text(), a);
    // Closed, it stays closed until the next reveal that shows nothing.
    for (QPushButton* button : notice->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("关闭"))
            button->click();
    }
    EXPECT_FALSE(notice->isVisible());
}
