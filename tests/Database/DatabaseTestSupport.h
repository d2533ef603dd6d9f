#pragma once

#include "Database/DatabaseManager.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace DatabaseTestSupport {

// A database file in a fresh temporary folder.
struct TempDatabase {
    TempDatabase();
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<DatabaseManager> db;
};

// Rows of `sql` read through a connection of its own on `path`.
std::vector<QVariantMap> query(const QString& path, const QString& sql, const QVariantList& arguments = {});

// Collects the messages of the database log category while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList messages() const;
    QList<QtMsgType> types() const;
};

} // namespace DatabaseTestSupport
