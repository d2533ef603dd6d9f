/*
 * Brings a database up to date by running the registered migrations it has not recorded yet, in
 * registration order. The recorded names are read once before the loop, and each migration commits
 * together with its name, so a run that stopped halfway resumes at the first unfinished one.
 */
#include "Database/DatabaseMigrator.h"

#include <QSet>

void DatabaseMigrator::registerMigration(const QString& identifier, Migration migration)
{
    // Names must be unique: on a new database a second entry with the same name would run too,
    // then fail on the primary key.
    m_migrations.push_back({identifier, std::move(migration)});
}

QStringList DatabaseMigrator::identifiers() const
{
    QStringList list;
    for (const Entry& entry : m_migrations)
        list << entry.identifier;
    return list;
}

QStringList DatabaseMigrator::appliedIdentifiers(SqliteConnection& db)
{
    // A database that was never migrated lacks the table, and selecting from it would throw.
    const auto table = db.fetchValue(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                     {tableName()});
    if (!table)
        return {};
    QStringList list;
    for (const QVariantMap& row : db.fetchAll(QStringLiteral("SELECT identifier FROM %1").arg(tableName())))
        list << row.value(QStringLiteral("identifier")).toString();
    return list;
}

void DatabaseMigrator::migrate(SqliteConnection& db) const
{
    migrate(db, QString());
}

void DatabaseMigrator::migrate(SqliteConnection& db, const QString& lastIdentifier) const
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (identifier TEXT NOT NULL PRIMARY KEY)").arg(tableName()));
    const QStringList appliedList = appliedIdentifiers(db);
    const QSet<QString> applied(appliedList.begin(), appliedList.end());
    for (const Entry& entry : m_migrations) {
        if (!applied.contains(entry.identifier)) {
            inTransaction(db, [&] {
                entry.migration(db);
                db.execute(QStringLiteral("INSERT INTO %1 (identifier) VALUES (?)").arg(tableName()),
                           {entry.identifier});
            });
        }
        // Tested for applied migrations as well, so the loop also stops at a name recorded
        // earlier. A name that matches no entry lets all of them run.
        if (entry.identifier == lastIdentifier)
            break;
    }
}
