#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <stdexcept>
#include <QHash>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A failed SQLite call: the result code and SQLite's own message.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(int code, const QString& message, const QString& sql = QString());

    int code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QString& sql() const { return m_sql; }
    // "SQLite error 26: file is not a database - while executing `…`"
    QString description() const { return QString::fromUtf8(what()); }
    // The reason in the user's words, by the primary result code.
    QString userDescription() const;

private:
    int m_code;
    QString m_message;
    QString m_sql;
};

class SqliteConnection;

// One prepared statement; reset and unbound when it goes back to the cache.
class SqliteStatement {
public:
    SqliteStatement(SqliteConnection& connection, sqlite3_stmt* stmt, QString sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds by position (1-based): null, text, bytes, integers and doubles.
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);

    // Steps once; true while a row is available.
    bool step();
    // Steps to the end, for statements without rows.
    void run();

    int columnCount() const;
    QString columnName(int column) const;
    // NULL becomes an invalid QVariant, INTEGER qint64, FLOAT double, TEXT QString, BLOB QByteArray.
    QVariant column(int column) const;
    QVariantMap row() const;
    bool isNull(int column) const;
    qint64 columnInt64(int column) const;
    QString columnText(int column) const;

private:
    SqliteConnection& m_connection;
    sqlite3_stmt* m_stmt;
    QString m_sql;
};

// One SQLite connection with a cache of prepared statements. Not thread-safe:
// callers serialise access (DatabaseManager holds the lock).
class SqliteConnection {
public:
    // Opens read-write, creating the file when absent. Throws DatabaseError.
    static std::unique_ptr<SqliteConnection> open(const QString& path);
    // A new private in-memory database.
    static std::unique_ptr<SqliteConnection> openInMemory();

    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // A statement ready to bind, reused across calls with the same text.
    std::unique_ptr<SqliteStatement> prepare(const QString& sql);

    // Runs one or more statements without arguments or rows.
    void execute(const QString& sql);
    // Runs one statement with arguments; returns the number of changed rows.
    int execute(const QString& sql, const QVariantList& arguments);
    // Every row of one statement.
    std::vector<QVariantMap> fetchAll(const QString& sql, const QVariantList& arguments = {});
    // First column of the first row, absent without a row or for NULL.
    std::optional<QVariant> fetchValue(const QString& sql, const QVariantList& arguments = {});

    qint64 lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;

    sqlite3* handle() const { return m_db; }
    [[noreturn]] void throwError(int code, const QString& sql) const;

private:
    explicit SqliteConnection(sqlite3* db);
    friend class SqliteStatement;
    void recycle(sqlite3_stmt* stmt, const QString& sql);

    sqlite3* m_db;
    QHash<QString, sqlite3_stmt*> m_cache;
};

// Runs `body` in one transaction: commits whole, or rolls back whole and rethrows.
template <typename Body>
auto inTransaction(SqliteConnection& db, Body&& body) -> decltype(body())
{
    db.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            db.execute(QStringLiteral("COMMIT"));
        } else {
            auto result = body();
            db.execute(QStringLiteral("COMMIT"));
            return result;
        }
    } catch (...) {
        if (db.inTransaction()) {
            try {
                db.execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
        }
        throw;
    }
}
