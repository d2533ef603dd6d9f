/*
 * Wraps SQLite's C interface in a connection, prepared statements and an exception type. A query
 * is prepared, bound and stepped, and its destruction hands the compiled statement back to the
 * connection, which caches it by SQL text for the next use. Statements keep a reference to their
 * connection and must be gone before it is. The cache has no lock of its own, so callers must not
 * use one connection from two threads at once.
 */
#include "Database/SqliteConnection.h"

#include "Utilities/Localization.h"

#include <sqlite3.h>

namespace {

QString describe(int code, const QString& message, const QString& sql)
{
    QString text = QStringLiteral("SQLite error %1: %2").arg(code).arg(message);
    if (!sql.isEmpty())
        text += QStringLiteral(" - while executing `%1`").arg(sql);
    return text;
}

} // namespace

// what() carries the full text with the SQL, while the parts are kept so that userDescription()
// can choose a message by code.
DatabaseError::DatabaseError(int code, const QString& message, const QString& sql)
    : std::runtime_error(describe(code, message, sql).toStdString())
    , m_code(code)
    , m_message(message)
    , m_sql(sql)
{
}

QString DatabaseError::userDescription() const
{
    // The low byte of an extended code is the primary code: 266 (SQLITE_IOERR_READ) masks to 10,
    // SQLITE_IOERR.
    switch (m_code & 0xFF) {
    case SQLITE_FULL: return Localization::text("磁盘空间不足");
    case SQLITE_READONLY: return Localization::text("数据库是只读的");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Localization::text("数据库正被占用，请稍后再试");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Localization::text("数据库文件已损坏");
    case SQLITE_CANTOPEN: return Localization::text("无法打开数据库");
    case SQLITE_IOERR: return Localization::text("读写数据库时出错");
    case SQLITE_NOMEM: return Localization::text("内存不足");
    case SQLITE_PERM:
    case SQLITE_AUTH: return Localization::text("没有权限");
    default: return Localization::format("数据库出错（错误码 %lld）", m_code);
    }
}

// MARK: - Statement

SqliteStatement::SqliteStatement(SqliteConnection& connection, sqlite3_stmt* stmt, QString sql)
    : m_connection(connection)
    , m_stmt(stmt)
    , m_sql(std::move(sql))
{
}

SqliteStatement::~SqliteStatement()
{
    // Also runs when binding or stepping threw, so a failed statement is reset as well.
    m_connection.recycle(m_stmt, m_sql);
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    int rc;
    // Pass an invalid QVariant to store NULL. In Qt 6 a variant holding a null QString is not
    // itself null, so it is bound as empty text.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::QString: {
            const QByteArray utf8 = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once; the local array is gone before
            // the statement is stepped.
            rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // A zero-length blob bound through a null pointer would read back as NULL.
            rc = bytes.isEmpty() ? sqlite3_bind_zeroblob(m_stmt, index, 0)
                                 : sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()),
                                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        // Other types are stored as the text QVariant converts them to, which is empty for a type
        // without such a conversion.
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        m_connection.throwError(rc, m_sql);
}

void SqliteStatement::bindAll(const QVariantList& values)
{
    // SQLite counts parameters from 1, so values[0] goes to index 1. Too many values throw a range
    // error; with too few, the remaining parameters stay NULL.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool SqliteStatement::step()
{
    // True means a row is ready to read, false that the statement has finished. Any other result
    // throws.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_connection.throwError(rc, m_sql);
}

void SqliteStatement::run()
{
    // Rows are stepped over and dropped, so a statement that returns some still runs to its end.
    while (step()) {
    }
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant SqliteStatement::column(int column) const
{
    // Goes by the type of the stored value, which in SQLite can differ from row to row within a
    // column.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_TEXT:
        return columnText(column);
    case SQLITE_BLOB: {
        // SQLite returns a null pointer for a zero-length blob. Using "" instead gives an empty
        // array that is not null, apart from the invalid QVariant that stands for NULL.
        const void* data = sqlite3_column_blob(m_stmt, column);
        const int size = sqlite3_column_bytes(m_stmt, column);
        return QByteArray(data ? static_cast<const char*>(data) : "", size);
    }
    default:
        return QVariant();
    }
}

QVariantMap SqliteStatement::row() const
{
    // Columns are keyed by name, so of two with the same name only the last survives. A join
    // should select the columns of one table or use aliases.
    QVariantMap map;
    const int count = columnCount();
    for (int i = 0; i < count; ++i)
        map.insert(columnName(i), column(i));
    return map;
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 SqliteStatement::columnInt64(int column) const
{
    // NULL reads as 0 here; ask isNull() first where the difference matters.
    return sqlite3_column_int64(m_stmt, column);
}

QString SqliteStatement::columnText(int column) const
{
    // The text is fetched before its length because fetching may convert the value to UTF-8, and
    // the length has to be that of the converted bytes. NULL gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

// MARK: - Connection

SqliteConnection::SqliteConnection(sqlite3* db)
    : m_db(db)
{
}

SqliteConnection::~SqliteConnection()
{
    // Cached statements are finalized first, as SQLite keeps a connection alive until its last
    // statement is gone.
    for (sqlite3_stmt* stmt : std::as_const(m_cache))
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString& path)
{
    sqlite3* db = nullptr;
    const QByteArray name = path.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Wrapped before the result is checked: SQLite usually returns a handle even when opening
    // fails, and it must still be closed. The throw below does that through the destructor.
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db));
    if (rc != SQLITE_OK) {
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        // There is no handle when SQLite could not allocate one, so the text then comes from the
        // result code alone.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw DatabaseError(code, message);
    }
    sqlite3_extended_result_codes(db, 1);
    // Another process (a second instance) may hold the file for a moment.
    sqlite3_busy_timeout(db, 5000);
    // SQLite opens any file lazily; this read is what tells a database from
    // something else at the path, before anything could be written to it.
    connection->execute(QStringLiteral("SELECT count(*) FROM sqlite_master"), {});
    // SQLite sets this per connection and ignores it inside a transaction, so it is done here. The
    // ON DELETE CASCADE clauses of the schema depend on it.
    connection->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    return connection;
}

std::unique_ptr<SqliteConnection> SqliteConnection::openInMemory()
{
    // Each call gives a new, empty database that lasts as long as its connection.
    return open(QStringLiteral(":memory:"));
}

std::unique_ptr<SqliteStatement> SqliteConnection::prepare(const QString& sql)
{
    // take() removes the statement from the cache while it is in use. A nested query with the same
    // text then compiles its own instead of resetting one that is still being stepped.
    sqlite3_stmt* stmt = m_cache.take(sql);
    if (!stmt) {
        const QByteArray utf8 = sql.toUtf8();
        // Only the first statement in the text is compiled. SQL with several statements has to go
        // through the execute() that takes no arguments.
        const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                          &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            throwError(rc, sql);
        }
    }
    return std::make_unique<SqliteStatement>(*this, stmt, sql);
}

void SqliteConnection::recycle(sqlite3_stmt* stmt, const QString& sql)
{
    // Resetting ends the statement's hold on the database, and clearing frees bound values so none
    // leak into the next use. The result is ignored because it only repeats an error that step()
    // already reported.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Statements over argument lists vary in length; keep the cache small.
    if (m_cache.contains(sql) || m_cache.size() >= 64)
        sqlite3_finalize(stmt);
    else
        m_cache.insert(sql, stmt);
}

void SqliteConnection::execute(const QString& sql)
{
    char* error = nullptr;
    // Runs every statement in the text, one after another, without the cache and discarding any
    // rows.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // Copied into a QString before the buffer SQLite allocated is freed.
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(sqlite3_extended_errcode(m_db), message, sql);
    }
}

int SqliteConnection::execute(const QString& sql, const QVariantList& arguments)
{
    auto statement = prepare(sql);
    statement->bindAll(arguments);
    statement->run();
    return changes();
}

std::vector<QVariantMap> SqliteConnection::fetchAll(const QString& sql, const QVariantList& arguments)
{
    auto statement = prepare(sql);
    statement->bindAll(arguments);
    std::vector<QVariantMap> rows;
    while (statement->step())
        rows.push_back(statement->row());
    return rows;
}

std::optional<QVariant> SqliteConnection::fetchValue(const QString& sql, const QVariantList& arguments)
{
    auto statement = prepare(sql);
    statement->bindAll(arguments);
    // Looks only at the first column of the first row. No row and a NULL value both give nullopt,
    // so a caller cannot tell them apart.
    if (!statement->step() || statement->isNull(0))
        return std::nullopt;
    return statement->column(0);
}

qint64 SqliteConnection::lastInsertRowId() const
{
    // Belongs to the latest successful insert on this connection, so read it before inserting
    // anything else.
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::changes() const
{
    // Counts rows changed directly by the latest INSERT, UPDATE or DELETE. Rows removed by a
    // cascade are not included, and a SELECT leaves the previous count standing.
    return sqlite3_changes(m_db);
}

bool SqliteConnection::inTransaction() const
{
    // Asks SQLite rather than keeping a flag, because some errors, such as a full disk, can make
    // it roll back on its own.
    return !sqlite3_get_autocommit(m_db);
}

void SqliteConnection::throwError(int code, const QString& sql) const
{
    // Must come before any other call on this connection, which could overwrite the stored error.
    // The passed code serves only when SQLite has none recorded.
    const int extended = sqlite3_extended_errcode(m_db);
    throw DatabaseError(extended ? extended : code, QString::fromUtf8(sqlite3_errmsg(m_db)), sql);
}
