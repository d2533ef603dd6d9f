/*
 * Checks what the export log stores for an edit and how edit settings become JSON. The first test
 * sends two records through a log over a temporary database and reads the table back with SQL. The
 * second calls the parameter builders directly and needs no database.
 */
#include "Editing/ExportLog.h"

#include "Database/DatabaseTestSupport.h"
#include "Models/ImageRecord.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using DatabaseTestSupport::TempDatabase;

ImageRecord recordAt(const QString& path)
{
    ImageRecord r;
    r.path = path;
    r.filename = QFileInfo(path).fileName();
    r.format = QFileInfo(path).suffix().toLower();
    return r;
}

TEST(ExportLogTest, WritesRowsOnlyForListedSources)
{
    TempDatabase database;
    // Just this source gets an image row; the second one recorded below has none, so its record
    // must be dropped.
    database.db->upsert(recordAt(QStringLiteral("/photos/listed.jpg")));
    {
        ExportLog log([&]() -> DatabaseManager& { return *database.db; });
        log.record(QStringLiteral("/photos/listed.jpg"), QStringLiteral("/photos/listed-裁剪.jpg"), QStringLiteral("crop"),
                   EditSaveMode::copy, ExportLog::cropParameters(QRect(500, 250, 1001, 502)));
        log.record(QStringLiteral("/photos/never-listed.jpg"), QStringLiteral("/photos/never-listed-裁剪.jpg"),
                   QStringLiteral("crop"), EditSaveMode::copy, ExportLog::cropParameters(QRect(0, 0, 1, 1)));
        // The rows have to be written before the query reads the table, and the log is gone by
        // then too.
        log.waitForDone();
    }
    const auto rows = DatabaseTestSupport::query(database.path,
                                                 QStringLiteral("SELECT operation, output_path, save_mode, parameters_json FROM export_records"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(QStringLiteral("operation")).toString(), QStringLiteral("crop"));
    EXPECT_EQ(rows[0].value(QStringLiteral("save_mode")).toString(), QStringLiteral("copy"));
    EXPECT_EQ(rows[0].value(QStringLiteral("output_path")).toString(), QStringLiteral("/photos/listed-裁剪.jpg"));
    const QJsonObject parameters
        = QJsonDocument::fromJson(rows[0].value(QStringLiteral("parameters_json")).toString().toUtf8()).object();
    // Comparing whole objects also catches an extra key, not just a wrong value.
    EXPECT_EQ(parameters, (QJsonObject{{"x", 500}, {"y", 250}, {"width", 1001}, {"height", 502}}));
}

TEST(ExportLogTest, AdjustParametersCarryTheTotalRotationAndNoQuarterTurnKey)
{
    ImageAdjustments a;
    // One quarter turn with no further angle set must come out as 90 degrees under
    // rotationDegrees.
    a.rotationQuarterTurns = 1;
    a.rotationCanvasMode = RotationCanvasMode::cropToFill;
    a.flipVertical = true;
    a.gamma = 1.2;
    const QJsonObject p = ExportLog::adjustParameters(a);
    // The exact count makes this fail when a parameter is added or dropped, so it changes along
    // with adjustParameters.
    EXPECT_EQ(p.size(), 14);
    EXPECT_EQ(p.value("rotationDegrees").toDouble(), 90);
    EXPECT_FALSE(p.contains("rotationQuarterTurns"));
    EXPECT_EQ(p.value("rotationCanvasMode").toString(), QStringLiteral("cropToFill"));
    EXPECT_TRUE(p.value("flipVertical").isBool());
    EXPECT_EQ(p.value("gamma").toDouble(), 1.2);
    EXPECT_EQ(ExportLog::markupParameters(3), (QJsonObject{{"annotationCount", 3}}));
}

} // namespace
