/*
 * Exports photos with logo watermarks through WatermarkExporter::exportImage and checks the
 * written picture, the returned result, the files around it and the log. Sources and logos are
 * made on the spot; the logo is solid green, so a single pixel tells whether the mark landed
 * there. Copies, failures and turned sources run in one fixture. Overwriting runs in another that
 * also offers a database and folder state, because there the result of the export is handed on to
 * undo.
 */
#include "Editing/WatermarkExporter.h"

#include "App/State/AppStateFilesSupport.h"
#include "Editing/EditFixtures.h"
#include "Editing/ExporterFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace EditFixtures;

// A solid green logo file.
QString greenLogo(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(0, 200, 0));
    // EXPECT, not ASSERT: a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(image.save(path));
    return path;
}

// With both margins at zero the logo touches the edges its anchor names, so the tests can work out
// its box from the size alone.
WatermarkLayer logoAt(const QString& path, WatermarkAnchor anchor, double size)
{
    WatermarkLayer l;
    l.kind = WatermarkLayerKind::image;
    l.imagePath = path;
    l.anchor = anchor;
    l.offsetXPercent = 0;
    l.offsetYPercent = 0;
    l.sizePercent = size;
    return l;
}

// The gap of 100 leaves room for JPEG loss: the logo's 0, 200, 0 passes clearly, while white or
// grey fails because its channels are equal. The picture needs at least three bands.
bool isGreen(const vips::VImage& image, int x, int y)
{
    const std::vector<double> p = image.getpoint(x, y);
    return p[1] > p[0] + 100 && p[1] > p[2] + 100;
}

class WatermarkExporterTest : public ExporterFixture {};

TEST_F(WatermarkExporterTest, CopiesAreNumberedAndLogged)
{
    const QString photo = at(QStringLiteral("photo.JPG"));
    // Saved under a lower-case suffix and then renamed, so the source ends in .JPG; the copies
    // must keep that spelling.
    save(markedPicture(120, 80), photo + QStringLiteral(".tmp.jpg"));
    ASSERT_TRUE(QFile::rename(photo + QStringLiteral(".tmp.jpg"), photo));
    list(photo);
    // Kept outside the photo's folder, so it does not turn up in entries() below.
    const QString logo = greenLogo(root.filePath(QStringLiteral("logo.png")), 40, 20);
    // Sizes are per cent of the picture's width: 25 % of 120 is 30, and the 2:1 logo is then 15
    // high; 10 % gives 12 × 6.
    const QList<WatermarkLayer> layers = {logoAt(logo, WatermarkAnchor::bottomRight, 25),
                                          logoAt(logo, WatermarkAnchor::topLeft, 10)};

    const QStringList expected = {QStringLiteral("photo-水印.JPG"), QStringLiteral("photo-水印 (1).JPG"),
                                  QStringLiteral("photo-水印 (2).JPG")};
    // The same export three times over: the first copy takes the plain name, and each later one
    // finds the earlier names taken and moves to the next number.
    for (const QString& name : expected) {
        const EditSaveResult r
            = WatermarkExporter::exportImage(photo, layers, EditSaveMode::copy, CancellationToken::never(), *log);
        ASSERT_TRUE(r.succeeded()) << r.errorMessage->toStdString();
        EXPECT_EQ(*r.outputPath, at(name));
        EXPECT_FALSE(r.trashedOriginalPath);
    }
    QStringList names = entries();
    names.sort();
    QStringList all = expected + QStringList{QStringLiteral("photo.JPG")};
    all.sort();
    EXPECT_EQ(names, all) << "no temporary left behind";
    const QString out = at(expected[0]);
    EXPECT_EQ(loaderOf(out), "VipsForeignLoadJpegFile");
    const vips::VImage picture = load(out);
    EXPECT_EQ(picture.width(), 120);
    EXPECT_TRUE(isGreen(picture, 110, 75)) << "a 30 × 15 logo in the bottom-right corner";
    // The logo covers x 90 to 119 and y 65 to 79, so this point lies five pixels outside its
    // corner.
    EXPECT_FALSE(isGreen(picture, 85, 60));
    EXPECT_TRUE(isGreen(picture, 5, 3)) << "and a 12 × 6 one over the red block";

    const auto rows = logged();
    ASSERT_EQ(rows.size(), 3u);
    for (const QVariantMap& row : rows) {
        EXPECT_EQ(row.value("operation").toString(), QStringLiteral("watermark"));
        EXPECT_EQ(row.value("save_mode").toString(), QStringLiteral("copy"));
        // Compared as parsed objects, so spacing in the stored text does not matter. The 2 is the
        // number of layers.
        EXPECT_EQ(QJsonDocument::fromJson(row.value("parameters_json").toByteArray()).object(),
                  (QJsonObject{{"watermarkLayers", 2}}));
    }
}

TEST_F(WatermarkExporterTest, FailuresWriteAndLogNothing)
{
    const QString good = at(QStringLiteral("good.jpg"));
    save(markedPicture(60, 40), good);
    // Named like a photo but holding plain text, so the suffix alone must not get it through.
    const QString text = at(QStringLiteral("notes.jpg"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture at all");
    notes.close();
    const QString cut = at(QStringLiteral("cut.jpg"));
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile part(cut);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    // Half a JPEG still has its header, so it opens and fails only when the pixels are decoded.
    // That is why it gets a different message from the text file.
    part.write(bytes.left(bytes.size() / 2));
    part.close();
    for (const QString& path : {good, text, cut})
        list(path);
    const QList<WatermarkLayer> one = {logoAt(greenLogo(root.filePath(QStringLiteral("l.png")), 4, 4),
                                              WatermarkAnchor::center, 10)};

    struct Case {
        QString source;
        QList<WatermarkLayer> layers;
        EditSaveMode mode;
        const char* error;
    };
    // The empty list and the cut file are tried in both modes, since overwriting could also harm
    // the original. gone.jpg is never created.
    const Case cases[] = {
        {good, {}, EditSaveMode::copy, "没有水印图层"},
        {good, {}, EditSaveMode::overwrite, "没有水印图层"},
        {text, one, EditSaveMode::copy, "无法读取图片"},
        {at(QStringLiteral("gone.jpg")), one, EditSaveMode::overwrite, "无法读取图片"},
        {cut, one, EditSaveMode::copy, "解码失败"},
        {cut, one, EditSaveMode::overwrite, "解码失败"},
    };
    // Taken after every source is written, so a difference later can only come from the exports.
    const QStringList before = entries();
    for (const Case& c : cases) {
        const EditSaveResult r = WatermarkExporter::exportImage(c.source, c.layers, c.mode, CancellationToken::never(), *log);
        EXPECT_FALSE(r.succeeded()) << c.error;
        // The message is optional; a failure without one does not equal the text and fails here
        // too.
        EXPECT_EQ(r.errorMessage, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(home->trashedNames().isEmpty());
    EXPECT_TRUE(logged().empty());
}

TEST_F(WatermarkExporterTest, TurnedSourceGetsTheMarkWherePlacedOnTheUprightPicture)
{
    const QString photo = at(QStringLiteral("IMG.jpg"));
    writeTurnedGeotaggedJpeg(photo, 200, 100); // shown 100 × 200
    // 20 × 20 in the shown bottom-left corner.
    const QString logo = greenLogo(root.filePath(QStringLiteral("logo.png")), 10, 10);
    // 20 % of the shown width of 100 is 20, so the mark covers x 0 to 19 and y 180 to 199.
    // Measured on the stored width of 200 it would be 40 × 40 and reach the point at y 170 checked
    // below.
    const EditSaveResult r = WatermarkExporter::exportImage(
        photo, {logoAt(logo, WatermarkAnchor::bottomLeft, 20)}, EditSaveMode::copy, CancellationToken::never(), *log);
    ASSERT_TRUE(r.succeeded()) << r.errorMessage->toStdString();
    const vips::VImage out = load(*r.outputPath);
    EXPECT_EQ(out.width(), 100);
    EXPECT_EQ(out.height(), 200);
    EXPECT_TRUE(isGreen(out, 10, 190));
    EXPECT_FALSE(isGreen(out, 10, 170));
    EXPECT_FALSE(isGreen(out, 90, 10));
    EXPECT_TRUE(isRed(out, 95, 5)) << "the picture itself upright";
    // The pixels are already turned, so a tag still asking for a turn would make viewers turn them
    // again.
    EXPECT_EQ(metadataOf(*r.outputPath).at("Exif.Image.Orientation"), "1");
}

class WatermarkOverwriteTest : public FilesFixture {};

TEST_F(WatermarkOverwriteTest, ReplacedOriginalGoesToTheTrashAndUndoes)
{
    const QString folder = makeFolder(QStringLiteral("A"), {});
    const QString photo = folder + QStringLiteral("/photo.jpg");
    writeTurnedGeotaggedJpeg(photo, 120, 80);
    const QByteArray original = read(photo);
    // Beside the photo's folder, not in it.
    const QString logo = greenLogo(folder + QStringLiteral("/../logo.png"), 10, 10);

    ExportLog log([this]() -> DatabaseManager& { return *database; });
    const EditSaveResult saved = WatermarkExporter::exportImage(
        photo, {logoAt(logo, WatermarkAnchor::center, 50)}, EditSaveMode::overwrite, CancellationToken::never(), log);
    ASSERT_TRUE(saved.succeeded()) << saved.errorMessage->toStdString();
    EXPECT_EQ(*saved.outputPath, photo);
    ASSERT_TRUE(saved.trashedOriginalPath);
    EXPECT_EQ(read(*saved.trashedOriginalPath), original);
    const QByteArray marked = read(photo);
    // If the export had changed nothing, the undo check at the end would pass without undoing
    // anything.
    ASSERT_NE(marked, original);
    // Shown upright the photo is 80 × 120, so a 50 % logo is 40 × 40 about the point 40, 60.
    EXPECT_TRUE(isGreen(load(photo), 40, 60));

    auto state = stateIn(folder);
    // Undo needs both paths from the export: where the marked file is now, and where the original
    // went.
    ASSERT_TRUE(state->registerEditSaveUndo(*saved.outputPath, saved.trashedOriginalPath, QStringLiteral("添加水印")));
    undoAndWait(*state);
    // Equal bytes, not just an equal picture: the original file itself is back, metadata included.
    EXPECT_EQ(read(photo), original);
}

} // namespace
