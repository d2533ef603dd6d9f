/*
 * Tests how pixel size, EXIF orientation and GPS position are read, first from values and property
 * maps, then from real files. The file tests write a plain JPEG with Qt and then rewrite its tags
 * in place through Exiv2, so a path must exist before its tags are set and later reads see the
 * latest edit. Positions are compared with PhotoCoordinate::make, whose own range and sign rules
 * are tested first. Other containers are made by converting a tagged JPEG with libvips, which
 * carries the EXIF data along.
 */
#include "Utilities/ImageMetadata.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <vips/vips8>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace TestSupport;

namespace {

QString makeJpeg(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    EXPECT_TRUE(image.save(path, "JPEG"));
    return path;
}

// Changes tags by reading the metadata, editing a copy and writing it back. readMetadata has to
// come first: without it the copy would start empty and the write would drop the tags already
// there. The file changes at writeMetadata and not before. Exiv2 reports failures by throwing,
// which fails the running test.
void editExif(const QString& path, const std::function<void(Exiv2::ExifData&)>& edit)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    edit(exif);
    image->setExifData(exif);
    image->writeMetadata();
}

void setOrientation(const QString& path, int orientation)
{
    editExif(path, [&](Exiv2::ExifData& exif) {
        // The cast picks the tag's stored type, an unsigned short; a plain int would be stored as
        // a signed long. The value is not checked here, so the tests can write 9 or 100.
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
    });
}

void setGps(const QString& path, const char* latitude, const char* latitudeRef, const char* longitude,
            const char* longitudeRef)
{
    editExif(path, [&](Exiv2::ExifData& exif) {
        // Read as the tags' own type: unsigned rationals.
        exif["Exif.GPSInfo.GPSLatitude"].setValue(latitude);
        exif["Exif.GPSInfo.GPSLongitude"].setValue(longitude);
        // The rationals are unsigned, so the hemisphere has to travel in these separate reference
        // tags.
        exif["Exif.GPSInfo.GPSLatitudeRef"] = latitudeRef;
        exif["Exif.GPSInfo.GPSLongitudeRef"] = longitudeRef;
    });
}

QByteArray readAll(const QString& path)
{
    // A failed open is recorded as a test failure and yields an empty array; the file closes when
    // the object goes out of scope.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

// ---- PhotoCoordinate ------------------------------------------------------

TEST(PhotoCoordinate, AcceptsOnlyFiniteValuesInsideTheRanges)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double latitude, longitude;
        bool valid;
    };
    // The limits themselves belong to the range: 90 and -180 pass, 90.0001 and -180.0001 do not.
    // NaN needs its own rows because comparisons with it are false, so a test for "below the
    // minimum or above the maximum" would let it through.
    const Case cases[] = {
        {90, -180, true}, {-90, 180, true}, {12.5, 45.25, true},
        {90.0001, 0, false}, {-90.0001, 0, false}, {0, 180.5, false}, {0, -180.0001, false},
        {nan, 0, false}, {0, nan, false}, {inf, 0, false}, {0, -inf, false},
    };
    for (const Case& c : cases) {
        const auto coordinate = PhotoCoordinate::make(c.latitude, c.longitude);
        EXPECT_EQ(coordinate.has_value(), c.valid) << c.latitude << ", " << c.longitude;
        if (coordinate) {
            // Exact equality is meant: an accepted value comes back without rounding.
            EXPECT_EQ(coordinate->latitude(), c.latitude);
            EXPECT_EQ(coordinate->longitude(), c.longitude);
        }
    }
}

TEST(PhotoCoordinate, NegativeZeroIsStoredAsPositiveZero)
{
    const auto coordinate = PhotoCoordinate::make(-0.0, -0.0);
    ASSERT_TRUE(coordinate);
    // -0.0 == 0.0 is true, so an equality check cannot see the sign; signbit can.
    EXPECT_FALSE(std::signbit(coordinate->latitude()));
    EXPECT_FALSE(std::signbit(coordinate->longitude()));
    EXPECT_EQ(*coordinate, *PhotoCoordinate::make(0.0, 0.0));
    // Here the latitudes agree and the longitudes differ, so a comparison that looked at latitude
    // alone would fail.
    EXPECT_FALSE(*coordinate == *PhotoCoordinate::make(0.0, 1.0));
}

// ---- GPS property map -----------------------------------------------------

TEST(ImageMetadata, GpsFromPropertiesFollowsTheTypeAndReferenceRules)
{
    using namespace ImageMetadata;
    // An invalid QVariant leaves its key out, so a missing entry is tested as truly absent and not
    // as a key with an empty value.
    const auto map = [](QVariant lat, QVariant latRef, QVariant lon, QVariant lonRef) {
        QVariantMap gps;
        if (lat.isValid())
            gps.insert(GpsLatitudeKey, lat);
        if (latRef.isValid())
            gps.insert(GpsLatitudeRefKey, latRef);
        if (lon.isValid())
            gps.insert(GpsLongitudeKey, lon);
        if (lonRef.isValid())
            gps.insert(GpsLongitudeRefKey, lonRef);
        return gps;
    };
    const QVariant N(QStringLiteral("N")), S(QStringLiteral("S")), E(QStringLiteral("E")), W(QStringLiteral("W"));
    const double inf = std::numeric_limits<double>::infinity();

    // The expected side holds a value, as these numbers are in range, so an empty result cannot
    // compare equal to it. N and E keep the magnitude; S and W negate it, turning 12.5 and 45.25
    // into -12.5 and -45.25.
    EXPECT_EQ(gpsCoordinateFrom(map(12.5, N, 45.25, E)), PhotoCoordinate::make(12.5, 45.25));
    EXPECT_EQ(gpsCoordinateFrom(map(12.5, S, 45.25, W)), PhotoCoordinate::make(-12.5, -45.25));
    // Integers are numbers too.
    EXPECT_EQ(gpsCoordinateFrom(map(int(10), N, qlonglong(20), W)), PhotoCoordinate::make(10, -20));

    // Negating 0.0 for S or W gives -0.0, which must still come out as positive zero.
    const auto zero = gpsCoordinateFrom(map(0.0, S, 0.0, W));
    ASSERT_TRUE(zero);
    EXPECT_FALSE(std::signbit(zero->latitude()));
    EXPECT_FALSE(std::signbit(zero->longitude()));

    // The rows are variations on the accepted map 12.5 N, 45.25 E. Booleans and strings matter
    // because QVariant converts them readily: true would become 1 and "12.5" would become 12.5, so
    // the stored type has to be checked before the number is taken.
    const QVariantMap rejected[] = {
        map(12.5, QStringLiteral("s"), 45.25, E),   // lower case
        map(12.5, N, 45.25, QStringLiteral("e")),
        map(12.5, QStringLiteral("North"), 45.25, E),
        map(12.5, E, 45.25, N),                     // references swapped
        map(12.5, QVariant(), 45.25, E),            // missing reference
        map(12.5, N, 45.25, QVariant()),
        map(12.5, QByteArray("N"), 45.25, E),       // not a string
        map(-12.5, N, 45.25, E),                    // signed magnitude
        map(12.5, N, -45.25, E),
        map(inf, N, 45.25, E),
        map(12.5, N, std::nan(""), E),
        map(true, N, 45.25, E),                     // Boolean
        map(12.5, N, false, E),
        map(QStringLiteral("12.5"), N, 45.25, E),   // string, not a number
        map(QVariant(), N, 45.25, E),               // missing magnitude
        map(90.5, N, 45.25, E),                     // out of range
        map(12.5, N, 180.5, W),
    };
    // The index counts from 0, so "case 3" is the row with swapped references.
    for (size_t i = 0; i < std::size(rejected); ++i)
        EXPECT_FALSE(gpsCoordinateFrom(rejected[i])) << "case " << i;
}

// ---- Files ----------------------------------------------------------------

TEST(ImageMetadata, OrientationSwapsSidesOnlyForQuarterTurns)
{
    QTemporaryDir dir;
    // The sides differ so that a swap is visible.
    const QString plain = makeJpeg(dir.filePath(QStringLiteral("plain.jpg")), 40, 30);
    EXPECT_EQ(ImageMetadata::pixelSizeOf(plain), QSize(40, 30));
    EXPECT_EQ(ImageMetadata::orientedPixelSizeOf(plain), QSizeF(40, 30));

    struct Case {
        int orientation;
        bool swapped;
    };
    // 9 and above are not EXIF orientations: no turn.
    const Case cases[] = {{1, false}, {3, false}, {4, false}, {5, true}, {6, true},
                          {7, true},  {8, true},  {9, false}, {100, false}};
    for (const Case& c : cases) {
        const QString path = makeJpeg(dir.filePath(QStringLiteral("o%1.jpg").arg(c.orientation)), 40, 30);
        setOrientation(path, c.orientation);
        // The stored size ignores the tag; the oriented one applies it. With orientation 6 the
        // file stays 40 x 30 and is shown as 30 x 40, while 3, a half turn, leaves 40 x 30 in
        // both.
        EXPECT_EQ(ImageMetadata::pixelSizeOf(path), QSize(40, 30)) << c.orientation;
        EXPECT_EQ(ImageMetadata::orientedPixelSizeOf(path), c.swapped ? QSizeF(30, 40) : QSizeF(40, 30))
            << c.orientation;
    }

    // WebP keeps its orientation in an EXIF chunk after the image data.
    const QString webp = dir.filePath(QStringLiteral("o6.webp"));
    // This relies on o6.jpg left by the loop above. The pixels are converted unturned and the tag
    // goes with them, so the WebP again stores 40 x 30.
    vips::VImage::new_from_file(QFile::encodeName(dir.filePath(QStringLiteral("o6.jpg"))).constData())
        .write_to_file(QFile::encodeName(webp).constData());
    EXPECT_EQ(ImageMetadata::pixelSizeOf(webp), QSize(40, 30));
    EXPECT_EQ(ImageMetadata::orientedPixelSizeOf(webp), QSizeF(30, 40));
}

TEST(ImageMetadata, ReadsSizesOfEveryImageFormatFromTheHeader)
{
    QTemporaryDir dir;
    // Odd, unequal sides reveal both a swap and a size rounded up to even by a codec.
    QImage image(37, 21, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (const char* format : {"png", "bmp", "tiff", "webp"}) {
        const QString path = dir.filePath(QStringLiteral("a.") + QLatin1String(format));
        ASSERT_TRUE(image.save(path, format)) << format;
        EXPECT_EQ(ImageMetadata::pixelSizeOf(path), QSize(37, 21)) << format;
    }
    for (const char* name : {"b.heic", "b.gif", "lossless.webp[lossless]", "alpha.webp"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // The bracketed part is a libvips save option and not part of the file name:
        // "lossless.webp[lossless]" is written to lossless.webp, which is why the check below cuts
        // the path at the first bracket. Lossless WebP keeps its size in a different chunk from
        // lossy WebP.
        vips::VImage::black(37, 21, vips::VImage::option()->set("bands", strstr(name, "alpha") ? 4 : 3))
            .write_to_file(QFile::encodeName(path).constData());
        EXPECT_EQ(ImageMetadata::pixelSizeOf(path.section(QLatin1Char('['), 0, 0)), QSize(37, 21)) << name;
    }
}

TEST(ImageMetadata, GpsFromExifDegreesMinutesSeconds)
{
    QTemporaryDir dir;
    const QString path = makeJpeg(dir.filePath(QStringLiteral("gps.jpg")), 16, 16);
    setGps(path, "12/1 30/1 0/1", "N", "45/1 15/1 0/1", "E");
    // 12 + 30/60 is 12.5 and 45 + 15/60 is 45.25, both exact in binary, so plain equality holds.
    EXPECT_EQ(ImageMetadata::gpsCoordinateOf(path), PhotoCoordinate::make(12.5, 45.25));

    setGps(path, "48/1 51/1 2964/100", "S", "2/1 17/1 4008/100", "W");
    const auto paris = ImageMetadata::gpsCoordinateOf(path);
    ASSERT_TRUE(paris);
    // 2964/100 is 29.64 seconds, so the latitude is about -48.858233. These sums are not exact in
    // binary, hence a comparison that allows a few units in the last place.
    EXPECT_DOUBLE_EQ(paris->latitude(), -(48 + 51 / 60.0 + 29.64 / 3600));
    EXPECT_DOUBLE_EQ(paris->longitude(), -(2 + 17 / 60.0 + 40.08 / 3600));

    // The HEIF container is read too.
    const QString heic = dir.filePath(QStringLiteral("gps.heic"));
    // The conversion has to happen while the JPEG still holds the valid position; the edits below
    // spoil it.
    vips::VImage::new_from_file(QFile::encodeName(path).constData())
        .write_to_file(QFile::encodeName(heic).constData());
    EXPECT_EQ(ImageMetadata::gpsCoordinateOf(heic), paris);

    // A zero denominator, a lower-case reference: no location.
    setGps(path, "12/0 30/1 0/1", "N", "45/1 15/1 0/1", "E");
    // One unusable part of the latitude voids the whole position, although the longitude is sound.
    EXPECT_FALSE(ImageMetadata::gpsCoordinateOf(path));
    // setGps replaces the four tags together, so the zero denominator is gone and the lower-case
    // reference is the one thing wrong.
    setGps(path, "12/1 30/1 0/1", "n", "45/1 15/1 0/1", "E");
    EXPECT_FALSE(ImageMetadata::gpsCoordinateOf(path));

    const QString none = makeJpeg(dir.filePath(QStringLiteral("none.jpg")), 16, 16);
    EXPECT_FALSE(ImageMetadata::gpsCoordinateOf(none));
}

TEST(ImageMetadata, BadFilesGiveNothingAndTheNextFileStillReads)
{
    QTemporaryDir dir;
    const QString good = makeJpeg(dir.filePath(QStringLiteral("good.jpg")), 40, 30);
    setGps(good, "1/1 0/1 0/1", "N", "2/1 0/1 0/1", "E");
    const QByteArray jpeg = readAll(good);

    // The loop fills the whole uninitialized array with a fixed sequence starting 13, 151, so the
    // noise is the same on each run.
    QByteArray noise(4096, Qt::Uninitialized);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);

    const QString missing = dir.filePath(QStringLiteral("missing.jpg"));
    const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
    const QString truncated = dir.filePath(QStringLiteral("truncated.jpg"));
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    const QString heic = dir.filePath(QStringLiteral("noise.heic"));
    const QString raw = dir.filePath(QStringLiteral("noise.cr2"));
    writeFile(empty, QByteArray());
    // Twenty bytes keep the JPEG signature but end before the frame header that holds the size.
    writeFile(truncated, jpeg.left(20));
    writeFile(text, "just some text\n");
    writeFile(heic, noise);
    writeFile(raw, noise);
    const QString webp = dir.filePath(QStringLiteral("truncated.webp"));
    QImage(30, 20, QImage::Format_RGB32).save(webp, "WEBP");
    // The valid file is read back and overwritten with its first 24 bytes: the RIFF and WEBP marks
    // survive, the picture size does not.
    writeFile(webp, readAll(webp).left(24));

    for (const QString& bad : {missing, empty, truncated, text, heic, raw, webp}) {
        EXPECT_FALSE(ImageMetadata::pixelSizeOf(bad)) << bad.toStdString();
        EXPECT_FALSE(ImageMetadata::orientedPixelSizeOf(bad)) << bad.toStdString();
        EXPECT_FALSE(ImageMetadata::gpsCoordinateOf(bad)) << bad.toStdString();
        // Reading the good file after each bad one shows that a failed read leaves no state behind
        // that spoils the next.
        EXPECT_EQ(ImageMetadata::pixelSizeOf(good), QSize(40, 30));
        EXPECT_EQ(ImageMetadata::gpsCoordinateOf(good), PhotoCoordinate::make(1, 2));
    }

    // Content decides, not the name: a PNG named .jpg and a JPEG named .cr2.
    const QString pngAsJpeg = dir.filePath(QStringLiteral("really-png.jpg"));
    QImage image(25, 15, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(pngAsJpeg, "PNG"));
    EXPECT_EQ(ImageMetadata::pixelSizeOf(pngAsJpeg), QSize(25, 15));
    const QString jpegAsRaw = dir.filePath(QStringLiteral("really-jpeg.cr2"));
    // The bytes were read after setGps, so this copy carries the position as well as the 40 x 30
    // size.
    writeFile(jpegAsRaw, jpeg);
    EXPECT_EQ(ImageMetadata::pixelSizeOf(jpegAsRaw), QSize(40, 30));
    EXPECT_EQ(ImageMetadata::gpsCoordinateOf(jpegAsRaw), PhotoCoordinate::make(1, 2));
}

#pragma GCC diagnostic pop
