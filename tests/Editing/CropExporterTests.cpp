/*
 * These tests follow a crop from a rectangle on screen to the saved file. pixelRect turns a
 * rectangle in display units into whole pixels of the file, and exportImage cuts that area and
 * either saves a numbered copy or replaces the original, which moves to the trash. One test runs
 * the real zoom and selection models to show that the size label agrees with the file written. The
 * others check names, metadata, log rows, multi-page sources and that a failed crop leaves no
 * trace.
 */
#include "Editing/CropExporter.h"

#include "App/Editor/CropSelection.h"
#include "App/Viewer/ZoomModel.h"

#include "Editing/EditFixtures.h"
#include "Editing/ExporterFixture.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace EditFixtures;

TEST(CropRectTest, DisplaySelectionMapsOutwardsToWholePixelsAndIsClipped)
{
    struct Case {
        QRectF display;
        QRect expected;
    };
    const QSizeF shown(800, 600);
    // The scale is 5 on both axes. In the first case x runs from 500.5 to 1500.5, which widens to
    // 500 and 1501, so 1001 pixels; y runs from 250 to 751.5, which gives 502. A rectangle with
    // negative sides is normalised first and gives the same result.
    for (const Case& c : {Case{{100.1, 50, 200, 100.3}, {500, 250, 1001, 502}},
                          Case{{700, 500, 300, 300}, {3500, 2500, 500, 500}},
                          Case{{300.1, 150.3, -200, -100.3}, {500, 250, 1001, 502}},
                          Case{{-50, -50, 40, 40}, {}}, Case{{900, 10, 50, 50}, {}},
                          Case{{10, 10, 0, 50}, {}}, Case{{NAN, 10, 50, 50}, {}}}) {
        EXPECT_EQ(CropExporter::pixelRect(c.display, shown, QSize(4000, 3000)), c.expected)
            << c.display.x() << "," << c.display.y() << " " << c.display.width() << "x" << c.display.height();
    }
    // The axes scale separately.
    EXPECT_EQ(CropExporter::pixelRect({0, 0, 100, 100}, QSizeF(200, 100), QSize(400, 400)), QRect(0, 0, 200, 400));

    // A selection on whole pixels that came back from the screen a hair off
    // them, either way, keeps its size.
    const QRectF centre(150, 100, 300, 200);
    for (const double hair : {1e-10, -1e-10, 3e-13}) {
        // One axis grows by a hair at both ends while the other shrinks, and the sign of hair
        // swaps them. Plain rounding outwards would turn 149.9999999999 to 450.0000000001 into 149
        // to 451, which is 302 pixels instead of 300.
        const QRectF noisy(centre.topLeft() - QPointF(hair, -hair), centre.bottomRight() + QPointF(hair, -hair));
        EXPECT_EQ(CropExporter::pixelRect(noisy, QSizeF(600, 400), QSize(600, 400)), QRect(150, 100, 300, 200)) << hair;
        EXPECT_EQ(CropExporter::pixelRect(noisy, QSizeF(600, 400), QSize(1200, 800)), QRect(300, 200, 600, 400)) << hair;
    }
    // Mapped through a screen scale that is not a whole fraction.
    const double magnification = 386.0 / 600.0;
    const QRectF viewport(centre.topLeft() * magnification, centre.bottomRight() * magnification);
    // Multiplying by 386 / 600 and dividing again need not restore the exact doubles, so this
    // brings in the rounding error of a real trip to the screen and back.
    const QRectF back(viewport.topLeft() / magnification, viewport.bottomRight() / magnification);
    EXPECT_EQ(CropExporter::pixelRect(back, QSizeF(600, 400), QSize(600, 400)), QRect(150, 100, 300, 200));
}

class CropExporterTest : public ExporterFixture {};

TEST_F(CropExporterTest, TheSizeLabelNamesTheSizeOfTheSavedFile)
{
    // A selection drawn in viewport points over a picture decoded at or below
    // the file's size, shown fitted or zoomed, on screens of several densities.
    const struct {
        QSize file;
        QSize decoded;
        double pixelRatio;
        std::optional<double> magnification; // none: fitted
        QRectF drawn;
    } cases[] = {
        {{1600, 1200}, {1600, 1200}, 1, std::nullopt, {100.3, 80.6, 399.1, 319.2}},
        {{1600, 1200}, {1600, 1200}, 2, std::nullopt, {100.25, 80.75, 399.5, 319.5}},
        {{1600, 1200}, {1600, 1200}, 1.25, 0.5, {33.3, 21.7, 301.1, 255.9}},
        {{2401, 1801}, {1600, 1200}, 1, std::nullopt, {120.4, 90.2, 598.7, 508.6}},
        {{2401, 1801}, {1600, 1200}, 1.5, 1.0 / 1.5, {10, 10, 500, 400}},
        {{2401, 1801}, {1200, 900}, 2, 1.7, {0.5, 0.5, 700.3, 600.1}},
        {{901, 677}, {901, 677}, 1, 3.3, {13.1, 7.9, 611.7, 587.3}},
    };
    int row = 0;
    for (const auto& c : cases) {
        // The row number is raised here, so the messages below count from 1: row 1 belongs to
        // photo0.png.
        const QString photo = at(QStringLiteral("photo%1.png").arg(row++));
        save(markedPicture(c.file.width(), c.file.height()), photo);

        ZoomModel zoom;
        zoom.setDevicePixelRatio(c.pixelRatio);
        zoom.resize(QSizeF(1000, 700));
        zoom.setDocument(QSizeF(c.decoded));
        zoom.fit();
        if (c.magnification)
            zoom.zoomTo(*c.magnification, QPointF(500, 350));
        zoom.setInteractionLocked(true);
        CropSelection selection;
        // The mapping is made from the zoom model as it stands, so fitting and zooming must be
        // finished before this.
        selection.setMapping(EditCanvasMapping::of(zoom, QSizeF(c.file)));
        selection.press(c.drawn.topLeft());
        selection.drag(c.drawn.bottomRight());
        selection.release();
        const EditCanvasMapping& mapping = selection.mapping();
        const std::optional<QRectF> decoded = selection.decodedSelection();
        ASSERT_TRUE(decoded) << row;
        // The label is worked out from the selection before clipping, while the export below gets
        // the clipped one. Both must still arrive at the same size.
        const std::optional<QSize> label = mapping.pixelSize(*decoded);
        const std::optional<QRectF> kept = mapping.clippedToPicture(*decoded);
        ASSERT_TRUE(label && kept) << row;

        // The rectangle is in decoded pixels, so the decoded size is passed as its display size;
        // the exporter scales from there to the file's pixels.
        const EditSaveResult saved = CropExporter::exportImage(photo, *kept, mapping.decodedSize(), EditSaveMode::copy,
                                                               CancellationToken::never(), *log);
        ASSERT_TRUE(saved.succeeded()) << row;
        const vips::VImage cut = load(*saved.outputPath);
        EXPECT_EQ(QSize(cut.width(), cut.height()), *label) << "row " << row;
    }
}

TEST_F(CropExporterTest, CopiesOfATurnedJpegAreUprightNumberedAndLogged)
{
    const QString photo = at(QStringLiteral("IMG_0001.JPG"));
    writeTurnedGeotaggedJpeg(photo, 400, 200); // shown 200 × 400
    const QByteArray before = TestSupport::readFile(photo);
    list(photo);

    // The upper right quarter of the shown picture holds the red corner.
    const EditSaveResult first = CropExporter::exportImage(photo, QRectF(50, 0, 50, 100), QSizeF(100, 200),
                                                           EditSaveMode::copy, CancellationToken::never(), *log);
    ASSERT_TRUE(first.succeeded()) << first.errorMessage->toStdString();
    EXPECT_EQ(*first.outputPath, at(QStringLiteral("IMG_0001-裁剪.JPG")));
    EXPECT_FALSE(first.trashedOriginalPath);
    const vips::VImage cut = load(*first.outputPath);
    EXPECT_EQ(cut.width(), 100);
    EXPECT_EQ(cut.height(), 200);
    EXPECT_TRUE(isRed(cut, 95, 5));
    const auto m = metadataOf(*first.outputPath);
    // The saved pixels are already upright, so the orientation must be back to 1, or viewers would
    // turn the picture again. The width tag has to follow the crop too, while the GPS position is
    // kept.
    EXPECT_EQ(m.at("Exif.Image.Orientation"), "1");
    EXPECT_EQ(m.at("Exif.GPSInfo.GPSLatitude"), "31/1 14/1 0/1");
    EXPECT_EQ(m.at("Exif.Photo.PixelXDimension"), "100");
    EXPECT_FALSE(hasExifThumbnail(*first.outputPath));

    const EditSaveResult second = CropExporter::exportImage(photo, QRectF(0, 0, 10, 10), QSizeF(100, 200),
                                                            EditSaveMode::copy, CancellationToken::never(), *log);
    // The plain name is taken by the first copy, so the second gets a number before the extension.
    EXPECT_EQ(second.outputPath, at(QStringLiteral("IMG_0001-裁剪 (1).JPG")));
    EXPECT_EQ(TestSupport::readFile(photo), before);

    const auto rows = logged();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value("operation").toString(), QStringLiteral("crop"));
    // The log holds pixels of the upright picture, not the display units passed in: x is 100, not
    // 50.
    EXPECT_EQ(QJsonDocument::fromJson(rows[0].value("parameters_json").toByteArray()).object(),
              (QJsonObject{{"x", 100}, {"y", 0}, {"width", 100}, {"height", 200}}));
}

TEST_F(CropExporterTest, FailuresChangeNothing)
{
    const QString photo = at(QStringLiteral("a.png"));
    save(markedPicture(40, 30), photo);
    const QByteArray before = TestSupport::readFile(photo);
    struct Case {
        QString source;
        QRectF rect;
        QSizeF display;
        const char* message;
    };
    // The display size has a zero or non-number side in the first two cases, so no scale exists.
    // In the last the rectangle starts at (50, 50), outside a 40 × 30 picture, and clipping leaves
    // nothing.
    for (const Case& c : {Case{photo, {0, 0, 10, 10}, {0, 30}, "无效的显示尺寸"},
                          Case{photo, {0, 0, 10, 10}, {40, NAN}, "无效的显示尺寸"},
                          Case{at(QStringLiteral("missing.png")), {0, 0, 10, 10}, {40, 30}, "无法读取图片"},
                          Case{photo, {50, 50, 10, 10}, {40, 30}, "裁剪范围太小"}}) {
        // Both modes run because overwriting also touches the original and the trash; a failure
        // has to come before either is changed.
        for (EditSaveMode mode : {EditSaveMode::copy, EditSaveMode::overwrite}) {
            const EditSaveResult r
                = CropExporter::exportImage(c.source, c.rect, c.display, mode, CancellationToken::never(), *log);
            EXPECT_EQ(r.errorMessage, QString::fromUtf8(c.message));
            EXPECT_FALSE(r.outputPath);
        }
    }
    // The folder listing would also reveal a partly written or temporary file left behind.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(TestSupport::readFile(photo), before);
    EXPECT_TRUE(home->trashedNames().isEmpty());
    EXPECT_TRUE(logged().empty());
}

} // namespace

namespace {

TEST_F(CropExporterTest, MultiPageSourceKeepsItsFirstPageAndTheOriginalGoesToTheTrash)
{
    const QString photo = at(QStringLiteral("pages.tif"));
    // Two 40 × 30 pages: the first marked, the second plain.
    vips::VImage pages = markedPicture(40, 30).join(markedPicture(40, 30).flip(VIPS_DIRECTION_HORIZONTAL), VIPS_DIRECTION_VERTICAL);
    // The copy gives the image a header of its own, so setting the page height does not alter one
    // that libvips may share.
    pages = pages.copy();
    pages.set("page-height", 30);
    save(pages, photo);
    // Read before the export, because afterwards this path holds the cropped picture.
    const QByteArray before = TestSupport::readFile(photo);
    const EditSaveResult r = CropExporter::exportImage(photo, QRectF(0, 0, 20, 15), QSizeF(40, 30),
                                                       EditSaveMode::overwrite, CancellationToken::never(), *log);
    ASSERT_TRUE(r.succeeded()) << r.errorMessage->toStdString();
    const vips::VImage out = load(photo);
    EXPECT_EQ(out.width(), 20);
    // With the 60-row strip taken as one picture, the vertical scale would be 2 and the crop 30
    // high instead of 15.
    EXPECT_EQ(out.height(), 15);
    EXPECT_TRUE(isRed(out, 1, 1));
    EXPECT_EQ(vips_image_get_n_pages(out.get_image()), 1);
    ASSERT_TRUE(r.trashedOriginalPath);
    EXPECT_EQ(TestSupport::readFile(*r.trashedOriginalPath), before);
}

} // namespace
