#include "Views/MainWindow/Shell/ShellTestSupport.h"

#include "App/AppNotifications.h"
#include "App/Theme/LumvexTheme.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

using namespace TestSupport;

namespace {

QStringList g_log;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log << message;
}

std::map<ThemeKind, ContentView::ShellMaker> standInAurora()
{
    return {{ThemeKind::aurora, [](AppState& s, MainWindowLayout& l, QWidget* p) -> ThemeShell* {
                 return new StandInShell(ThemeKind::aurora, s, l, p);
             }}};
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
    g_log.clear();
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
    EXPECT_EQ(g_log, QStringList{QStringLiteral("Lumvex 切换主题：classic → aurora（重建主窗口）")});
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
