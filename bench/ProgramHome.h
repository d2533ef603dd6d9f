#pragma once

#include "BenchStubs.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// A temporary home for the programs that drive the real state object and
// views: HOME and the XDG folders point into it (made before the
// application object), and the stores of `BenchHome` live in its config
// folder.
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
        AppState::Dependencies deps = stores().dependencies();
        deps.picturesFolder = path(QStringLiteral("none"));
        return deps;
    }
    SettingsManager& settingsManager() { return stores().settingsManager; }
    DatabaseManager& database() { return stores().database; }

private:
    BenchHome& stores()
    {
        if (!m_stores) {
            const QString folder = path(QStringLiteral("config/Lumvex"));
            QDir().mkpath(folder);
            m_stores = std::make_unique<BenchHome>(folder);
        }
        return *m_stores;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<BenchHome> m_stores;
};
