#include "Views/MainWindow/Shell/ThemeShellTestSupport.h"

#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Header/AddressBarView.h"
#include "Views/MainWindow/Shell/FirstPaintWatch.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTest>

using namespace TestSupport;

// A start without a folder given, in every theme: the window lists the last
// folder while it is still a folder, else Pictures, and is titled after it.
// The folder is chosen after the window's first paint, which every shell
// must raise.
TEST_F(ThemeShellFixture, StartsInTheLastFolderOrPicturesInEveryTheme)
{
    const QString pictures = makeFolder(QStringLiteral("Photos"), {QStringLiteral("a.jpg"), QStringLiteral("b.png")});
    const QString trips = makeFolder(QStringLiteral("Trips"), {QStringLiteral("c.jpg")});
    struct Row {
        const char* name;
        QString stored;
        QString expected;
        qsizetype files;
    } rows[] = {
        {"the last folder", trips, trips, 1},
        {"a last folder that is gone", root.filePath(QStringLiteral("Gone")), pictures, 2},
        {"no last folder", QString(), pictures, 2},
    };
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << rawValue(kind).toStdString() << ": " << row.name);
            if (row.stored.isEmpty())
                defaults->remove(QStringLiteral("lastFolderPath"));
            else
                defaults->setValue(QStringLiteral("lastFolderPath"), row.stored);
            LumvexApp::Options o = themeOptions();
            o.picturesFolder = pictures;
            o.restoreLastFolder = true;
            MainWindow* window = startIn(kind, QSize(1200, 760), std::move(o));
            EXPECT_EQ(layout->shownTheme(), kind);
            AppState& state = *app->state();
            EXPECT_TRUE(waitUntil([&] {
                return state.currentFolder() == row.expected && !state.isScanning()
                    && state.displayedImages().size() == row.files;
            }));
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumvex \u2014 ") + QFileInfo(row.expected).fileName());
            app.reset();
        }
    }
}

namespace {

// What the main window's first paint found: the browser's page, the title
// and the folder the address bar names, and whether anything was listed yet.
struct StartAtFirstPaint {
    std::optional<BrowserCoreView::Page> page;
    QString title;
    QString crumb;
    bool listed = false;

    void look(MainWindow* window, const AppState* state)
    {
        if (auto* browser = window->findChild<BrowserCoreView*>())
            page = browser->page();
        title = window->windowTitle();
        if (auto* bar = window->findChild<AddressBarView*>(); bar && !bar->crumbs().isEmpty())
            crumb = bar->crumbs().last().name;
        listed = state && !state->images().isEmpty();
    }
};

} // namespace

// In every theme the window's first paint shows the folder it starts in,
// given (a folder, or a picture whose folder opens) or reopened, by its
// name and in its listing state: never the start page. The listing comes
// after that frame, so a folder of any size cannot hold it back.
TEST_F(ThemeShellFixture, TheFirstFrameShowsTheStartFolderBeforeListingIt)
{
    const QString trips = makeFolder(QStringLiteral("Trips"), {QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
    struct Row {
        const char* name;
        QStringList paths;
        bool reopen;
    } rows[] = {
        {"a folder given", {trips}, false},
        {"a picture given", {trips + QStringLiteral("/d.jpg")}, false},
        {"the last folder", {}, true},
    };
    for (ThemeKind kind : EnumCases<ThemeKind>::all) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << rawValue(kind).toStdString() << ": " << row.name);
            settings->setThemeKind(kind);
            defaults->setValue(QStringLiteral("lastFolderPath"), row.reopen ? trips : QString());
            LumvexApp::Options o = themeOptions();
            o.paths = row.paths;
            o.restoreLastFolder = row.reopen;
            app = std::make_unique<LumvexApp>(std::move(o));
            StartAtFirstPaint first;
            FirstPaintWatch watch([&](MainWindow* painted) { first.look(painted, app->state()); });
            MainWindow* window = app->showMainWindow();
            AppState& state = *app->state();
            ASSERT_TRUE(waitUntil([&] { return watch.painted(); }));
            ASSERT_TRUE(first.page.has_value());
            EXPECT_EQ(*first.page, BrowserCoreView::Page::Grid) << "the start page showed first";
            EXPECT_EQ(first.title, QStringLiteral("Lumvex \u2014 Trips"));
            EXPECT_EQ(first.crumb, QStringLiteral("Trips"));
            EXPECT_FALSE(first.listed);
            EXPECT_TRUE(waitUntil([&] {
                return state.currentFolder() == trips && !state.isScanning() && state.displayedImages().size() == 2;
            }));
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Lumvex \u2014 Trips"));
            app.reset();
        }
    }
}

namespace {

// What a reader calls the focused control: its accessible name, else its tooltip.
QString focusedName()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("<none>");
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(focus); a && !a->text(QAccessible::Name).isEmpty())
        return a->text(QAccessible::Name);
    return focus->toolTip().isEmpty() ? QString::fromLatin1(focus->metaObject()->className()) : focus->toolTip();
}

// Whether `expected` appears in `walk` in this order (others may lie between).
bool inOrder(const QStringList& walk, const QStringList& expected, QString* missing)
{
    qsizetype at = 0;
    for (const QString& name : expected) {
        at = walk.indexOf(name, at);
        if (at < 0) {
            *missing = name;
            return false;
        }
        ++at;
    }
    return true;
}

} // namespace

// Tab from the grid walks the themed window's own controls, each once per
// round and in reading order: the header's round buttons and fields, the
// view switch (one stop, on the chosen view), sort, "更多", the information and display-settings buttons,
// the dock's or the action row's buttons, the window buttons. A focused
// control draws its ring.
TEST_F(ThemeShellFixture, TabWalksEveryThemedHeaderControl)
{
    const QString folder = makeFolder(QStringLiteral("Trip"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const QString windowButtons[] = {QStringLiteral("关闭"), QStringLiteral("最小化"), QStringLiteral("最大化")};
    struct Row {
        ThemeKind theme;
        QStringList steps;
    } rows[] = {
        {ThemeKind::aurora,
         {QStringLiteral("上一级文件夹（Ctrl+↑）"), QStringLiteral("刷新（Ctrl+R）"), QStringLiteral("大图标"),
          QStringLiteral("更多"), QStringLiteral("显示设置"), AppState::title(AppState::SortKey::ModifiedAt),
          AppState::title(AppState::SortKey::Format)}},
        {ThemeKind::clay,
         {QStringLiteral("上一级文件夹（Ctrl+↑）"), QStringLiteral("刷新（Ctrl+R）"), QStringLiteral("大图标"),
          QStringLiteral("更多"), QStringLiteral("显示设置")}},
        {ThemeKind::pop,
         {QStringLiteral("上一级文件夹（Ctrl+↑）"), QStringLiteral("刷新（Ctrl+R）"), QStringLiteral("显示设置")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.theme).toStdString());
        MainWindow* window = startIn(row.theme, QSize(1200, 800), themeOptions());
        open(folder, 2);
        window->content()->focusBrowser();
        settle();
        QWidget* start = QApplication::focusWidget();
        ASSERT_TRUE(start);
        QStringList walk;
        QList<QWidget*> seen;
        for (int step = 0; step < 120; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (now == start || seen.contains(now))
                break;
            seen << now;
            walk << focusedName();
        }
        QString missing;
        EXPECT_TRUE(inOrder(walk, row.steps, &missing)) << missing.toStdString() << " not reached in order: "
                                                        << walk.join(QStringLiteral(" | ")).toStdString();
        for (const QString& name : windowButtons)
            EXPECT_TRUE(walk.contains(name)) << name.toStdString();
        // The other views are reached by the arrows from the chosen one.
        EXPECT_FALSE(walk.contains(QStringLiteral("列表")));
        EXPECT_FALSE(walk.contains(QStringLiteral("详细信息")));

        // The ring: a focused button paints differently from itself unfocused.
        QAbstractButton* button = nullptr;
        for (QWidget* w : seen) {
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isEnabled()
                && window->content()->shell()->isAncestorOf(b)) {
                button = b;
                break;
            }
        }
        ASSERT_TRUE(button);
        button->setFocus(Qt::TabFocusReason);
        settle();
        const QImage focused = button->grab().toImage();
        window->content()->focusBrowser();
        settle();
        EXPECT_NE(button->grab().toImage(), focused) << button->accessibleName().toStdString();
        app.reset();
    }
}
