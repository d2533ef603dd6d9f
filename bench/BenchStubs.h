#pragma once

#include "App/AppPrompts.h"
#include "App/State/AppState.h"
#include "App/DesktopServices.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Utilities/JsonSettingsFormat.h"

#include <QSettings>

#include <memory>

// A desktop and prompts for benchmarks that drive the state object: nothing
// is opened and every question is declined.
class NoDesktop : public DesktopServices {
public:
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
    // The callback is dropped without being called, so nothing a caller puts in it will run.
    void openInDefaultApplication(const QString&, const std::function<void()>&) override {}
    void revealInFileManager(const QStringList&) override {}
    void beep() override {}
};

// The benchmark never asks anything.
class NoPrompts : public AppPrompts {
public:
    AlbumDeleteChoice askAlbumDelete(const QStringList&, const Album&) override { return AlbumDeleteChoice::Cancel; }
    bool confirmTrash(const QStringList&) override { return false; }
    void reportTrashFailures(const QList<FileOperations::Failure>&) override {}
    void reportPutBackFailures(const QList<FileOperations::Failure>&) override {}
    void reportTransferFailures(const QList<FileOperations::Failure>&, bool) override {}
    void reportEditUndoFailure(bool, const QString&, const QString&) override {}
    void reportKeptCopies(const QStringList&, const QList<FileOperations::Failure>&) override {}
    bool confirmBulkTransfer(int, bool, const QString&) override { return false; }
    ConflictAnswer askConflict(const QString&, const QString&) override { return {}; }
    std::optional<NoTrashMoveMode> askNoTrashMoveMode(const QString&) override { return std::nullopt; }
    // Returns no value rather than an empty string, which keeps a missing answer distinct from an
    // empty name.
    std::optional<QString> promptAlbumName(const QString&, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> promptText(const QString&, const QString&, const QString&, const QString&, int) override
    {
        return std::nullopt;
    }
    bool confirm(const QString&, const QString&, const QString&) override { return false; }
    void showWarning(const QString&, const QString&) override {}
};

// A settings file, settings store and database in `folder`, and the state
// object's dependencies over them (no last folder restored).
struct BenchHome {
    // Both settings objects get the same path, so change the two strings together. For `/tmp/b`
    // they use `/tmp/b/settings.json`, beside `/tmp/b/lumvex.sqlite`.
    explicit BenchHome(const QString& folder)
        : settings(JsonSettingsFormat::open(folder + QStringLiteral("/settings.json")))
        , settingsManager(folder + QStringLiteral("/settings.json"))
        , database(folder + QStringLiteral("/lumvex.sqlite"))
    {
    }

    // The result is a plain value the caller may adjust before use; bench_list sets its own
    // picturesFolder and pixelSizeReader on it.
    AppState::Dependencies dependencies()
    {
        AppState::Dependencies deps;
        deps.settings = settings.get();
        deps.settingsManager = &settingsManager;
        deps.database = &database;
        deps.desktop = &desktop;
        deps.prompts = &prompts;
        deps.restoreLastFolder = false;
        return deps;
    }

    // Owned here; bench_list also passes it to the window layout and the browser pane.
    std::unique_ptr<QSettings> settings;
    SettingsManager settingsManager;
    DatabaseManager database;
    NoDesktop desktop;
    NoPrompts prompts;
};
