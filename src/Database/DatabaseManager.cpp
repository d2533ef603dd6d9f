#include "Database/DatabaseManager.h"

#include "Database/Migrations/AppMigrations.h"

#include <QDir>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcDatabase, "com.corvan.lumvex.Database")

DatabaseManager& DatabaseManager::shared()
{
    static DatabaseManager instance(defaultPath());
    return instance;
}

QString DatabaseManager::defaultPath()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Lumvex");
    // A failure shows up when the file is opened.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/lumvex.sqlite");
}

DatabaseManager::DatabaseManager(const QString& path)
{
    try {
        m_db = SqliteConnection::open(path);
        m_onDisk = true;
    } catch (const DatabaseError& openError) {
        qCCritical(lcDatabase).noquote()
            << QStringLiteral("The database cannot be opened, using one in memory: %1").arg(openError.description());
        try {
            m_db = SqliteConnection::openInMemory();
        } catch (const DatabaseError&) {
            qFatal("Lumvex: the database could not be set up: %s", openError.what());
        }
        try {
            AppMigrations::migrator().migrate(*m_db);
        } catch (const DatabaseError&) {
        }
        return;
    }
    try {
        AppMigrations::migrator().migrate(*m_db);
    } catch (const DatabaseError& error) {
        qCCritical(lcDatabase).noquote()
            << QStringLiteral("A database migration failed; going on without the unfinished ones: %1").arg(error.description());
    }
}

DatabaseManager::~DatabaseManager() = default;
