#pragma once

#include "Database/DatabaseTestSupport.h"
#include "Editing/ExportLog.h"
#include "Models/ImageRecord.h"
#include "TempHome.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A photo folder, a Trash under a temporary home and an export log over a
// temporary database in which `listed` sources have rows.
class ExporterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        home.emplace(root.filePath(QStringLiteral("home")));
        folder = root.filePath(QStringLiteral("photos"));
        QDir().mkpath(folder);
        log.emplace([this]() -> DatabaseManager& { return *database.db; });
    }

    QString at(const QString& name) const { return folder + QLatin1Char('/') + name; }
    QStringList entries() const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    void list(const QString& path)
    {
        ImageRecord r;
        r.path = path;
        r.filename = QFileInfo(path).fileName();
        r.format = QFileInfo(path).suffix().toLower();
        database.db->upsert(r);
    }

    // The export log's rows: operation, save mode, output and parameters.
    std::vector<QVariantMap> logged()
    {
        log->waitForDone();
        return DatabaseTestSupport::query(
            database.path, QStringLiteral("SELECT operation, save_mode, output_path, parameters_json FROM export_records"));
    }

    QTemporaryDir root;
    std::optional<TempHome> home;
    QString folder;
    DatabaseTestSupport::TempDatabase database;
    std::optional<ExportLog> log;
};
