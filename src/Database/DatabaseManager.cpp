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
            << QStringLiteral("数据库打不开，改用内存数据库: %1").arg(openError.description());
        try {
            m_db = SqliteConnection::openInMemory();
        } catch (const DatabaseError&) {
            qFatal("Lumvex 数据库初始化失败: %s", openError.what());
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
            << QStringLiteral("数据库迁移失败，跳过未完成的迁移继续运行: %1").arg(error.description());
    }
}

DatabaseManager::~DatabaseManager() = default;
