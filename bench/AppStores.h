#pragma once

// The settings file, settings store, library database and window layout of
// an application the benchmarks and rendering tools run in a temporary folder.

#include "App/LumvexApp.h"
#include "App/Shell/MainWindowLayout.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Utilities/JsonSettingsFormat.h"

#include <QDir>
#include <QSettings>
#include <QString>

#include <memory>

struct AppStores {
    explicit AppStores(const QString& root)
        : settingsFile(prepared(root) + QStringLiteral("/config/Lumvex/settings.json"))
        , defaults(JsonSettingsFormat::open(settingsFile))
        , settings(settingsFile)
        , database(root + QStringLiteral("/data/lumvex.sqlite"))
        , layout(defaults.get())
    {
        settings.setThemeKind(ThemeKind::classic);
    }

    // The options of an application over these stores; no panes.
    LumvexApp::Options options(const QString& picturesFolder)
    {
        LumvexApp::Options o;
        o.defaults = defaults.get();
        o.settings = &settings;
        o.database = &database;
        o.layout = &layout;
        o.restoreLastFolder = false;
        o.picturesFolder = picturesFolder;
        return o;
    }

    QString settingsFile;
    std::unique_ptr<QSettings> defaults;
    SettingsManager settings;
    DatabaseManager database;
    MainWindowLayout layout;

private:
    static QString prepared(const QString& root)
    {
        QDir().mkpath(root + QStringLiteral("/config/Lumvex"));
        QDir().mkpath(root + QStringLiteral("/data"));
        return root;
    }
};
