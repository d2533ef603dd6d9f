#include "App/State/AppStateFilesSupport.h"

#include "Editing/EditFixtures.h"
#include "Editing/ExportLog.h"
#include "Models/BatchProcessModel.h"

namespace {

class BatchReplaceUndoTest : public FilesFixture {};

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

} // namespace
