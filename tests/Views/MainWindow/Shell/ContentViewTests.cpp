#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "App/AppNotifications.h"
#include "App/Theme/LumvexTheme.h"

#include "Views/Common/WindowChrome.h"
#include "Views/MainWindow/Browser/BrowserCoreView.h"
#include "Views/MainWindow/Sidebar/SidebarView.h"

#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace TestSupport;

namespace {

QStringList g_logged;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_logged << message;
}

std::map<ThemeKind, ContentView::ShellMaker> standInAurora()
{
    return {{ThemeKind::aurora, [](const PaneContext& c, QWidget* p) -> ThemeShell* {
                 return new StandInShell(ThemeKind::aurora, c.state, c.layout, p);
             }}};
}

// A themed shell without a title bar that places only the sidebar and the
// browser, in its own look, as the themed shells do.
class BareShell : public ThemeShell {
public:
    explicit BareShell(QWidget* parent)
        : ThemeShell(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        m_row = row;
        new WindowChromeConfigurator(true, this);
    }
    ThemeKind kind() const override { return ThemeKind::aurora; }
    void adopt(const BuiltPanes& panes) override
    {
        for (QWidget* pane : {panes.sidebar.data(), panes.browser.data()}) {
            if (pane) {
                pane->setParent(this);
                m_row->addWidget(pane);
            }
        }
        if (auto* sidebar = qobject_cast<SidebarView*>(panes.sidebar.data()))
            sidebar->setStyle(SidebarStyle::aurora);
        if (auto* browser = qobject_cast<BrowserCoreView*>(panes.browser.data()))
            browser->setBottomInset(64);
    }

private:
    QHBoxLayout* m_row = nullptr;
};

std::map<ThemeKind, ContentView::ShellMaker> bareAurora()
{
    return {{ThemeKind::aurora, [](const PaneContext&, QWidget* p) -> ThemeShell* { return new BareShell(p); }}};
}

} // namespace

// Aurora, Pop and Clay show Classic until their shells exist; the saved
// theme is kept.
TEST_F(ShellFixture, UnbuiltThemesShowClassic)
{
    settings->setThemeKind(ThemeKind::pop);
    MainWindow* window = start(options());
    EXPECT_EQ(window->content()->shell()->kind(), ThemeKind::classic);
    EXPECT_EQ(LumvexTheme::activeKind(), ThemeKind::classic);
    EXPECT_EQ(layout->shownTheme(), ThemeKind::classic);
    EXPECT_EQ(settings->themeKind(), ThemeKind::pop);

    // pop → clay compares shells: both Classic, so nothing happens.
    settings->setThemeKind(ThemeKind::clay);
    ThemeShell* before = window->content()->shell();
    QSignalSpy changed(&AppNotifications::instance(), &AppNotifications::themeDidChange);
    AppNotifications::instance().post(AppNotifications::reopenMainWindowName);
    EXPECT_EQ(window->content()->shell(), before);
    EXPECT_EQ(changed.count(), 0);
}

// The themed shells' bars take the main window's menu commands: a context
// without a main window gets no themed shell (the content view then shows
// Classic) instead of one built on nothing.
TEST_F(ShellFixture, ThemedShellsNeedAMainWindow)
{
    start(options());
    ASSERT_TRUE(app->state());
    QWidget plain;
    const ShellPanes panes = allPanes();
    for (const auto& [kind, maker] : LumvexApp::themeShells()) {
        SCOPED_TRACE(static_cast<int>(kind));
        PaneContext context{*app->state(), *layout, &plain, settings.get(), &panes};
        EXPECT_EQ(maker(context, nullptr), nullptr);
    }
}

// A switch moves the same panes into the new shell, logs one line, posts
// one themeDidChange and records the shown theme; a blocked one beeps.
TEST_F(ShellFixture, ReopenSwitchesShellsKeepingPanes)
{
    LumvexApp::Options o = options();
    o.panes = allPanes();
    o.shells = standInAurora();
    settings->setThemeKind(ThemeKind::classic);
    MainWindow* window = start(std::move(o));
    ContentView* content = window->content();
    QWidget* browser = content->panes().browser;
    ThemeShell* first = content->shell();
    ASSERT_EQ(first->kind(), ThemeKind::classic);

    QSignalSpy changed(&AppNotifications::instance(), &AppNotifications::themeDidChange);
    g_logged.clear();
    QtMessageHandler previous = qInstallMessageHandler(captureLog);

    content->reopenWithSelectedTheme(); // saved == shown
    EXPECT_EQ(content->shell(), first);

    settings->setThemeKind(ThemeKind::aurora);
    app->state()->setBatchSheetPresented(true);
    content->reopenWithSelectedTheme();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(content->shell(), first);
    app->state()->setBatchSheetPresented(false);
    settle(); // the missing batch sheet's flag is cleared anyway

    AppNotifications::instance().post(AppNotifications::reopenMainWindowName);
    qInstallMessageHandler(previous);
    ASSERT_NE(content->shell(), first);
    EXPECT_EQ(content->shell()->kind(), ThemeKind::aurora);
    EXPECT_EQ(LumvexTheme::activeKind(), ThemeKind::aurora);
    EXPECT_EQ(layout->shownTheme(), ThemeKind::aurora);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(g_logged, QStringList{QStringLiteral("Lumvex theme: classic → aurora (main window rebuilt)")});
    // The same browser pane, now inside the new shell.
    EXPECT_EQ(content->panes().browser, browser);
    EXPECT_TRUE(content->shell()->isAncestorOf(browser));
    QPointer<ThemeShell> old = first;
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(browser->isVisible());

    settings->setThemeKind(ThemeKind::classic);
    content->reopenWithSelectedTheme();
    EXPECT_EQ(LumvexTheme::activeKind(), ThemeKind::classic);
}

// A reopen while an application-modal question runs waits until it is
// answered; the shell in use is never deleted under it.
TEST_F(ShellFixture, ReopenDuringAModalQuestionWaits)
{
    LumvexApp::Options o = options();
    o.shells = standInAurora();
    settings->setThemeKind(ThemeKind::classic);
    MainWindow* window = start(std::move(o));
    ContentView* content = window->content();
    ThemeShell* first = content->shell();
    settings->setThemeKind(ThemeKind::aurora);

    bool sawDeferred = false;
    QTimer::singleShot(0, [&] {
        content->reopenWithSelectedTheme();
        sawDeferred = content->hasPendingReopen() && content->shell() == first;
        QTimer::singleShot(150, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                static_cast<QDialog*>(modal)->reject();
        });
    });
    QMessageBox box(QMessageBox::Warning, QStringLiteral("?"), QStringLiteral("?"), QMessageBox::Ok, window);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    EXPECT_TRUE(sawDeferred);
    ASSERT_TRUE(waitUntil([&] { return content->shell() != first; }));
    EXPECT_EQ(content->shell()->kind(), ThemeKind::aurora);
    EXPECT_FALSE(content->hasPendingReopen());
    settings->setThemeKind(ThemeKind::classic);
    content->reopenWithSelectedTheme();
}

// With "dark" stored, the window's first frame is dark.
TEST_F(ShellFixture, StoredDarkGivesADarkFirstFrame)
{
    settings->setAppearanceMode(AppearanceMode::dark);
    Appearance::install(*settings);
    MainWindow* window = start(options());
    const QImage frame = window->grab().toImage();
    EXPECT_LT(QColor(frame.pixel(frame.width() / 2, frame.height() / 2)).lightness(), 100);
    settings->setAppearanceMode(AppearanceMode::light);
    settle(); // widgets take a new application palette on the next turn
    EXPECT_GT(QColor(window->grab().toImage().pixel(frame.width() / 2, frame.height() / 2)).lightness(), 150);
    settings->setAppearanceHandler({});
}

// A themed shell that leaves out Classic's header, information panel and
// status bar does not take them with it: Classic comes back whole, with the
// same panes, in its own look.
TEST_F(ShellFixture, PanesLeftOutWaitForTheNextShell)
{
    LumvexApp::Options o = options();
    o.panes = LumvexApp::classicPanes();
    o.shells = bareAurora();
    settings->setThemeKind(ThemeKind::classic);
    MainWindow* window = start(std::move(o));
    ContentView* content = window->content();
    const QPointer<QWidget> header = content->panes().header;
    const QPointer<QWidget> info = content->panes().infoPanel;
    const QPointer<QWidget> status = content->panes().statusBar;
    auto* sidebar = qobject_cast<SidebarView*>(content->panes().sidebar.data());
    auto* browser = qobject_cast<BrowserCoreView*>(content->panes().browser.data());
    ASSERT_TRUE(header && info && status && sidebar && browser);
    EXPECT_TRUE(header->isVisible());

    for (int round = 0; round < 2; ++round) {
        settings->setThemeKind(ThemeKind::aurora);
        content->reopenWithSelectedTheme();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(content->shell()->kind(), ThemeKind::aurora);
        for (const QPointer<QWidget>& pane : {header, info, status}) {
            ASSERT_FALSE(pane.isNull()) << round;
            EXPECT_EQ(pane->parentWidget(), content->paneHolder());
            EXPECT_FALSE(pane->isVisible());
        }
        EXPECT_EQ(sidebar->style(), SidebarStyle::aurora);
        EXPECT_EQ(browser->bottomInset(), 64);
        EXPECT_TRUE(browser->isVisible());

        settings->setThemeKind(ThemeKind::classic);
        content->reopenWithSelectedTheme();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(content->shell()->kind(), ThemeKind::classic);
        for (const QPointer<QWidget>& pane : {header, info, status}) {
            ASSERT_FALSE(pane.isNull()) << round;
            EXPECT_TRUE(content->shell()->isAncestorOf(pane));
        }
        EXPECT_TRUE(header->isVisible());
        EXPECT_TRUE(status->isVisible());
        EXPECT_EQ(info->isVisible(), app->state()->isInfoPanelVisible());
        EXPECT_EQ(sidebar->style(), SidebarStyle::classic);
        EXPECT_EQ(browser->bottomInset(), 0);
    }
}

// Under a shell without a title bar the menu bar is hidden, yet its keys
// work: Ctrl+O opens a folder, Ctrl+Q quits.
TEST_F(ShellFixture, MenuKeysWorkWithTheMenuBarHidden)
{
    const QString folder = makeFolder(QStringLiteral("Pics"), {QStringLiteral("a.jpg")});
    LumvexApp::Options o = options();
    o.panes = allPanes();
    o.shells = bareAurora();
    settings->setThemeKind(ThemeKind::aurora);
    MainWindow* window = start(std::move(o));
    ASSERT_EQ(window->content()->shell()->kind(), ThemeKind::aurora);
    EXPECT_TRUE(window->menuBar()->isHidden());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QApplication::setActiveWindow(window);
    settle();
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;

    desktop.folderAnswers.push_back(folder);
    QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(desktop.folderStarts.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return app->state()->currentFolder() == folder; }));
    EXPECT_TRUE(window->menuBar()->isHidden());

    QSignalSpy finished(app.get(), &LumvexApp::quitFinished);
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(app->isQuitting());
    EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }));
}
