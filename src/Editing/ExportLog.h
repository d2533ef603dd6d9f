#pragma once

#include "Editing/EditSaveMode.h"
#include "Editing/ImageAdjustments.h"

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QThreadPool>

#include <functional>

class DatabaseManager;

// Records each saved edit in the library database's export log, later and off
// the caller's thread. Sources the library has never listed get no entry.
// Errors are logged, never shown.
class ExportLog {
public:
    explicit ExportLog(std::function<DatabaseManager&()> database);
    ~ExportLog();

    // The process-wide log over the shared database.
    static ExportLog& shared();

    void record(const QString& sourcePath, const QString& outputPath, const QString& operation, EditSaveMode mode,
                const QJsonObject& parameters);

    // Blocks until every queued entry is written.
    void waitForDone();

    static QJsonObject adjustParameters(const ImageAdjustments& adjustments);
    static QJsonObject cropParameters(const QRect& pixels);
    static QJsonObject markupParameters(int annotationCount);
    static QJsonObject watermarkParameters(int layerCount);

private:
    std::function<DatabaseManager&()> m_database;
    QThreadPool m_pool;
};
