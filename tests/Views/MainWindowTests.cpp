/*
 * Hands a file to the shared router after the window is built but before it is shown, then runs
 * the event loop until the window has selected it. The settings and data live in a temporary home.
 */
#include "App/AppState.h"
#include "App/ExternalOpenRouter.h"
#include "Views/MainWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

// The window builds the state object on the user's settings and database
// and replays files opened before it was shown.
TEST(MainWindow, OpensFilesHandedOverBeforeItWasShown)
{
    QTemporaryDir home;
    // Set before the window is constructed, so that the state it builds finds these folders
    // instead of the user's own.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    const QString folder = home.path() + QStringLiteral("/Pics");
    QDir().mkpath(folder);
    // Two empty files, of which only b.txt is handed over: a selection that also held a.txt would
    // fail the comparison below.
    for (const char* name : {"a.txt", "b.txt"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    MainWindow window;
    ExternalOpenRouter::shared().open({folder + QStringLiteral("/b.txt")});
    EXPECT_NE(window.state().currentFolder(), folder); // waits for the window
    window.show();
    QElapsedTimer timer;
    timer.start();
    // The test has to pump events itself. The loop ends at the first selection, or after ten
    // seconds, when the checks below report the failure.
    while (window.state().selection().isEmpty() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    EXPECT_EQ(window.state().currentFolder(), folder);
    EXPECT_EQ(window.state().selection(), QSet<QString>{folder + QStringLiteral("/b.txt")});
    EXPECT_EQ(window.windowTitle(), folder);
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/data/Lumvex/lumvex.sqlite")));
}
