#include "Database/DatabaseManager.h"

#include "Database/Migrations/AppMigrations.h"
#include "Platform/PrivateFiles.h"

#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDatabase, "com.corvan.lumvex.Database")

namespace {

// Every album, path and edit record is in the file: only the user reads it.
// SQLite makes a new database 0644 and gives its journals the database's
// mode, so the file is made 0600 before SQLite opens it, and an older one
// (and the journals it left) is narrowed.
void keepPrivate(const QString& path)
{
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:")))
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        PrivateFiles::narrowFile(path + QLatin1String(suffix));
}

} // namespace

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
    PrivateFiles::makeOwnFolder(folder, folder);
    return folder + QStringLiteral("/lumvex.sqlite");
}

DatabaseManager::DatabaseManager(const QString& path)
{
    keepPrivate(path);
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
