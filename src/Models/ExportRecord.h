#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// One row of the export log, "export_records".
struct ExportRecord {
    std::optional<qint64> id;
    qint64 imageID = 0;
    // "adjust", "crop", "markup", "watermark", or a batch run's summary.
    QString operation;
    QString outputPath;
    // "copy" or "overwrite".
    QString saveMode;
    std::optional<QString> parametersJSON;
    double createdAt = 0;

    static QString tableName() { return QStringLiteral("export_records"); }
    static const QStringList& columnNames();
    QVariantMap encode() const;
    static std::optional<ExportRecord> decode(const QVariantMap& row);
};
