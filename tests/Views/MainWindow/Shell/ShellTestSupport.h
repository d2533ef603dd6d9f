#pragma once

#include "App/State/AppState.h"
#include "App/LumvexApp.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/MemoryPasteboard.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "App/State/AppStateTestSupport.h"
#include "TempHome.h"
#include "TestSupport.h"
#include "Utilities/DetachedCall.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Views/MainWindow/Shell/ClassicShell.h"
#include "Views/Common/Appearance.h"
#include "Views/MainWindow/Shell/MainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

// A named stand-in for a pane that is not built yet.
inline ShellPanes::PaneFactory standIn(const QString& name)
{
    return [name](const PaneContext&) {
        auto* w = new QLabel(name);
        w->setObjectName(name);
        return static_cast<QWidget*>(w);
    };
}

// A stand-in shell for a theme that is not built yet: Classic's layout under
// another kind.
class StandInShell : public ClassicShell {
public:
    StandInShell(ThemeKind kind, AppState& state, MainWindowLayout& layout, QWidget* parent)
        : ClassicShell(state, layout, parent), m_kind(kind)
    {
    }
    ThemeKind kind() const override { return m_kind; }

private:
    ThemeKind m_kind;
};

// LumvexApp over a temporary home: its own settings file, settings store,
// database, layout, scripted desktop and prompts, and a real Trash.
class ShellFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    std::unique_ptr<TempHome> home;
    std::unique_ptr<QSettings> defaults;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<DatabaseManager> database;
    std::unique_ptr<MainWindowLayout> layout;
    FakeDesktop desktop;
    FakePrompts prompts;
    MemoryPasteboard pasteboard;
    int beeps = 0;
    std::unique_ptr<LumvexApp> app;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        home = std::make_unique<TempHome>(root.filePath(QStringLiteral("home")));
        const QString settingsFile = root.filePath(QStringLiteral("config/settings.json"));
        defaults = JsonSettingsFormat::open(settingsFile);
        settings = std::make_unique<SettingsManager>(settingsFile);
        QDir().mkpath(root.filePath(QStringLiteral("data")));
        database = std::make_unique<DatabaseManager>(root.filePath(QStringLiteral("data/lumvex.sqlite")));
        layout = std::make_unique<MainWindowLayout>(defaults.get());
    }

    void TearDown() override
    {
        const bool quit = app && app->isQuitting();
        app.reset();
        if (quit) {
            // A quit leaves Qt's quit-now flag set, so every later nested
            // event loop (a modal question in the next test) would return at
            // once; one turn of the application loop clears it.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
            // The quit gave up every detached read for good, as the process
            // was ending: the next test's decodes and thumbnails would
            // start none, and its pictures never come.
            DetachedCall::resumeAfterAbandon();
        }
    }

    LumvexApp::Options options()
    {
        LumvexApp::Options o;
        o.defaults = defaults.get();
        o.settings = settings.get();
        o.database = database.get();
        o.layout = layout.get();
        o.desktop = &desktop;
        o.prompts = &prompts;
        o.pasteboard = &pasteboard;
        o.picturesFolder = root.filePath(QStringLiteral("NoPictures"));
        o.restoreLastFolder = false;
        o.beep = [this] { ++beeps; };
        return o;
    }

    // Every pane a stand-in.
    static ShellPanes allPanes()
    {
        ShellPanes p;
        p.header = standIn(QStringLiteral("header"));
        p.sidebar = standIn(QStringLiteral("sidebar"));
        p.browser = standIn(QStringLiteral("browser"));
        p.infoPanel = standIn(QStringLiteral("infoPanel"));
        p.viewer = standIn(QStringLiteral("viewer"));
        p.compare = standIn(QStringLiteral("compare"));
        return p;
    }

    MainWindow* start(LumvexApp::Options o)
    {
        app = std::make_unique<LumvexApp>(std::move(o));
        MainWindow* window = app->showMainWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        return window;
    }

    QString makeFolder(const QString& relative, const QStringList& files = {})
    {
        const QString folder = root.filePath(relative);
        QDir().mkpath(folder);
        for (const QString& f : files)
            TestSupport::writeFile(folder + QLatin1Char('/') + f);
        return folder;
    }

    static ClassicShell* classic(MainWindow* window)
    {
        return qobject_cast<ClassicShell*>(window->content()->shell());
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};
