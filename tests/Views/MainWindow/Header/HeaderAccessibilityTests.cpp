#include "Views/Common/AccessibilityTestSupport.h"
#include "Views/MainWindow/Header/HeaderTestSupport.h"

#include "Views/MainWindow/Header/HeaderButtons.h"
#include "Views/MainWindow/Info/StatusBarView.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTest>

using namespace AccessibilityTest;
using namespace TestSupport;

// Every button of the window, the symbol-only ones included, has a name a
// screen reader can read: its title, else what its tooltip says; names that
// follow a state follow it.
TEST_F(HeaderFixture, EveryButtonOfTheWindowHasAName)
{
    const QString folder = makeFolder(QStringLiteral("photos"), {QStringLiteral("a.jpg")});
    startWithHeader();
    open(folder);

    QStringList unnamed;
    int buttons = 0;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window))
            continue;
        ++buttons;
        if (name(of(button)).isEmpty())
            unnamed << button->metaObject()->className() + (QLatin1Char(' ') + button->toolTip());
    }
    EXPECT_GE(buttons, 18);
    EXPECT_EQ(unnamed, QStringList());

    QAccessibleInterface* root = of(window);
    for (const QString& text : {QStringLiteral("后退（Ctrl+[）"), QStringLiteral("前进（Ctrl+]）"),
                                QStringLiteral("上一级文件夹（Ctrl+↑）"), QStringLiteral("刷新（Ctrl+R）"),
                                QStringLiteral("显示设置"), QStringLiteral("批量压缩当前文件夹的全部视频"),
                                QStringLiteral("隐藏侧栏")})
        EXPECT_TRUE(findNamed(root, QAccessible::Button, text)) << text.toStdString();
    EXPECT_TRUE(findNamed(root, QAccessible::EditableText, QStringLiteral("搜索文件名")));

    // The video button's name is its tooltip, which follows the selection;
    // the sidebar toggle's follows the sidebar.
    state().setSelection({folder + QStringLiteral("/a.jpg")});
    layout->setSidebarVisible(false);
    settle();
    EXPECT_EQ(name(of(header->commandBar()->button(QStringLiteral("videoCompress")))),
              QStringLiteral("批量压缩选中的视频"));
    EXPECT_TRUE(findNamed(root, QAccessible::Button, QStringLiteral("显示侧栏")));
}

// The sort and view menus and the display-settings panel hang under the
// command bar while open, so a reader walking down from the window reaches
// their named entries; closed, they are gone from it.
TEST_F(HeaderFixture, CommandBarPopupsAreInTheTreeWhileOpen)
{
    startWithHeader();
    CommandBarView* bar = header->commandBar();
    QAccessibleInterface* root = of(window);
    QAccessibleInterface* barIface = of(bar);
    ASSERT_EQ(barIface->role(), QAccessible::ToolBar);
    const int closedChildren = barIface->childCount();
    EventLog log;

    struct Case {
        QString button;
        QStringList entries;
    };
    const Case cases[] = {
        {QStringLiteral("查看"), {QStringLiteral("大图标"), QStringLiteral("列表"), QStringLiteral("详细信息")}},
        {QStringLiteral("排序"), {QStringLiteral("排序方式")}},
    };
    for (const Case& c : cases) {
        CommandButton* button = bar->button(c.button == QStringLiteral("查看") ? QStringLiteral("view")
                                                                              : QStringLiteral("sort"));
        log.clear();
        QTest::mousePress(button, Qt::LeftButton);
        settle();
        // A listening reader is told the bar's children changed as it opened and as it closed,
        // by an "added" for each, never by the reorder event the bridge sends malformed.
        EXPECT_GE(log.count(QAccessible::ObjectCreated), 1);
        EXPECT_EQ(log.count(QAccessible::ObjectReorder), 0);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << c.button.toStdString();
        QAccessibleInterface* popup = findNamed(root, QAccessible::PopupMenu, c.button);
        ASSERT_TRUE(popup) << c.button.toStdString();
        EXPECT_EQ(popup->object(), menu);
        EXPECT_EQ(barIface->childCount(), closedChildren + 1);
        EXPECT_EQ(barIface->indexOfChild(popup), closedChildren);
        const QStringList entries = childNames(popup);
        for (const QString& entry : c.entries)
            EXPECT_TRUE(entries.contains(entry)) << c.button.toStdString() << " lacks " << entry.toStdString();
        log.clear();
        menu->close();
        QTest::mouseRelease(button, Qt::LeftButton);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        EXPECT_GE(log.count(QAccessible::ObjectCreated), 1);
        EXPECT_EQ(barIface->childCount(), closedChildren);
        EXPECT_FALSE(findNamed(root, QAccessible::PopupMenu, c.button));
    }

    bar->toggleDisplaySettings();
    settle();
    ASSERT_TRUE(bar->popover());
    QAccessibleInterface* panel = findNamed(root, QAccessible::Dialog, QStringLiteral("显示设置"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parent(), barIface);
    EXPECT_TRUE(findNamed(panel, QAccessible::Slider, QStringLiteral("图标大小")));
    EXPECT_TRUE(findNamed(panel, QAccessible::CheckBox, QStringLiteral("默认显示信息面板")));
    bar->toggleDisplaySettings();
    settle();
    EXPECT_FALSE(findNamed(root, QAccessible::Dialog, QStringLiteral("显示设置")));
}

// The painted crumbs are buttons named by their folders, at the places they
// are drawn; pressing one opens its folder. While the bar is edited, the
// field stands in their place.
TEST_F(HeaderFixture, AddressBarCrumbsAreNamedButtons)
{
    const QString trip = makeFolder(QStringLiteral("图片/旅行"));
    const QString pictures = root.filePath(QStringLiteral("图片"));
    startWithHeader();
    open(trip);
    AddressBarView* bar = header->addressBar();
    QAccessibleInterface* iface = of(bar);
    EXPECT_EQ(name(iface), trip);

    const QStringList names = childNames(iface);
    ASSERT_EQ(names.size(), bar->crumbs().size() - bar->firstVisibleCrumb());
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{QStringLiteral("图片"), QStringLiteral("旅行")}));
    const int last = int(names.size()) - 1;
    QAccessibleInterface* crumb = iface->child(last - 1);
    ASSERT_EQ(crumb->role(), QAccessible::Button);
    const int index = bar->firstVisibleCrumb() + last - 1;
    EXPECT_EQ(crumb->rect(), QRect(bar->mapToGlobal(bar->crumbRect(index).topLeft()), bar->crumbRect(index).size()));
    EXPECT_EQ(iface->childAt(crumb->rect().center().x(), crumb->rect().center().y()), crumb);
    EXPECT_EQ(iface->indexOfChild(crumb), last - 1);

    EventLog log;
    crumb->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return state().currentFolder() == pictures && !state().isScanning(); }));
    settle();
    EXPECT_EQ(name(iface), pictures);
    EXPECT_EQ(childNames(iface).last(), QStringLiteral("图片"));
    EXPECT_TRUE(log.targets(QAccessible::NameChanged).contains(pictures));
    EXPECT_GE(log.count(QAccessible::ObjectCreated), 1);
    EXPECT_EQ(log.count(QAccessible::ObjectReorder), 0);

    bar->beginEditing();
    settle();
    ASSERT_EQ(iface->childCount(), 1);
    EXPECT_EQ(iface->child(0)->object(), bar->field());
    bar->endEditing();
}

// The painted status line reads as a status bar named by its texts, and a
// listening reader hears when they change while it shows (hidden, it tells
// nothing: ViewerReaderTest).
TEST_F(HeaderFixture, StatusLineReadsAsAStatusBar)
{
    const QString folder = makeFolder(QStringLiteral("photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    startWithHeader();
    open(folder);
    StatusBarView bar(state());
    bar.show();
    QAccessibleInterface* iface = of(&bar);
    EXPECT_EQ(iface->role(), QAccessible::StatusBar);
    EXPECT_EQ(name(iface), bar.statusText());
    EXPECT_FALSE(bar.statusText().isEmpty());

    EventLog log;
    state().showStatus(QStringLiteral("已拷贝"));
    settle();
    ASSERT_EQ(bar.message(), QStringLiteral("已拷贝"));
    EXPECT_EQ(name(iface), bar.statusText() + QStringLiteral(" · 已拷贝"));
    EXPECT_EQ(log.targets(QAccessible::NameChanged), QStringList{name(iface)});
}
