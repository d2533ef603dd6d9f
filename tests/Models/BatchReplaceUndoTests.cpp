#include "App/State/AppStateFilesSupport.h"

#include "Editing/EditFixtures.h"
#include "Editing/ExportLog.h"
#include "Models/BatchProcessModel.h"

#include <QCryptographicHash>

#include <condition_variable>
#include <mutex>

namespace {

class BatchReplaceUndoTest : public FilesFixture {
protected:
    static QList<AppState::ReplacedFile> listed(const QList<BatchProcessModel::ReplacedFile>& files)
    {
        QList<AppState::ReplacedFile> out;
        for (const auto& f : files)
            out.append({f.original, f.output, f.trashedOriginal});
        return out;
    }
    static QByteArray md5(const QString& file)
    {
        return QCryptographicHash::hash(read(file), QCryptographicHash::Md5);
    }
    int exportRows()
    {
        return database->read([&](SqliteConnection& db) {
            return db.fetchValue(QStringLiteral("SELECT COUNT(*) FROM export_records"))->toInt();
        });
    }
};

// Converting in place: the originals go to the Trash, and one undo in the
// main window brings every one back and takes the outputs away.
TEST_F(BatchReplaceUndoTest, OneUndoBringsEveryOriginalBack)
{
    const QString folder = makeFolder(QStringLiteral("A"), {});
    QMap<QString, QByteArray> originals;
    for (const char* name : {"a.jpg", "b.jpg", "c.png"}) {
        const QString p = folder + QLatin1Char('/') + QString::fromUtf8(name);
        EditFixtures::save(EditFixtures::markedPicture(60, 40), p);
        originals.insert(p, read(p));
    }
    auto state = stateIn(folder);
    ExportLog log([this]() -> DatabaseManager& { return *database; });
    BatchProcessModel::Dependencies deps;
    deps.defaults = settings.get();
    deps.settingsManager = settingsManager.get();
    deps.exportLog = &log;
    QList<ImageRecord> images;
    for (const QString& p : originals.keys())
        images << TestSupport::recordAt(p);
    BatchProcessModel model(
        images,
        [&](const QList<BatchProcessModel::ReplacedFile>& files) {
            QList<AppState::ReplacedFile> replaced;
            for (const auto& f : files)
                replaced.append({f.original, f.output, f.trashedOriginal});
            return state->registerBatchReplaceUndo(replaced);
        },
        deps);
    model.updateSettings([](BatchSettings& s) {
        s.format = BatchSettings::OutputFormat::webp;
        s.originalMode = BatchSettings::OriginalMode::replace;
    });
    model.start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model.phase() == BatchProcessModel::Phase::finished; }));
    ASSERT_EQ(model.summary()->succeededCount(), 3);
    EXPECT_TRUE(model.replaceUndoRegistered());
    EXPECT_EQ(trashed().size(), 3);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("批量处理"));
    log.waitForDone();

    undoAndWait(*state);
    for (auto it = originals.cbegin(); it != originals.cend(); ++it)
        EXPECT_EQ(read(it.key()), it.value()) << it.key().toStdString();
    for (const char* name : {"a.webp", "b.webp", "c.webp"})
        EXPECT_FALSE(exists(folder + QLatin1Char('/') + QString::fromUtf8(name))) << name;
}

// A run replacing five originals, cut off as the third one encodes, has
// recorded the first two before it ends: their album items follow the
// outputs and the export log holds them. However it then ends (stopped
// after the image in flight, quit and waited for, or closed with the window)
// the undo brings back every original it replaced, the others are untouched,
// and no temporary is left in the folder.
TEST_F(BatchReplaceUndoTest, ARunCutOffHasRecordedTheImagesItFinished)
{
    enum class End { stop, quitAndWait, close };
    struct Row {
        End end;
        const char* name;
        int replaced; // the image in flight is finished only by a stop
    };
    const Row rows[] = {{End::stop, "stop", 3}, {End::quitAndWait, "quit", 2}, {End::close, "close", 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.name);
        const QString folder = makeFolder(name, {});
        QStringList originals;
        QStringList outputs;
        QMap<QString, QByteArray> sums;
        for (int i = 0; i < 5; ++i) {
            const QString p = folder + QStringLiteral("/p%1.jpg").arg(i);
            EditFixtures::save(EditFixtures::markedPicture(60, 40), p);
            originals << p;
            outputs << folder + QStringLiteral("/p%1.webp").arg(i);
            sums.insert(p, md5(p));
            // Listed by the library: the export log records only such sources.
            database->upsert(*FolderScanner::recordFor(p));
        }
        const qint64 album = *database->createAlbum(name).id;
        std::vector<AlbumItem> items;
        for (const QString& p : originals)
            items.push_back({album, p, std::nullopt, 1});
        database->insertAlbumItems(items);
        auto albumAfter = [&](int replaced) {
            QStringList expected = outputs.mid(0, replaced) + originals.mid(replaced);
            expected.sort();
            return expected;
        };
        auto state = stateIn(folder);
        const int exportsBefore = exportRows();

        ExportLog log([this]() -> DatabaseManager& { return *database; });
        BatchProcessModel::Dependencies deps;
        deps.defaults = settings.get();
        deps.settingsManager = settingsManager.get();
        deps.exportLog = &log;
        deps.onReplaced = [&](const QList<BatchProcessModel::ReplacedFile>& files) {
            state->followBatchReplaced(listed(files));
        };
        // One image at a time; the third is held before its encode until the run
        // is stopped. A quit then cuts the encode off: its temporary goes.
        deps.process = [&](const QList<ImageRecord>& images, const BatchSettings& settings,
                           const BatchProcessor::Progress& progress, std::stop_token stop,
                           const BatchProcessor::Options& options) {
            BatchProcessor::Options one = options;
            one.workers = 1;
            one.hook = [&, stop](BatchProcessor::Stage stage, const QString& source) {
                if (stage != BatchProcessor::Stage::encoding || source != originals[2])
                    return;
                std::mutex mutex;
                std::condition_variable_any stopped;
                std::unique_lock lock(mutex);
                stopped.wait(lock, stop, [] { return false; });
            };
            return BatchProcessor::run(images, settings, progress, stop, one);
        };
        QList<ImageRecord> images;
        for (const QString& p : originals)
            images << TestSupport::recordAt(p);
        int undoOffers = 0;
        bool undoRegistered = false;
        auto model = std::make_unique<BatchProcessModel>(
            images,
            [&](const QList<BatchProcessModel::ReplacedFile>& files) {
                ++undoOffers;
                undoRegistered = state->registerBatchReplaceUndo(listed(files), true);
                return undoRegistered;
            },
            deps);
        model->updateSettings([](BatchSettings& s) {
            s.format = BatchSettings::OutputFormat::webp;
            s.originalMode = BatchSettings::OriginalMode::replace;
        });
        model->start();

        // Recorded while the run still goes on.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return albumPaths(album) == albumAfter(2); }))
            << albumPaths(album).join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return exportRows() == exportsBefore + 2; }));
        EXPECT_EQ(model->phase(), BatchProcessModel::Phase::running);

        switch (row.end) {
        case End::stop:
            model->cancel();
            ASSERT_TRUE(TestSupport::waitUntil([&] { return model->phase() == BatchProcessModel::Phase::finished; }));
            break;
        case End::quitAndWait:
            // The end the run's thread queued is never delivered here.
            model->abort();
            model->waitForRun();
            EXPECT_EQ(model->phase(), BatchProcessModel::Phase::finished);
            break;
        case End::close:
            model.reset();
            break;
        }
        EXPECT_EQ(undoOffers, 1);
        EXPECT_TRUE(undoRegistered);
        log.waitForDone();
        // The albums follow the last image on the state's file worker.
        waitForQuiet(*state);

        EXPECT_EQ(albumPaths(album), albumAfter(row.replaced));
        EXPECT_EQ(exportRows(), exportsBefore + row.replaced);
        for (int i = 0; i < 5; ++i) {
            const bool replaced = i < row.replaced;
            EXPECT_EQ(exists(outputs[i]), replaced) << i;
            EXPECT_EQ(exists(originals[i]), !replaced) << i;
        }
        for (const QString& untouched : originals.mid(row.replaced))
            EXPECT_EQ(md5(untouched), sums.value(untouched)) << untouched.toStdString();
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.filter(QStringLiteral(".lumvex-")).isEmpty()) << left.join(QLatin1Char(' ')).toStdString();

        ASSERT_TRUE(undo.canUndo());
        EXPECT_EQ(undo.undoActionName(), QStringLiteral("批量处理"));
        undoAndWait(*state);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(md5(originals[i]), sums.value(originals[i])) << i;
            EXPECT_FALSE(exists(outputs[i])) << i;
        }
        model.reset();
        undo.removeAllActions();
    }
}

} // namespace
