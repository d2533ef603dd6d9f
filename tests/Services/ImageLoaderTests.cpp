/*
 * Writes small images to a temporary folder, loads them through the loader and checks the size,
 * orientation and colours that come back. The inputs range from sound JPEG and PNG files to
 * damaged ones, files whose extension contradicts their content, and a camera raw file made by a
 * fixture. For the raw file the metadata readers are asked as well, because they report the
 * sensor's size while the loader returns the smaller preview.
 */
#include "Services/ImageLoader.h"
#include "Services/RawImage.h"
#include "Utilities/ImageMetadata.h"
#include "TestSupport.h"
#include "Utilities/DngFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <tiffio.h>

#include <cstdint>
#include <vector>

using namespace TestSupport;

using DngFixture::writeDng;

TEST(ImageLoader, BoundsTheLongerSideAndNeverEnlarges)
{
    QTemporaryDir dir;
    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const QString big = dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_TRUE(image.save(big));
    const QString small = dir.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(image.scaled(300, 200).save(small));

    // The limit applies to the longer side: 1200 becomes 600, and 800 follows to 400. A failed
    // load turns into a null image of size 0 x 0, so it shows as a wrong size instead of a read
    // from an empty optional.
    EXPECT_EQ(ImageLoader::loadFullImage(big, 600).value_or(QImage()).size(), QSize(600, 400));
    EXPECT_EQ(ImageLoader::loadFullImage(big, 6000).value_or(QImage()).size(), QSize(1200, 800));
    EXPECT_EQ(ImageLoader::loadFullImage(small, 6000).value_or(QImage()).size(), QSize(300, 200));
    // A limit of zero gives no image; it does not mean "no limit".
    EXPECT_FALSE(ImageLoader::loadFullImage(big, 0));
}

TEST(ImageLoader, SidewaysPortraitComesBackUpright)
{
    // Stored landscape, left half red; orientation 6 turns it a quarter turn
    // clockwise for display, so red ends up on top.
    QTemporaryDir dir;
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The temporary painter is destroyed at the end of the statement, which finishes the drawing
    // before the image is saved.
    QPainter(&image).fillRect(0, 0, 40, 40, Qt::red);
    const QString path = dir.filePath(QStringLiteral("portrait.jpg"));
    ASSERT_TRUE(image.save(path, "JPEG", 95));
    {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        Exiv2::ExifData exif;
        // Exiv2 takes the tag's type from the C++ type, and Exif stores the orientation as an
        // unsigned 16-bit number, so a plain int would write another type.
        exif["Exif.Image.Orientation"] = uint16_t(6);
        file->setExifData(exif);
        file->writeMetadata();
    }

    const auto loaded = ImageLoader::loadFullImage(path, 1000);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), QSize(40, 80));
    const QColor top = loaded->pixelColor(20, 10);
    const QColor bottom = loaded->pixelColor(20, 70);
    // JPEG is lossy, so the colours are checked against bounds, at points well away from the
    // border at y = 40.
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_LT(bottom.red(), 60);
}

TEST(ImageLoader, BadFilesGiveNothingAndTheNextFileStillLoads)
{
    QTemporaryDir dir;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString good = dir.filePath(QStringLiteral("good.jpg"));
    ASSERT_TRUE(image.save(good));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray jpeg = goodFile.readAll();

    // A fixed formula gives the same bytes on every run. The largest product, 8191 * 7919, is
    // about 65 million and fits an int.
    QByteArray noise(8192, Qt::Uninitialized);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);

    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));
    const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
    const QString headerOnly = dir.filePath(QStringLiteral("header.jpg"));
    const QString truncated = dir.filePath(QStringLiteral("truncated.jpg"));
    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    const QString heic = dir.filePath(QStringLiteral("noise.heic"));
    const QString raw = dir.filePath(QStringLiteral("noise.cr2"));
    writeFile(empty, QByteArray());
    writeFile(headerOnly, jpeg.left(20));
    // Half a JPEG keeps a valid header, yet it has to be refused rather than returned partly
    // decoded.
    writeFile(truncated, jpeg.left(jpeg.size() / 2));
    writeFile(text, "just some text\n");
    writeFile(heic, noise);
    writeFile(raw, noise);

    for (const QString& bad : {missing, empty, headerOnly, truncated, text, heic, raw}) {
        EXPECT_FALSE(ImageLoader::loadFullImage(bad, 256)) << bad.toStdString();
        // Loading the good file after each bad one shows whether a failure leaves something behind
        // that spoils the next load.
        EXPECT_EQ(ImageLoader::loadFullImage(good, 256).value_or(QImage()).size(), QSize(64, 48));
    }

    // Content decides, not the name.
    const QString pngAsJpeg = dir.filePath(QStringLiteral("really-png.jpg"));
    ASSERT_TRUE(image.save(pngAsJpeg, "PNG"));
    const auto png = ImageLoader::loadFullImage(pngAsJpeg, 256);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->size(), QSize(64, 48));
    // PNG is lossless, so the colour can be compared exactly here.
    EXPECT_EQ(png->pixelColor(10, 10), QColor(Qt::green));
    const QString jpegAsRaw = dir.filePath(QStringLiteral("really-jpeg.dng"));
    writeFile(jpegAsRaw, jpeg);
    EXPECT_EQ(ImageLoader::loadFullImage(jpegAsRaw, 256).value_or(QImage()).size(), QSize(64, 48));
}

TEST(ImageLoader, CameraRawGivesItsSensorSizeAndItsPreviewUpright)
{
    QTemporaryDir dir;
    const QString dng = dir.filePath(QStringLiteral("camera.dng"));
    ASSERT_TRUE(writeDng(dng));

    const auto info = RawImage::info(dng);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pixelSize, QSize(128, 96));
    EXPECT_EQ(info->orientation, 6);
    EXPECT_EQ(ImageMetadata::pixelSizeOf(dng), QSize(128, 96));
    // Orientation 6 swaps the sides: 128 x 96 as stored is 96 x 128 as shown. pixelSizeOf above
    // ignores the turn.
    EXPECT_EQ(ImageMetadata::orientedPixelSizeOf(dng), QSizeF(96, 128));

    // The preview, turned upright: the red left half ends up on top.
    const auto preview = ImageLoader::loadFullImage(dng, 1000);
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->size(), QSize(48, 64));
    EXPECT_EQ(preview->pixelColor(24, 8), QColor(Qt::red));
    EXPECT_EQ(preview->pixelColor(24, 56), QColor(Qt::blue));
    // The limit applies after the turn too: the upright 48 x 64 is halved to 24 x 32.
    EXPECT_EQ(ImageLoader::loadFullImage(dng, 32).value_or(QImage()).size(), QSize(24, 32));

    // Cut short, it is no image at all.
    QFile file(dng);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString cut = dir.filePath(QStringLiteral("cut.dng"));
    writeFile(cut, file.read(200));
    EXPECT_FALSE(ImageLoader::loadFullImage(cut, 1000));
    EXPECT_FALSE(ImageMetadata::pixelSizeOf(cut));
}
