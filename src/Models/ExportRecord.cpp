/*
 * Turns an export log entry into a map of column values and back. columnNames() is the shared key
 * list: encode() and decode() pick keys by position, so a reordered name must move in both.
 */
#include "Models/ExportRecord.h"

const QStringList& ExportRecord::columnNames()
{
    static const QStringList names = {QStringLiteral("id"),          QStringLiteral("image_id"),
                                      QStringLiteral("operation"),   QStringLiteral("output_path"),
                                      QStringLiteral("save_mode"),   QStringLiteral("parameters_json"),
                                      QStringLiteral("created_at")};
    return names;
}

QVariantMap ExportRecord::encode() const
{
    const QStringList& k = columnNames();
    return {
        {k[0], id ? QVariant::fromValue(*id) : QVariant()},
        {k[1], imageID},
        {k[2], operation},
        {k[3], outputPath},
        {k[4], saveMode},
        {k[5], parametersJSON ? QVariant(*parametersJSON) : QVariant()},
        {k[6], createdAt},
    };
}

std::optional<ExportRecord> ExportRecord::decode(const QVariantMap& row)
{
    const QStringList& k = columnNames();
    // The columns behind non-optional fields; one missing or null rejects the whole row. id (0)
    // and parameters_json (5) may be null and then stay absent.
    for (int i : {1, 2, 3, 4, 6}) {
        if (row.value(k[i]).isNull())
            return std::nullopt;
    }
    ExportRecord r;
    // Tested first because toLongLong() would turn a null id into a present 0.
    if (!row.value(k[0]).isNull())
        r.id = row.value(k[0]).toLongLong();
    r.imageID = row.value(k[1]).toLongLong();
    r.operation = row.value(k[2]).toString();
    r.outputPath = row.value(k[3]).toString();
    r.saveMode = row.value(k[4]).toString();
    if (!row.value(k[5]).isNull())
        r.parametersJSON = row.value(k[5]).toString();
    r.createdAt = row.value(k[6]).toDouble();
    return r;
}
