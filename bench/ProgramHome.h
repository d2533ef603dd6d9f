#pragma once

#include "App/AppState.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseManager.h"
#include "Utilities/JsonSettingsFormat.h"
#include "Views/AlertPresenter.h"
#include "Views/WidgetDesktopServices.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// A temporary home for the programs that drive the real state object and
// views: HOME and the XDG folders point into it (made before the
// application object), and the settings file, settings store and library
// database live there.
class ProgramHome {
public:
    ProgramHome()
    {
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", path(QStringLiteral("cache")).toUtf8());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QString path() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // The state's services, made on first use (after the application object).
    AppState::Dependencies dependencies()
    {
        if (!m_database) {
            const QString settingsFile = path(QStringLiteral("config/Lumvex/settings.json"));
            m_settings = JsonSettingsFormat::open(settingsFile);
            m_settingsManager = std::make_unique<SettingsManager>(settingsFile);
            QDir().mkpath(path(QStringLiteral("data/Lumvex")));
            m_database = std::make_unique<DatabaseManager>(path(QStringLiteral("data/Lumvex/lumvex.sqlite")));
            m_desktop = std::make_unique<WidgetDesktopServices>();
            m_prompts = std::make_unique<AlertPresenter>();
        }
        AppState::Dependencies deps;
        deps.settings = m_settings.get();
        deps.settingsManager = m_settingsManager.get();
        deps.database = m_database.get();
        deps.desktop = m_desktop.get();
        deps.prompts = m_prompts.get();
        deps.restoreLastFolder = false;
        deps.picturesFolder = path(QStringLiteral("none"));
        return deps;
    }
    SettingsManager& settingsManager() { return (dependencies(), *m_settingsManager); }
    DatabaseManager& database() { return (dependencies(), *m_database); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<SettingsManager> m_settingsManager;
    std::unique_ptr<DatabaseManager> m_database;
    std::unique_ptr<WidgetDesktopServices> m_desktop;
    std::unique_ptr<AlertPresenter> m_prompts;
};
