#pragma once

#include "App/State/AppState.h"
#include "App/DesktopServices.h"
#include "App/MemoryPasteboard.h"
#include "App/SettingsManager.h"
#include "App/SlideshowLauncher.h"
#include "Database/DatabaseManager.h"
#include "App/FakePrompts.h"
#include "TempHome.h"
#include "TestSupport.h"
#include "Utilities/JsonSettingsFormat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Scripted desktop: answers come from queues; every call is recorded.
class FakeDesktop : public DesktopServices {
public:
    std::deque<std::optional<QString>> folderAnswers;
    QStringList folderStarts; // where each open panel started
    QStringList opened;
    QStringList revealed;
    int beeps = 0;
    bool openSucceeds = true;

    std::optional<QString> chooseFolder(const QString&, const QString& startFolder) override
    {
        folderStarts << startFolder;
        if (folderAnswers.empty()) {
            ADD_FAILURE() << "unexpected open panel";
            return std::nullopt;
        }
        std::optional<QString> answer = std::move(folderAnswers.front());
        folderAnswers.pop_front();
        return answer;
    }
    // Without `openSucceeds`, as a desktop where no application takes the
    // file: at once, or kept in `openAnswers` with `openAnswersLater`.
    void openInDefaultApplication(const QString& path, const std::function<void()>& whenNothingOpened) override
    {
        opened << path;
        if (openSucceeds || !whenNothingOpened)
            return;
        if (openAnswersLater)
            openAnswers.push_back(whenNothingOpened);
        else
            whenNothingOpened();
    }
    bool openAnswersLater = false;
    std::vector<std::function<void()>> openAnswers;
    void revealInFileManager(const QStringList& paths) override { revealed << paths; }
    // With `revealShowsNothing`, as a desktop without a file manager.
    void revealInFileManager(const QStringList& paths, const std::function<void()>& whenNothingOpened) override
    {
        revealed << paths;
        if (revealShowsNothing && whenNothingOpened)
            whenNothingOpened();
    }
    bool revealShowsNothing = false;
    void beep() override { ++beeps; }
};

// Records the slideshows asked for; `running` stands for one on screen.
class FakeSlideshowLauncher : public SlideshowLauncher {
public:
    bool running = false;
    QList<Request> started;

    bool isRunning() const override { return running; }
    bool start(Request request) override
    {
        started.append(std::move(request));
        return true;
    }
    void stop() override
    {
        if (!running)
            return;
        running = false;
        ++stops;
    }
    int stops = 0;
};

// A temporary home with a settings file, a database and scripted prompts,
// and helpers to build the state object.
class AppStateFixture : public ::testing::Test {
protected:
    QTemporaryDir root;
    FakeDesktop desktop;
    FakePrompts prompts;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<SettingsManager> settingsManager;
    std::unique_ptr<DatabaseManager> database;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QString settingsFile = root.filePath(QStringLiteral("config/settings.json"));
        settings = JsonSettingsFormat::open(settingsFile);
        settingsManager = std::make_unique<SettingsManager>(settingsFile);
        QDir().mkpath(root.filePath(QStringLiteral("data")));
        database = std::make_unique<DatabaseManager>(root.filePath(QStringLiteral("data/lumvex.sqlite")));
        ASSERT_TRUE(database->isOnDisk());
    }

    QString path(const QString& relative) const { return root.filePath(relative); }

    QString makeFolder(const QString& relative, const QStringList& files = {})
    {
        const QString folder = path(relative);
        QDir().mkpath(folder);
        for (const QString& f : files)
            TestSupport::writeFile(folder + QLatin1Char('/') + f);
        return folder;
    }

    // A folder of `count` empty files IMG_00000.jpg, IMG_00001.jpg …, which a
    // scan lists without reading them: a large folder made in a moment.
    QString makeEmptyImages(const QString& relative, int count)
    {
        const QString folder = makeFolder(relative);
        for (int i = 0; i < count; ++i) {
            QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.fileName().toStdString();
        }
        return folder;
    }

    AppState::Dependencies dependencies(bool restore = false)
    {
        AppState::Dependencies d;
        d.settings = settings.get();
        d.settingsManager = settingsManager.get();
        d.database = database.get();
        d.desktop = &desktop;
        d.prompts = &prompts;
        d.picturesFolder = path(QStringLiteral("NoPictures"));
        d.restoreLastFolder = restore;
        d.pasteboard = &pasteboard;
        return d;
    }

    // Navigates and waits until that folder's scan is applied.
    static void navigateAndWait(AppState& state, const QString& folder)
    {
        state.navigateTo(folder);
        waitForScan(state);
    }

    static void waitForScan(AppState& state)
    {
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !state.isScanning(); }));
    }

    // Waits until nothing the state started is still under way or unreported:
    // what a test asserts afterwards can no longer change by itself.
    static void waitForQuiet(AppState& state)
    {
        ASSERT_TRUE(TestSupport::waitUntilQuiet([&] { return state.isQuiet(); }));
    }

    static QStringList names(const ImageRows& records)
    {
        QStringList out;
        for (const auto& r : records)
            out << r.filename;
        return out;
    }

    // The displayed record with this file name; fails the test when none.
    static ImageRecord displayedRecord(const AppState& state, const QString& filename)
    {
        for (const ImageRecord& r : state.displayedImages()) {
            if (r.filename == filename)
                return r;
        }
        ADD_FAILURE() << "no record " << filename.toStdString();
        return {};
    }

    // The clipboard of copy, cut and paste.
    MemoryPasteboard pasteboard;
};

// The state object over real files with the real Trash under a temporary
// home, and an undo manager for its steps.
class TrashHomeFixture : public AppStateFixture {
protected:
    UndoManager undo;
    std::optional<TempHome> home;

    void SetUp() override
    {
        AppStateFixture::SetUp();
        home.emplace(path(QStringLiteral("home")));
    }
    void TearDown() override { home.reset(); }
};
