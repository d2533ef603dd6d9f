/*
 * Gives the database tests a throwaway database file, a way to read it back on a second
 * connection, and a recorder for log messages. The recorder's lists are file-level variables
 * because a Qt message handler is a plain function with no object behind it. captureMutex guards
 * both lists, since messages can arrive from other threads.
 */
#include "Database/DatabaseTestSupport.h"

#include <QMutex>

#include <gtest/gtest.h>

namespace DatabaseTestSupport {

TempDatabase::TempDatabase()
{
    EXPECT_TRUE(dir.isValid());
    path = dir.filePath(QStringLiteral("lumvex.sqlite"));
    // db is declared after dir, so it is destroyed before the folder is removed.
    db = std::make_unique<DatabaseManager>(path);
}

std::vector<QVariantMap> query(const QString& path, const QString& sql, const QVariantList& arguments)
{
    auto connection = SqliteConnection::open(path);
    return connection->fetchAll(sql, arguments);
}

namespace {

QMutex captureMutex;
QStringList capturedMessages;
QList<QtMsgType> capturedTypes;
QtMessageHandler previousHandler = nullptr;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QByteArray(context.category) == "com.corvan.lumvex.Database") {
        QMutexLocker lock(&captureMutex);
        capturedMessages << message;
        capturedTypes << type;
    }
    // Runs after the lock's scope has ended, so the earlier handler is called without captureMutex
    // held.
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&captureMutex);
    capturedMessages.clear();
    capturedTypes.clear();
    previousHandler = qInstallMessageHandler(handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
}

QStringList LogCapture::messages() const
{
    QMutexLocker lock(&captureMutex);
    return capturedMessages;
}

QList<QtMsgType> LogCapture::types() const
{
    QMutexLocker lock(&captureMutex);
    return capturedTypes;
}

} // namespace DatabaseTestSupport
