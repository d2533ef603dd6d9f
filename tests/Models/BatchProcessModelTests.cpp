/*
 * Takes BatchProcessModel from its settings through a run to the finished phase and checks what
 * the run leaves behind: summary, export log rows, remembered choices, undo hand-over and revealed
 * paths. The fixture connects each model to settings, a database and a desktop owned by the test.
 * Some tests convert real small pictures, while others pass a runner that returns a made-up
 * summary, so a cancel or a long result list can be staged exactly. A run goes on after start()
 * returns, so tests wait for the finished phase before reading the summary, and for the log before
 * reading its rows.
 */
#include "Models/BatchProcessModel.h"

#include "App/DesktopServices.h"
#include "App/SettingsManager.h"
#include "Database/DatabaseTestSupport.h"
#include "Editing/EditFixtures.h"
#include "Editing/ExportLog.h"
#include "TempHome.h"
#include "TestSupport.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace {

// Returns once `stop` is asked to stop: a stand-in run's wait for its stop.
void untilModelStopped(std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    // The predicate is always false, so a stray wake-up goes back to waiting and only a stop
    // request ends the wait. The overload that takes a stop token exists on
    // condition_variable_any, not on the plain condition_variable.
    woken.wait(lock, stop, [] { return false; });
}


using DatabaseTestSupport::TempDatabase;
using Phase = BatchProcessModel::Phase;

// Keeps the paths of each reveal request instead of opening a file manager, so a test can compare
// them; the other desktop calls do nothing.
class RecordingDesktop : public DesktopServices {
public:
    // One entry per call, in call order; an empty list means no reveal was asked for.
    QList<QStringList> revealed;
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
    void openInDefaultApplication(const QString&, const std::function<void()>&) override {}
    void revealInFileManager(const QStringList& paths) override { revealed << paths; }
    void beep() override {}
};

// Members are built in the order they are declared and destroyed in reverse. The folder comes
// first because the paths below are derived from it, and it is removed last, after whatever still
// uses files in it.
class BatchProcessModelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TempHome home{dir.filePath(QStringLiteral("home"))};
    QSettings defaults{dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    SettingsManager settingsManager{dir.filePath(QStringLiteral("settings.json"))};
    TempDatabase database;
    // Declared after the database its callable reaches into, so the log is destroyed first.
    ExportLog log{[this]() -> DatabaseManager& { return *database.db; }};
    RecordingDesktop desktop;
    QString photos = dir.filePath(QStringLiteral("photos"));

    void SetUp() override { QDir().mkpath(photos); }

    // With no runner given, start() does a real run on the files; a runner given here supplies the
    // summary instead. The dependencies are pointers into the fixture, so the model must not
    // outlive the test.
    std::unique_ptr<BatchProcessModel> model(const QList<ImageRecord>& images,
                                             BatchProcessModel::ReplacedOriginals callback = {},
                                             BatchProcessModel::Runner runner = {})
    {
        BatchProcessModel::Dependencies deps;
        deps.defaults = &defaults;
        deps.settingsManager = &settingsManager;
        deps.exportLog = &log;
        deps.desktop = &desktop;
        deps.runner = std::move(runner);
        return std::make_unique<BatchProcessModel>(images, std::move(callback), deps);
    }

    // Writes a real 40 x 30 picture into the photos folder and returns its record. The flag
    // decides whether the database knows the source, which in turn decides whether a run on it
    // shows up in the export log.
    ImageRecord photo(const QString& name, bool listed)
    {
        const QString p = photos + QLatin1Char('/') + name;
        EditFixtures::save(EditFixtures::markedPicture(40, 30), p);
        ImageRecord r = TestSupport::recordAt(p);
        if (listed)
            database.db->upsert(r);
        return r;
    }

    std::vector<QVariantMap> exportRows()
    {
        // The log writes on its own time, so rows read before this wait could be missing.
        log.waitForDone();
        return DatabaseTestSupport::query(database.path,
                                          QStringLiteral("SELECT output_path, operation, save_mode FROM export_records"));
    }

    // Gives false if the phase is not reached in the waiting time, so callers assert on it before
    // they touch the summary.
    static bool finished(const BatchProcessModel& m)
    {
        return TestSupport::waitUntil([&] { return m.phase() == Phase::finished; });
    }
};

// Each row sets up one combination and checks three things that must agree: canStart(), the need
// for a confirmation, and what start() really does.
TEST_F(BatchProcessModelTest, StartRulesAndConfirmation)
{
    using D = BatchSettings::Destination;
    using O = BatchSettings::OriginalMode;
    struct Row {
        bool images;
        D destination;
        bool folder;
        O mode;
        bool preference;
        bool canStart;
        bool confirm;
    };
    // A start needs at least one image and, for a custom folder, a chosen folder. A confirmation
    // needs replace mode, the original folder and the preference together: the fourth row replaces
    // into a custom folder and asks nothing, the fifth asks, and the sixth differs from it only in
    // the preference.
    const Row rows[] = {
        {false, D::originalFolder, false, O::keepBoth, true, false, false},
        {true, D::originalFolder, false, O::keepBoth, true, true, false},
        {true, D::customFolder, false, O::keepBoth, true, false, false},
        {true, D::customFolder, true, O::replace, true, true, false},
        {true, D::originalFolder, false, O::replace, true, true, true},
        {true, D::originalFolder, false, O::replace, false, true, false},
    };
    for (const Row& row : rows) {
        auto m = model(row.images ? QList<ImageRecord>{TestSupport::recordAt(photos + "/a.jpg")} : QList<ImageRecord>{});
        // Set after the model is built, so the model has to use the preference as it is now, not
        // as it was at construction.
        settingsManager.setConfirmBeforeReplace(row.preference);
        m->updateSettings([&](BatchSettings& s) {
            s.destination = row.destination;
            s.outputFolder = row.folder ? std::optional<QString>(photos) : std::nullopt;
            s.originalMode = row.mode;
        });
        // The pointer difference is the row's index, printed on failure to tell which combination
        // broke.
        EXPECT_EQ(m->canStart(), row.canStart) << int(&row - rows);
        EXPECT_EQ(m->needsReplaceConfirmation(), row.confirm) << int(&row - rows);
        // start() keeps the same guard.
        m->start();
        EXPECT_EQ(m->phase() != Phase::configure, row.canStart) << int(&row - rows);
        // Lets the run end before this row's model is destroyed and the next row changes the
        // preference.
        if (m->phase() == Phase::running) {
            EXPECT_TRUE(finished(*m));
        }
    }
}

// The same three keys are read by two models: first with usable values, then with values that must
// fall back to the defaults.
TEST_F(BatchProcessModelTest, RestoresRememberedChoicesOnlyWhenValid)
{
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    defaults.setValue("lastBatchOutputFolder", out);
    defaults.setValue("lastBatchDestination", "customFolder");
    defaults.setValue("lastBatchOriginalMode", "replace");
    {
        auto m = model({});
        EXPECT_EQ(m->settings().outputFolder, out);
        EXPECT_EQ(m->settings().destination, BatchSettings::Destination::customFolder);
        EXPECT_EQ(m->settings().originalMode, BatchSettings::OriginalMode::replace);
    }
    QDir(out).removeRecursively();
    // Differs from the case name only in its first letter, and the mode below is a number instead
    // of a name. Neither is accepted, so the destination falls back to originalFolder and the mode
    // to keepBoth.
    defaults.setValue("lastBatchDestination", "CustomFolder");
    defaults.setValue("lastBatchOriginalMode", 1);
    auto m = model({});
    EXPECT_FALSE(m->settings().outputFolder) << "a folder that is gone is not offered";
    EXPECT_EQ(defaults.value("lastBatchOutputFolder").toString(), out) << "yet stays remembered";
    EXPECT_EQ(m->settings().destination, BatchSettings::Destination::originalFolder);
    EXPECT_EQ(m->settings().originalMode, BatchSettings::OriginalMode::keepBoth);
}

// A real run over one listed and one unlisted picture. Both are replaced and handed over for undo,
// but only the listed one is logged.
TEST_F(BatchProcessModelTest, ReplacingRunIsLoggedOnceAndOfferedForUndo)
{
    const QList<ImageRecord> images{photo("a.jpg", true), photo("b.jpg", false)};
    // Collects one entry per callback call, so its size shows that the two files came in one
    // hand-over and not one by one.
    QList<QList<BatchProcessModel::ReplacedFile>> handed;
    auto m = model(images, [&](const QList<BatchProcessModel::ReplacedFile>& files) {
        handed << files;
        return true;
    });
    int progressReports = 0;
    QObject::connect(m.get(), &BatchProcessModel::progressChanged, [&] { ++progressReports; });
    m->updateSettings([](BatchSettings& s) {
        s.format = BatchSettings::OutputFormat::png;
        s.originalMode = BatchSettings::OriginalMode::replace;
    });
    m->start();
    EXPECT_EQ(m->phase(), Phase::running);
    EXPECT_EQ(m->runningTotal(), 2);
    m->start(); // ignored: one model, one run
    ASSERT_TRUE(finished(*m));
    ASSERT_TRUE(m->summary());
    EXPECT_EQ(m->summary()->succeededCount(), 2);
    EXPECT_EQ(m->completedCount(), 2);
    // Two images give at least 1 + 2 = 3 signals. It is a lower bound, so further reports do not
    // break the test.
    EXPECT_GE(progressReports, 3) << "the reset and one report per image";
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.front().size(), 2);
    EXPECT_TRUE(m->replaceUndoRegistered());
    // Going from jpg to png changes the name, so the output does not take the original's path: the
    // old path must be empty and the original must sit in the trash.
    for (const auto& f : handed.front()) {
        EXPECT_TRUE(QFileInfo::exists(f.trashedOriginal));
        EXPECT_TRUE(QFileInfo::exists(f.output));
        EXPECT_FALSE(QFileInfo::exists(f.original));
    }
    const auto rows = exportRows();
    ASSERT_EQ(rows.size(), 1u) << "only the listed source";
    EXPECT_EQ(rows[0].value("output_path").toString(), photos + "/a.png");
    EXPECT_EQ(rows[0].value("operation").toString(), QStringLiteral("convert"));
    EXPECT_EQ(rows[0].value("save_mode").toString(), QStringLiteral("overwrite"));
    // The test never writes these keys, so their values come from the run itself.
    EXPECT_EQ(defaults.value("lastBatchDestination").toString(), QStringLiteral("originalFolder"));
    EXPECT_EQ(defaults.value("lastBatchOriginalMode").toString(), QStringLiteral("replace"));
}

TEST_F(BatchProcessModelTest, FailedRunLogsNothingAndHandsNothingOver)
{
    const QString text = photos + "/text.jpg";
    TestSupport::writeFile(text, "not a picture");
    ImageRecord r = TestSupport::recordAt(text);
    // Listed on purpose: the empty log at the end then comes from the failure and not from an
    // unknown source.
    database.db->upsert(r);
    bool called = false;
    auto m = model({r}, [&](const auto&) { return called = true; });
    m->updateSettings([](BatchSettings& s) { s.format = BatchSettings::OutputFormat::png; });
    m->start();
    ASSERT_TRUE(finished(*m));
    // A picture that cannot be read does not stop the run from finishing; it ends up among the
    // failures of the summary.
    EXPECT_EQ(m->summary()->failures().size(), 1);
    EXPECT_FALSE(called);
    EXPECT_FALSE(m->replaceUndoRegistered());
    EXPECT_TRUE(exportRows().empty());
}

TEST_F(BatchProcessModelTest, CancelledRunFinishesAndIsLogged)
{
    const ImageRecord a = photo("a.jpg", true);
    // Stands in for a run that finished one image before the cancel came.
    auto runner = [&](const QList<ImageRecord>& images, const BatchSettings&, const BatchProcessor::Progress& progress,
                      std::stop_token stop, std::stop_token, const BatchProcessor::Activity&, const BatchProcessor::LongEncode&) {
        // Reports the first image and then blocks, so the run is surely still going when the test
        // cancels it. The second image never gets a result.
        progress(1, images.front().filename);
        untilModelStopped(stop);
        BatchSummary summary;
        summary.results.append(BatchItemResult{images.front().path, images.front().filename, images.front().path});
        summary.cancelled = true;
        return summary;
    };
    auto m = model({a, photo("b.jpg", false)}, {}, runner);
    m->start();
    // Waiting for the reported image first makes sure the cancel arrives after one image is done,
    // not before the runner has started.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return m->completedCount() == 1; }));
    EXPECT_EQ(m->currentFilename(), QStringLiteral("a.jpg"));
    m->cancel();
    ASSERT_TRUE(finished(*m));
    EXPECT_TRUE(m->summary()->cancelled);
    // The finished image is listed and is logged although the run was cancelled.
    EXPECT_EQ(exportRows().size(), 1u);
}

TEST_F(BatchProcessModelTest, RevealSelectsTheFolderOrTheFirstFiftyOutputs)
{
    auto runner = [](const QList<ImageRecord>&, const BatchSettings&, const BatchProcessor::Progress&,
                     std::stop_token, std::stop_token, const BatchProcessor::Activity&, const BatchProcessor::LongEncode&) {
        BatchSummary summary;
        for (int i = 0; i < 120; ++i)
            summary.results.append(BatchItemResult{QString(), QString(), QStringLiteral("/out/%1.jpg").arg(i)});
        // Puts a failure without an output at index 3, ahead of /out/3.jpg. If failures counted,
        // the fourth revealed path would not be /out/3.jpg and the fifty would end one output
        // earlier.
        summary.results.insert(3, BatchItemResult{QString(), QString(), std::nullopt, QStringLiteral("解码失败")});
        return summary;
    };
    auto m = model({TestSupport::recordAt(photos + "/a.jpg")}, {}, runner);
    m->revealOutputFolder();
    EXPECT_TRUE(desktop.revealed.isEmpty()) << "nothing yet";
    m->start();
    ASSERT_TRUE(finished(*m));
    m->revealOutputFolder();
    ASSERT_EQ(desktop.revealed.size(), 1);
    EXPECT_EQ(desktop.revealed[0].size(), 50);
    EXPECT_EQ(desktop.revealed[0][3], QStringLiteral("/out/3.jpg"));

    // This model is never started: a custom folder can be revealed before any run, whereas the
    // first model had nothing to show until its run ended.
    auto custom = model({TestSupport::recordAt(photos + "/a.jpg")});
    custom->updateSettings([&](BatchSettings& s) {
        s.destination = BatchSettings::Destination::customFolder;
        s.outputFolder = photos;
    });
    custom->revealOutputFolder();
    EXPECT_EQ(desktop.revealed.last(), QStringList{photos});
}

TEST_F(BatchProcessModelTest, WatermarkPreviewFollowsTheLayers)
{
    const ImageRecord a = photo("a.jpg", false);
    // Overwrites the 40 x 30 picture from photo() with a larger one, so that the preview has to be
    // scaled down.
    EditFixtures::save(EditFixtures::markedPicture(800, 400), a.path);
    auto m = model({a});
    WatermarkLayer logo;
    logo.imagePath = photos + "/logo.png";
    EditFixtures::save(EditFixtures::markedPicture(20, 20), logo.imagePath);
    m->updateSettings([&](BatchSettings& s) { s.watermark.layers.append(logo); });
    m->updateWatermarkPreview();
    EXPECT_TRUE(m->watermarkPreview().isNull()) << "switched off";
    m->updateSettings([&](BatchSettings& s) { s.watermark.enabled = true; });
    m->updateWatermarkPreview();
    // The preview arrives some time after the update call, so the test waits for it. Taking it
    // away, below, is checked at once.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !m->watermarkPreview().isNull(); }));
    // 800 x 400 is scaled by 0.45, which brings the long edge to 360 and keeps the 2:1 shape.
    EXPECT_EQ(m->watermarkPreview().size(), QSize(360, 180));
    m->updateSettings([&](BatchSettings& s) { s.watermark.layers.clear(); });
    m->updateWatermarkPreview();
    EXPECT_TRUE(m->watermarkPreview().isNull());
}

} // namespace
