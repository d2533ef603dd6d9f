#pragma once

#include "Database/SqliteConnection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Named schema migrations applied in registration order. The identifiers of
// the applied ones are kept in the database itself, so each runs once.
class DatabaseMigrator {
public:
    using Migration = std::function<void(SqliteConnection&)>;

    // Bookkeeping table: one row per applied migration.
    static QString tableName() { return QStringLiteral("lumvex_migrations"); }

    void registerMigration(const QString& identifier, Migration migration);
    QStringList identifiers() const;

    // Applies every registered migration not recorded yet, each in its own
    // transaction together with its bookkeeping row. A failing migration is
    // rolled back, later ones are not tried, and the error is rethrown.
    void migrate(SqliteConnection& db) const;
    // Same, stopping after `lastIdentifier` (for building older databases).
    void migrate(SqliteConnection& db, const QString& lastIdentifier) const;

    static QStringList appliedIdentifiers(SqliteConnection& db);

private:
    struct Entry {
        QString identifier;
        Migration migration;
    };
    std::vector<Entry> m_migrations;
};
