/*
 * Checks that size lookup, full loading, thumbnailing and opening through libvips take a path as
 * the literal name of one regular file and judge that file by its bytes. Each test builds its
 * files in a fresh temporary directory, puts a ThumbnailCache beside them and sends the same path
 * through several readers, so that they must agree. Where a picture is expected, its size or flat
 * colour tells which file was really read; where none is, the results must be empty.
 */
#include "Services/ImageLoader.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/ImageInput.h"
#include "Utilities/ImageMetadata.h"
#include "Utilities/VipsDecoder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <vips/vips8>

#include <sys/stat.h>

using namespace TestSupport;

namespace {

QString savePng(const QString& path, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The format is given explicitly because Qt would otherwise derive it from the suffix, and a
    // name such as "a.png[0]" has no suffix it knows.
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

QColor centreOf(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Under 8 levels per channel absorbs rounding and lossy coding, yet keeps the test colours apart:
// hues 29 degrees apart at this saturation and value differ by about 40 levels or more in some
// channel.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}

} // namespace

// Names a library could read as options, flags, formats or URLs: each file
// shows its own picture, and a name that merely looks like another file's
// name plus options never shows that other file.
TEST(ImageInput, EveryNameOpensItsOwnBytes)
{
    QTemporaryDir dir;
    const char* names[] = {
        "a.png",      "a.png[0]",   "b.png[page=1]", "-n.png",     "--help.png", "100%.png",
        "%s%n%d.png", "c:d.png",    "http:x.png",    "what?.png",  "x.png?y=1",  "[0].png",
    };
    ThumbnailCache cache(dir.filePath(QStringLiteral("cache")));
    int i = 0;
    for (const char* name : names) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        // Size and hue both follow from the index: "a.png" is 20 x 10 at hue 0, "a.png[0]" is 21 x
        // 11 at hue 29, so showing one for the other fails both checks.
        const QSize size(20 + i, 10 + i);
        const QColor colour = QColor::fromHsv((i * 29) % 360, 200, 220);
        savePng(path, size, colour);
        ++i;
    }
    // Reading starts after the last file is written, so lookalike names exist side by side. The
    // counter restarts to recompute the same sizes and colours.
    i = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromUtf8(name));
        const QSize size(20 + i, 10 + i);
        const QColor colour = QColor::fromHsv((i * 29) % 360, 200, 220);
        ++i;
        EXPECT_EQ(ImageMetadata::pixelSizeOf(path), size);
        const auto full = ImageLoader::loadFullImage(path, 6000);
        ASSERT_TRUE(full);
        EXPECT_EQ(full->size(), size);
        EXPECT_TRUE(near(centreOf(*full), colour));
        // The largest picture is 31 x 21, well inside 240, so the thumbnail must keep its own size
        // and not be enlarged.
        const auto thumbnail = cache.thumbnailFor(path, 1.0, 240);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->size(), size);
        EXPECT_TRUE(near(centreOf(*thumbnail), colour));
        const auto opened = VipsDecoder::openImage(path);
        ASSERT_TRUE(opened);
        EXPECT_EQ(QSize(opened->width(), opened->height()), size);
    }
    // Only the brackets' own file exists: "b.png" does not, and nothing of
    // "b.png[page=1]" may reach for it.
    EXPECT_FALSE(ImageMetadata::pixelSizeOf(dir.filePath(QStringLiteral("b.png"))));
}

// Content decides: text is no image whatever its name, and a JPEG named like
// a camera RAW file is a JPEG on every path.
TEST(ImageInput, ContentNotTheNameDecidesOnEveryPath)
{
    QTemporaryDir dir;
    ThumbnailCache cache(dir.filePath(QStringLiteral("cache")));
    // These bytes are laid out as CSV, matrix, FITS and PGM data, kinds libvips has loaders for,
    // so a refusal has to come from judging the content.
    const struct {
        const char* name;
        QByteArray bytes;
    } texts[] = {
        {"numbers.jpg", "1 2 3\n4 5 6\n"},
        {"numbers.png", "1 2 3\n4 5 6\n"},
        {"matrix.png", "2 2\n1 2\n3 4\n"},
        {"table.tif", "1,2,3\n4,5,6\n"},
        {"science.jpg", "SIMPLE  =                    T\nBITPIX  =                    8\n"},
        {"pixels.jpg", "P5\n2 2\n255\nabcd"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        const QString path = dir.filePath(QString::fromUtf8(t.name));
        writeFile(path, t.bytes);
        EXPECT_FALSE(ImageMetadata::pixelSizeOf(path));
        EXPECT_FALSE(ImageLoader::loadFullImage(path, 6000));
        EXPECT_FALSE(cache.thumbnailFor(path, 1.0, 240));
        EXPECT_FALSE(VipsDecoder::openImage(path));
    }

    for (const char* name : {"photo.cr2", "photo.nef", "photo.dng"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromUtf8(name));
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 200));
        ASSERT_TRUE(image.save(path, "JPEG"));
        EXPECT_EQ(ImageMetadata::pixelSizeOf(path), QSize(300, 200));
        const auto full = ImageLoader::loadFullImage(path, 6000);
        ASSERT_TRUE(full);
        EXPECT_EQ(full->size(), QSize(300, 200));
        // A bound of 150 halves the longer side of 300 x 200, and keeping the proportions gives
        // 150 x 100.
        const auto thumbnail = cache.thumbnailFor(path, 1.0, 150);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->size(), QSize(150, 100));
    }
}

// Only regular files are opened, and opening never blocks.
TEST(ImageInput, RefusesWhatIsNoRegularFileWithoutWaiting)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.jpg"));
    // Opening a FIFO for reading normally blocks until a writer appears, which is what makes it a
    // test for waiting.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ThumbnailCache cache(dir.filePath(QStringLiteral("cache")));
    for (const QString& path : {fifo, folder, dir.filePath(QStringLiteral("missing.png"))}) {
        SCOPED_TRACE(path.toStdString());
        // No writer ever opens the FIFO: a reader that waited for one would
        // still be waiting.
        bool opened = true, sized = true, loaded = true, thumbnailed = true;
        // The flags start as true and turn false when a call comes back empty, so calls that were
        // not reached cannot pass for refusals.
        EXPECT_TRUE(returnsWhileHeld([&] {
            opened = bool(ImageInput::open(path));
            sized = bool(ImageMetadata::pixelSizeOf(path));
            loaded = bool(ImageLoader::loadFullImage(path, 240));
            thumbnailed = bool(cache.thumbnailFor(path, 1.0, 240));
        }, [&] { releaseFifo(fifo); }));
        EXPECT_FALSE(opened);
        EXPECT_FALSE(sized);
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(thumbnailed);
    }
}
