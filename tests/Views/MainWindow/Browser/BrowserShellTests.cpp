#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Browser/BrowserTableView.h"
#include "Views/MainWindow/Browser/ImageListView.h"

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
