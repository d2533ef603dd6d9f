/*
 * Crops a tagged JPEG in place, then checks that undo and redo swap the original and the cropped
 * file back byte for byte.
 */
#include "App/State/AppStateFilesSupport.h"

#include "Editing/CropExporter.h"
#include "Editing/EditFixtures.h"

namespace {

class EditSaveUndoTest : public FilesFixture {};

TEST_F(EditSaveUndoTest, InPlaceCropUndoesAndRedoesByteForByte)
{
    const QString folder = makeFolder(QStringLiteral("A"), {});
    const QString photo = folder + QStringLiteral("/photo.jpg");
    EditFixtures::writeTurnedGeotaggedJpeg(photo, 120, 80);
    const QByteArray original = read(photo);

    ExportLog log([this]() -> DatabaseManager& { return *database; });
    // The photo is stored 120 × 80 but shown turned, so the crop is given against 80 × 120.
    const EditSaveResult saved = CropExporter::exportImage(photo, QRectF(0, 0, 40, 60), QSizeF(80, 120),
                                                           EditSaveMode::overwrite, CancellationToken::never(), log);
    ASSERT_TRUE(saved.succeeded()) << saved.errorMessage->toStdString();
    ASSERT_TRUE(saved.trashedOriginalPath);
    const QByteArray cropped = read(photo);
    // Without a real change the comparisons after undo would pass on an untouched file.
    ASSERT_NE(cropped, original);

    auto state = stateIn(folder);
    ASSERT_TRUE(state->registerEditSaveUndo(*saved.outputPath, saved.trashedOriginalPath, QStringLiteral("裁剪")));
    undoAndWait(*state);
    EXPECT_EQ(read(photo), original);
    redoAndWait(*state);
    EXPECT_EQ(read(photo), cropped);
    // A second undo shows that redo left the original recoverable.
    undoAndWait(*state);
    EXPECT_EQ(read(photo), original);
}

} // namespace
