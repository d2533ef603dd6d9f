/*
 * Writes finished edits to the database from a single background worker. record turns the
 * parameters into text on the caller's thread and queues the insert; the database accessor is
 * called only when the entry runs. The static helpers build the parameter object that callers pass
 * to record.
 */
#include "Editing/ExportLog.h"

#include "Database/DatabaseManager.h"

#include <QJsonDocument>
#include <QLoggingCategory>

ExportLog::ExportLog(std::function<DatabaseManager&()> database) : m_database(std::move(database))
{
    // One thread keeps the entries in the order they were recorded.
    m_pool.setMaxThreadCount(1);
    m_pool.setThreadPriority(QThread::LowPriority);
}

ExportLog::~ExportLog()
{
    m_pool.waitForDone();
}

ExportLog& ExportLog::shared()
{
    // Made first, the database is destroyed after the log, which writes what
    // is still queued at exit.
    static DatabaseManager& database = DatabaseManager::shared();
    static ExportLog log([]() -> DatabaseManager& { return database; });
    return log;
}

void ExportLog::record(const QString& sourcePath, const QString& outputPath, const QString& operation,
                       EditSaveMode mode, const QJsonObject& parameters)
{
    // Converted here, so the queued entry holds its own strings and needs nothing of the caller's
    // later.
    const QString json = QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact));
    const QString saveMode = rawValue(mode);
    m_pool.start([this, sourcePath, outputPath, operation, saveMode, json] {
        // An exception leaving the task would end the process; a failed entry is logged and not
        // tried again.
        try {
            m_database().insertExportRecords({{sourcePath, outputPath}}, operation, saveMode, json);
        } catch (const std::exception& e) {
            qCWarning(lcDatabase) << "export log:" << e.what();
        }
    });
}

void ExportLog::waitForDone()
{
    m_pool.waitForDone();
}

QJsonObject ExportLog::adjustParameters(const ImageAdjustments& a)
{
    // Each key is written whatever its value, so an entry shows untouched settings as well.
    return QJsonObject{
        {QStringLiteral("rotationDegrees"), a.totalRotation()},
        {QStringLiteral("rotationCanvasMode"), rawValue(a.rotationCanvasMode)},
        {QStringLiteral("flipHorizontal"), a.flipHorizontal},
        {QStringLiteral("flipVertical"), a.flipVertical},
        {QStringLiteral("brightness"), a.brightness},
        {QStringLiteral("contrast"), a.contrast},
        {QStringLiteral("saturation"), a.saturation},
        {QStringLiteral("hueDegrees"), a.hueDegrees},
        {QStringLiteral("redBalance"), a.redBalance},
        {QStringLiteral("greenBalance"), a.greenBalance},
        {QStringLiteral("blueBalance"), a.blueBalance},
        {QStringLiteral("gamma"), a.gamma},
        {QStringLiteral("sharpen"), a.sharpen},
        {QStringLiteral("blur"), a.blur},
    };
}

QJsonObject ExportLog::cropParameters(const QRect& pixels)
{
    // Origin and size, not corners: QRect includes its far edge, so corners (10, 20) and (109, 69)
    // are stored as width 100 and height 50.
    return QJsonObject{{QStringLiteral("x"), pixels.x()},
                       {QStringLiteral("y"), pixels.y()},
                       {QStringLiteral("width"), pixels.width()},
                       {QStringLiteral("height"), pixels.height()}};
}

QJsonObject ExportLog::markupParameters(int annotationCount)
{
    // Only the number is kept, nothing of what was drawn.
    return QJsonObject{{QStringLiteral("annotationCount"), annotationCount}};
}

QJsonObject ExportLog::watermarkParameters(int layerCount)
{
    return QJsonObject{{QStringLiteral("watermarkLayers"), layerCount}};
}
