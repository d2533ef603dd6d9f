/*
 * Exports adjusted pictures to real files and checks the outcome from outside. Each test fills an
 * ImageAdjustments and calls exportImage with a token that never cancels. Then it looks at the
 * returned result and, where something was saved, at the written picture; the overwrite test also
 * covers metadata, the trashed file and the export log.
 */
#include "Editing/AdjustmentExporter.h"

#include "Editing/EditFixtures.h"
#include "Editing/ExporterFixture.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace EditFixtures;

class AdjustmentExporterTest : public ExporterFixture {};

TEST_F(AdjustmentExporterTest, NothingToSaveIsRefusedBeforeReading)
{
    // A canvas mode without a rotation changes no pixel, so it counts as nothing to save.
    ImageAdjustments canvasOnly;
    canvasOnly.rotationCanvasMode = RotationCanvasMode::cropToFill;
    // The file does not exist, so reading it before the check would end in a different error
    // message.
    const EditSaveResult r = AdjustmentExporter::exportImage(at(QStringLiteral("missing.jpg")), canvasOnly,
                                                             EditSaveMode::copy, CancellationToken::never(), *log);
    EXPECT_EQ(r.errorMessage, QStringLiteral("没有需要保存的调整"));
}

TEST_F(AdjustmentExporterTest, FreeTurnKeepsTransparencyOnlyWhereTheFormatDoes)
{
    save(markedPicture(60, 40), at(QStringLiteral("a.png")));
    save(markedPicture(60, 40), at(QStringLiteral("a.jpg")));
    save(markedPicture(60, 40), at(QStringLiteral("a.webp")));
    save(markedPicture(60, 40, 4), at(QStringLiteral("alpha.heic")));
    ImageAdjustments turn;
    turn.rotationDegrees = 10;
    struct Case {
        const char* name;
        int bands;
        double corner; // alpha for PNG, red for the others
    };
    // A turn by 10 degrees leaves the canvas corners uncovered. PNG keeps them transparent with
    // alpha 0; the other three come out with 3 bands and white corners, so red reads 255 there.
    for (const Case& c :
         {Case{"a.png", 4, 0}, Case{"a.jpg", 3, 255}, Case{"a.webp", 3, 255}, Case{"alpha.heic", 3, 255}}) {
        const EditSaveResult r = AdjustmentExporter::exportImage(at(QString::fromUtf8(c.name)), turn, EditSaveMode::copy,
                                                                 CancellationToken::never(), *log);
        ASSERT_TRUE(r.succeeded()) << c.name << ": " << r.errorMessage->toStdString();
        vips::VImage out = load(*r.outputPath);
        EXPECT_EQ(out.bands(), c.bands) << c.name;
        // Band 3 is alpha when there are 4 bands, otherwise band 0 is red. The tolerance of 3
        // leaves room for lossy compression.
        EXPECT_NEAR(out.getpoint(0, 0)[c.bands == 4 ? 3 : 0], c.corner, 3) << c.name;
        EXPECT_EQ(out.width(), rotatedCanvasSize(60, 40, 10, RotationCanvasMode::fullCanvas).width()) << c.name;
    }
}

TEST_F(AdjustmentExporterTest, QuarterTurnInPlaceIsUprightLoggedAndUndoable)
{
    const QString photo = at(QStringLiteral("IMG.jpg"));
    writeTurnedGeotaggedJpeg(photo, 80, 60); // shown 60 × 80
    // Read before the export, since the overwrite replaces this file; the trashed copy must match
    // it byte for byte.
    const QByteArray before = TestSupport::readFile(photo);
    list(photo);
    ImageAdjustments a;
    a.rotationQuarterTurns = 1;
    const EditSaveResult r
        = AdjustmentExporter::exportImage(photo, a, EditSaveMode::overwrite, CancellationToken::never(), *log);
    ASSERT_TRUE(r.succeeded()) << r.errorMessage->toStdString();
    EXPECT_EQ(*r.outputPath, photo);
    ASSERT_TRUE(r.trashedOriginalPath);
    EXPECT_EQ(TestSupport::readFile(*r.trashedOriginalPath), before);
    const vips::VImage out = load(photo);
    // The turn applies to the picture as shown, 60 × 80, and so gives 80 × 60.
    EXPECT_EQ(out.width(), 80);
    EXPECT_EQ(out.height(), 60);
    // Shown top-right, turned a quarter clockwise: bottom-right.
    EXPECT_TRUE(isRed(out, 77, 57));
    // The pixels are now upright, so the orientation has to be reset to 1; with the old value a
    // viewer would turn them a second time.
    EXPECT_EQ(metadataOf(photo).at("Exif.Image.Orientation"), "1");
    EXPECT_EQ(metadataOf(photo).at("Exif.Photo.DateTimeOriginal"), "2024:05:01 09:30:15");

    const auto rows = logged();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("save_mode").toString(), QStringLiteral("overwrite"));
    const QJsonObject p = QJsonDocument::fromJson(rows[0].value("parameters_json").toByteArray()).object();
    // The log holds the total angle, 0 + 1 × 90, under one key instead of degrees and quarter
    // turns apart.
    EXPECT_EQ(p.value("rotationDegrees").toDouble(), 90);
    EXPECT_FALSE(p.contains("rotationQuarterTurns"));
}

} // namespace
