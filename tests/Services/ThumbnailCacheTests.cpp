/*
 * Exercises the thumbnail cache against real files in a temporary folder: keys, the memory and
 * disk levels, damaged files, slots and cancelling, thumbnails of other files, and reads that
 * hang. Several tests prove where an answer came from by spoiling or removing the source, clearing
 * memory, or making a second cache on the same folder. Tests about slots take one from the limiter
 * themselves and have to give it back before waiting for queued work. The tests with hanging reads
 * share the process-wide count in DetachedCall and wait for it to reach zero.
 */
#include "Services/ThumbnailCache.h"

#include "Platform/SharedThumbnails.h"
#include "Gate.h"
#include "TestSupport.h"
#include "Utilities/DetachedCall.h"
#include "Utilities/ImageInput.h"
#include "Utilities/VipsDecoder.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QBuffer>
#include <QUrl>

#include <vips/vips8>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace TestSupport;

namespace {

// Four differently coloured quadrants, so orientation and colour mistakes show.
QImage quadrants(int w, int h, std::array<QColor, 4> colours = {QColor(200, 60, 50), QColor(60, 170, 80),
                                                                QColor(50, 80, 190), QColor(230, 220, 90)})
{
    // The image starts with undefined pixels, so the four rectangles have to cover all of it. The
    // right and bottom ones take w - w / 2 and h - h / 2 and so get the odd pixel: a width of 5
    // splits into 2 and 3.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, colours[0]);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, colours[1]);
    p.fillRect(0, h / 2, w / 2, h - h / 2, colours[2]);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, colours[3]);
    return image;
}

QString saveJpeg(const QString& path, const QImage& image)
{
    EXPECT_TRUE(image.save(path, "JPEG", 90)) << path.toStdString();
    return path;
}

// An 8x8 summary of an image for comparing two decodes of one file.
QImage signature(const QImage& image)
{
    // The aspect ratio is ignored, so images of different sizes give cells that can be compared
    // one by one, and the smooth scaling evens out JPEG noise. With quadrants, each colour fills
    // 4x4 of the 64 cells.
    return image.convertToFormat(QImage::Format_RGB32).scaled(8, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The largest difference in one colour channel of one cell, from 0 to 255. It takes the maximum
// and not a mean, so a single wrong quadrant can't hide behind three right ones. Alpha is left
// out.
int largestDifference(const QImage& a, const QImage& b)
{
    const QImage sa = signature(a), sb = signature(b);
    int worst = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const QRgb p = sa.pixel(x, y), q = sb.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are listed too, so a temporary file left behind under a dot name would show up in
// the exact comparisons and counts.
QStringList cacheFiles(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

struct Fixture {
    QTemporaryDir dir;
    // Built from dir, which therefore has to be declared first. The folder itself isn't created
    // here, so a cache may be given a path that does not exist yet.
    QString cacheDir = dir.filePath(QStringLiteral("cache"));
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

// A PNG with tEXt chunks, the way freedesktop thumbnailers store them (Qt's
// writer splits keys at ':').
QByteArray withTextChunks(const QImage& image, const std::vector<std::pair<QByteArray, QByteArray>>& texts)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray chunks;
    for (const auto& [key, value] : texts)
        chunks += pngChunk("tEXt", key + '\0' + value);
    // IHDR has to stay the first chunk, so the texts go in right behind it. It takes 25 bytes: 4
    // for the length, 4 for the type, 13 of data and 4 for the checksum; the signature before it
    // takes 8.
    const qsizetype afterHeader = 8 + 25; // signature, IHDR
    return png.left(afterHeader) + chunks + png.mid(afterHeader);
}

} // namespace

TEST(ThumbnailCache, KeyIsPathDigestSizeAndRoundedMilliseconds)
{
    const QString digest = QStringLiteral("bbfc04f1fb77e7134d871ea003e50dc54780ae72ba9c50f7e76e0a3a1b77f3e4");
    // Seconds become milliseconds rounded to the nearest, halves away from zero: 0.0625 s is 62.5
    // ms and gives 63, and the same time before 1970 gives -63. 1700000000.1234 s loses its last
    // 0.4 ms. A time that can't be used leaves a key of path and size only.
    const struct {
        std::optional<double> time;
        const char* suffix;
    } cases[] = {
        {0.0625, "_240_63"},   {-0.0625, "_240_-63"}, {1.5, "_240_1500"},
        {std::nullopt, "_240"}, {1700000000.1234, "_240_1700000000123"},
        {1e300, "_240"}, // beyond 64 bits: treated as no time
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailCache::cacheKey(QStringLiteral("/tmp/a.jpg"), 240, c.time),
                  digest + QString::fromLatin1(c.suffix));
    // The digest is of the UTF-8 path.
    const QString path = QStringLiteral("/tmp/照片 1.jpg");
    EXPECT_TRUE(ThumbnailCache::cacheKey(path, 120, std::nullopt)
                    .startsWith(QString::fromLatin1(
                        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex())));
}

TEST(ThumbnailCache, DecodesWritesDiskFileAndServesItLater)
{
    Fixture f;
    const QString photo = saveJpeg(f.file("photo.jpg"), quadrants(1200, 800));
    const double mtime = 1700000000.5;
    setModificationTime(photo, mtime);

    ThumbnailCache cache(f.cacheDir);
    const auto thumb = cache.thumbnailFor(photo, mtime, 240);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->size(), QSize(240, 160));
    const QString key = ThumbnailCache::cacheKey(photo, 240, mtime);
    const QByteArray stored = readAll(cache.diskFileFor(key));
    ASSERT_TRUE(stored.startsWith("\xFF\xD8") && stored.endsWith("\xFF\xD9"));
    // Only finished files in the folder: the write went through a renamed temporary.
    EXPECT_EQ(cacheFiles(f.cacheDir), QStringList({key + QStringLiteral(".v2")}));

    // The same file at another size is another key and another file.
    ASSERT_TRUE(cache.thumbnailFor(photo, mtime, 120));
    EXPECT_EQ(cacheFiles(f.cacheDir).size(), 2);

    // A new process (fresh memory) reads the disk file: prove it by spoiling the source.
    writeFile(photo, "no longer an image");
    // Writing changed the file's time. It has to be put back, because the third cache below is
    // given no time and finds the disk file only if the photo still carries this one.
    setModificationTime(photo, mtime);
    ThumbnailCache second(f.cacheDir);
    const auto fromDisk = second.thumbnailFor(photo, mtime, 240);
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(fromDisk->size(), QSize(240, 160));
    EXPECT_LE(largestDifference(*fromDisk, *thumb), 8);

    // Without a given time the file's own modification time makes the same key.
    ThumbnailCache third(f.cacheDir);
    EXPECT_TRUE(third.thumbnailFor(photo, std::nullopt, 240));

    // A changed file gets a new key; the older version's files go.
    saveJpeg(photo, quadrants(600, 600));
    setModificationTime(photo, mtime + 10);
    const auto changed = second.thumbnailFor(photo, mtime + 10, 240);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->size(), QSize(240, 240));
    // Once the cache is idle, no background work is left that could still change the folder.
    ASSERT_TRUE(waitUntil([&] { return second.isIdle(); }));
    EXPECT_FALSE(QFile::exists(cache.diskFileFor(key)));
    // Both older files are gone, the one of 240 and the one of 120, though only 240 was asked for:
    // the removal goes by the file and not by the size.
    EXPECT_EQ(cacheFiles(f.cacheDir), QStringList({ThumbnailCache::cacheKey(photo, 240, mtime + 10) + QStringLiteral(".v2")}));
}

TEST(ThumbnailCache, TruncatedOrGarbageDiskFileIsMadeAnew)
{
    Fixture f;
    const QString photo = saveJpeg(f.file("photo.jpg"), quadrants(800, 400));
    const double mtime = 1000;
    ThumbnailCache cache(f.cacheDir);
    ASSERT_TRUE(cache.thumbnailFor(photo, mtime, 200));
    const QString diskFile = cache.diskFileFor(ThumbnailCache::cacheKey(photo, 200, mtime));
    const QByteArray whole = readAll(diskFile);

    // Half a file keeps a valid start, the empty one has nothing, and the last is no image at all,
    // so a check of the first bytes alone would not be enough.
    for (const QByteArray& damaged : {whole.left(whole.size() / 2), QByteArray(), QByteArray("garbage")}) {
        writeFile(diskFile, damaged);
        cache.clearMemoryCache();
        const auto thumb = cache.thumbnailFor(photo, mtime, 200);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->size(), QSize(200, 100));
        // Half a JPEG may still decode to a picture whose lower part is missing. Comparing the
        // colours of all four quadrants catches that, which the size alone would not.
        EXPECT_LE(largestDifference(*thumb, quadrants(200, 100)), 12);
        EXPECT_TRUE(readAll(diskFile).endsWith("\xFF\xD9"));
    }
}

// A picture that shows transparency keeps it through the disk cache (a PNG
// there); an opaque one is a JPEG even when its decode has an alpha channel.
// A PNG cut short is refused and made again, and a file of the earlier
// format under the old name is never read.
TEST(ThumbnailCache, TransparencySurvivesTheDiskCache)
{
    Fixture f;
    QImage half(400, 200, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    // The painter is a temporary and ends with this statement, before the image is saved. The left
    // half stays transparent: the edge at x = 200 of 400 lies at x = 50 in a thumbnail 100 wide,
    // between the pixels 10 and 90 checked below.
    QPainter(&half).fillRect(200, 0, 200, 200, QColor(40, 90, 200));
    const QString transparent = f.file("logo.png");
    ASSERT_TRUE(half.save(transparent, "PNG"));
    QImage solid(400, 200, QImage::Format_ARGB32);
    solid.fill(QColor(200, 60, 50));
    const QString opaque = f.file("solid.png");
    ASSERT_TRUE(solid.save(opaque, "PNG"));
    const double mtime = 1000;

    const auto transparentFile = [&](const ThumbnailCache& c) {
        return c.diskFileFor(ThumbnailCache::cacheKey(transparent, 100, mtime));
    };
    // A white-backed JPEG left by the earlier format under the old name.
    writeFile(f.cacheDir + QLatin1Char('/') + ThumbnailCache::cacheKey(transparent, 100, mtime),
              readAll(saveJpeg(f.file("old.jpg"), quadrants(100, 50))));
    {
        ThumbnailCache cache(f.cacheDir);
        ASSERT_TRUE(cache.thumbnailFor(transparent, mtime, 100));
        ASSERT_TRUE(cache.thumbnailFor(opaque, mtime, 100));
        EXPECT_TRUE(readAll(transparentFile(cache)).startsWith("\x89PNG"));
        EXPECT_TRUE(readAll(cache.diskFileFor(ThumbnailCache::cacheKey(opaque, 100, mtime))).startsWith("\xFF\xD8"));
    }
    const QByteArray whole = readAll(transparentFile(ThumbnailCache(f.cacheDir)));
    // A new process reads the disk files: the sources no longer decode.
    writeFile(transparent, "spoiled");
    writeFile(opaque, "spoiled");
    ThumbnailCache later(f.cacheDir);
    const auto fromDisk = later.thumbnailFor(transparent, mtime, 100);
    ASSERT_TRUE(fromDisk);
    ASSERT_EQ(fromDisk->size(), QSize(100, 50));
    EXPECT_EQ(qAlpha(fromDisk->pixel(10, 25)), 0);
    EXPECT_EQ(fromDisk->pixelColor(90, 25).alpha(), 255);
    // PNG is lossless and x = 90 lies far from the edge, so blue is exactly 200 and needs no
    // tolerance.
    EXPECT_EQ(fromDisk->pixelColor(90, 25).blue(), 200);
    EXPECT_TRUE(later.thumbnailFor(opaque, mtime, 100));

    // Cut short: refused, so the (spoiled) source is tried and nothing shows.
    writeFile(transparentFile(later), whole.left(whole.size() - 6));
    // The cut took 6 bytes out of the closing IEND chunk, which is 12 bytes long, so the pixel
    // data is still whole and the refusal rests on the missing end. Memory is cleared because it
    // still holds the thumbnail read above.
    later.clearMemoryCache();
    EXPECT_FALSE(later.thumbnailFor(transparent, mtime, 100));
}

TEST(ThumbnailCache, OlderDiskFormatsAreRemovedAndNothingElse)
{
    Fixture f;
    const QString key = ThumbnailCache::cacheKey(f.file("a.jpg"), 192, 1700000000.25);
    const QString untimed = ThumbnailCache::cacheKey(f.file("b.jpg"), 96, std::nullopt);
    const QString current = QStringLiteral(".v") + QString::number(ThumbnailCache::kDiskFormatVersion);
    struct Case {
        QString name;
        bool kept;
    };
    const QList<Case> cases = {
        {key, false},                         // first format: no suffix
        {key + QStringLiteral(".v1"), false},
        {untimed, false},
        {key + current, true},
        {untimed + current, true},
        {QStringLiteral("notes.txt"), true}, // not a name the cache makes
        {key + QStringLiteral(".tmp"), true},
        {QStringLiteral(".lumvex-1234.tmp"), true},
    };
    QDir().mkpath(f.cacheDir);
    for (const Case& c : cases)
        writeFile(f.cacheDir + QLatin1Char('/') + c.name, "x");

    // Called directly on the folder with no cache object made, so the count belongs to this one
    // call: the two bare keys and the one ending in .v1.
    EXPECT_EQ(ThumbnailCache::removeOutdatedFiles(f.cacheDir), 3);
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(f.cacheDir + QLatin1Char('/') + c.name), c.kept) << c.name.toStdString();
}

TEST(ThumbnailCache, WithoutUsableTimeTheDiskFileIsWrittenButNeverRead)
{
    Fixture f;
    const QString photo = saveJpeg(f.file("photo.jpg"), quadrants(400, 400));
    ThumbnailCache cache(f.cacheDir);
    const double tooLarge = 1e300; // no time in the key
    ASSERT_TRUE(cache.thumbnailFor(photo, tooLarge, 100));
    EXPECT_TRUE(QFile::exists(cache.diskFileFor(ThumbnailCache::cacheKey(photo, 100, std::nullopt))));

    // With the source spoiled and memory empty, the disk file is the one thing that could still
    // answer. It must not, because its name has no time and can't tell whether the picture has
    // changed since.
    writeFile(photo, "spoiled");
    cache.clearMemoryCache();
    EXPECT_FALSE(cache.thumbnailFor(photo, tooLarge, 100));
}

TEST(ThumbnailCache, UnwritableCacheFolderStillGivesThumbnailsFromMemory)
{
    Fixture f;
    const QString photo = saveJpeg(f.file("photo.jpg"), quadrants(400, 200));
    // A plain file under this name keeps the folder from being made, and unlike removed
    // permissions it also works when the test runs as root.
    writeFile(f.cacheDir, "a file where the folder should be");
    ThumbnailCache cache(f.cacheDir);
    ASSERT_TRUE(cache.thumbnailFor(photo, 5.0, 100));
    EXPECT_EQ(cache.memoryCacheCount(), 1);
    writeFile(photo, "spoiled");
    EXPECT_TRUE(cache.thumbnailFor(photo, 5.0, 100));
}

TEST(ThumbnailCache, MemoryIsBoundedInBytes)
{
    // 400 px thumbnails hold 625 KiB each: a 1 MiB budget keeps one.
    Fixture f;
    // The two middle arguments pass the class's own constants just to reach the byte limit. Each
    // image takes 400 x 400 x 4 = 640000 bytes, so two would need 1280000 against a limit of
    // 1048576.
    ThumbnailCache cache(f.cacheDir, ThumbnailCache::kDefaultLimit, ThumbnailCache::kDecodeBudgetBytes, 1024 * 1024);
    QStringList photos;
    for (int i = 0; i < 3; ++i)
        photos << saveJpeg(f.file(QByteArray("p" + QByteArray::number(i) + ".jpg").constData()), quadrants(400, 400));
    for (const QString& photo : photos)
        ASSERT_TRUE(cache.thumbnailFor(photo, 5.0, 400));
    EXPECT_EQ(cache.memoryCacheCount(), 1);
    EXPECT_LE(cache.memoryCacheBytes(), 1024 * 1024);
    EXPECT_GT(cache.memoryCacheBytes(), 0);
    // The last one is what stayed: it is served with its file gone.
    QFile::remove(photos.last());
    EXPECT_TRUE(cache.thumbnailFor(photos.last(), 5.0, 400));
}

TEST(ThumbnailCache, NeverEnlarges)
{
    Fixture f;
    ThumbnailCache cache(f.cacheDir);
    const QString jpeg = saveJpeg(f.file("small.jpg"), quadrants(100, 50));
    const QString png = f.file("small.png");
    ASSERT_TRUE(quadrants(60, 90).save(png));
    EXPECT_EQ(cache.thumbnailFor(jpeg, 1.0, 240)->size(), QSize(100, 50));
    EXPECT_EQ(cache.thumbnailFor(png, 1.0, 240)->size(), QSize(60, 90));
}

// The quick JPEG read must give what the libvips decode gives: orientation
// applied, colour profiles converted to sRGB, odd JPEG flavours handled.
TEST(ThumbnailCache, JpegThumbnailsMatchTheLibvipsDecode)
{
    Fixture f;
    const QString png = f.file("source.png");
    ASSERT_TRUE(quadrants(900, 600).save(png));
    const vips::VImage source = vips::VImage::new_from_file(QFile::encodeName(png).constData());

    struct Case {
        const char* name;
        // These functions hold source by reference, so source has to outlive the table.
        std::function<void(const char*)> write;
        QSize expected;
    };
    const std::vector<Case> cases = {
        {"plain.jpg", [&](const char* out) { source.jpegsave(out); }, QSize(240, 160)},
        {"rotated6.jpg",
         [&](const char* out) {
             // The tag is set on a copy, because source is shared with the cases after this one.
             // Orientation 6 calls for a quarter turn, so 900x600 comes out as 160x240.
             vips::VImage img = source.copy();
             img.set("orientation", 6);
             img.jpegsave(out);
         },
         QSize(160, 240)},
        {"rotated3.jpg",
         [&](const char* out) {
             // Orientation 3 is a half turn and leaves the size as it was. Only the colour
             // comparison can tell whether it was applied, and that needs quadrants that differ.
             vips::VImage img = source.copy();
             img.set("orientation", 3);
             img.jpegsave(out);
         },
         QSize(240, 160)},
        {"p3.jpg",
         [&](const char* out) {
             // Converts the pixels to P3 and not just the label, so a reader that ignores the
             // embedded profile gets other colours than the sRGB ones.
             source.icc_transform("p3", vips::VImage::option()->set("input_profile", "srgb")).jpegsave(out);
         },
         QSize(240, 160)},
        {"cmyk.jpg",
         [&](const char* out) {
             source.icc_transform("cmyk", vips::VImage::option()->set("input_profile", "srgb")).jpegsave(out);
         },
         QSize(240, 160)},
        {"grey.jpg", [&](const char* out) { source.colourspace(VIPS_INTERPRETATION_B_W).jpegsave(out); },
         QSize(240, 160)},
        {"progressive.jpg",
         [&](const char* out) { source.jpegsave(out, vips::VImage::option()->set("interlace", true)); },
         QSize(240, 160)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = f.file(c.name);
        c.write(QFile::encodeName(path).constData());
        // Called without a cache object, so neither memory nor a disk copy can stand in for the
        // decode.
        const auto ours = ThumbnailCache::generateThumbnail(path, 240);
        const auto reference = VipsDecoder::decodeFile(path, 240);
        ASSERT_TRUE(ours);
        ASSERT_TRUE(reference);
        EXPECT_EQ(ours->size(), c.expected);
        EXPECT_EQ(reference->size(), c.expected);
        EXPECT_LE(largestDifference(*ours, *reference), 10);
    }
    // The profile really changes colours, so the comparison above means something.
    const QImage unconverted(f.file("p3.jpg"));
    // Uses the same bound of 10 as above: if skipping the conversion changed less than that, the
    // p3 case would pass without it.
    EXPECT_GT(largestDifference(unconverted, *VipsDecoder::decodeFile(f.file("p3.jpg"), 240)), 10);
}

TEST(ThumbnailCache, BadFilesGiveNothingCacheNothingAndTheNextFileWorks)
{
    Fixture f;
    const QString good = saveJpeg(f.file("good.jpg"), quadrants(640, 480));
    const QByteArray goodBytes = readAll(good);
    QByteArray noise(20000, '\0');
    QRandomGenerator rng(7);
    for (auto& c : noise)
        c = char(rng.bounded(256));
    const struct {
        const char* name;
        QByteArray bytes;
    } bad[] = {
        {"empty.jpg", QByteArray()},
        {"truncated.jpg", goodBytes.left(goodBytes.size() / 2)},
        {"header-only.jpg", goodBytes.left(600)},
        {"random.heic", noise},
        {"random.png", noise},
        {"text.jpg", QByteArray("hello, not a picture\n")},
        {"jpeg-magic-then-noise.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + noise + QByteArray("\xFF\xD9", 2)},
    };
    ThumbnailCache cache(f.cacheDir);
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        const QString path = f.file(b.name);
        writeFile(path, b.bytes);
        EXPECT_FALSE(cache.thumbnailFor(path, 1.0, 240));
        // Nothing may be kept for a failure at either level. The checks run after each file, so
        // the trace names the one that broke the rule.
        EXPECT_EQ(cache.memoryCacheCount(), 0);
        EXPECT_TRUE(cacheFiles(f.cacheDir).isEmpty());
        EXPECT_FALSE(cache.thumbnailFor(f.file("missing.jpg"), 1.0, 240));
    }
    // A PNG named .jpg is still a picture.
    const QString misnamed = f.file("really-a-png.jpg");
    // The format is named because save would otherwise go by the .jpg suffix and write a JPEG.
    ASSERT_TRUE(quadrants(300, 200).save(misnamed, "PNG"));
    const auto fromPng = cache.thumbnailFor(misnamed, 1.0, 150);
    ASSERT_TRUE(fromPng);
    EXPECT_EQ(fromPng->size(), QSize(150, 100));
    // Each failure above has to have given its slot back; a slot lost on an error path would lower
    // the limit for good.
    EXPECT_EQ(cache.limiter().running(), 0);

    const auto next = cache.thumbnailFor(good, 1.0, 240);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->size(), QSize(240, 180));
}

TEST(ThumbnailCache, MemoryHitsDoNotWaitForASlot)
{
    Fixture f;
    const QString photo = saveJpeg(f.file("photo.jpg"), quadrants(300, 300));
    ThumbnailCache cache(f.cacheDir, 1);
    ASSERT_TRUE(cache.thumbnailFor(photo, 2.0, 100));
    cache.limiter().acquire(); // every slot taken
    // Runs on a second thread, because this one holds the only slot and has to stay free to put a
    // time limit on the answer.
    auto hit = std::async(std::launch::async, [&] { return cache.thumbnailFor(photo, 2.0, 100); });
    ASSERT_EQ(hit.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(hit.get());
    auto asyncHit = cache.thumbnailForAsync(photo, 2.0, 100);
    EXPECT_TRUE(asyncHit.isFinished());
    EXPECT_TRUE(asyncHit.result());
    cache.limiter().release();
}

TEST(ThumbnailCache, CancelledWaiterTakesItsTurnThenGivesTheSlotOn)
{
    Fixture f;
    const QString first = saveJpeg(f.file("first.jpg"), quadrants(300, 200));
    const QString second = saveJpeg(f.file("second.jpg"), quadrants(300, 200));
    ThumbnailCache cache(f.cacheDir, 1);
    ConcurrencyLimiter& limiter = cache.limiter();
    limiter.acquire();

    CancellationToken token;
    auto cancelled = std::async(std::launch::async, [&] { return cache.thumbnailFor(first, 1.0, 100, token); });
    // The second request starts only when the first is known to be queued. This fixes their order,
    // so that the cancelled one is ahead in the queue and the later one depends on it passing the
    // slot on.
    ASSERT_TRUE(waitUntil([&] { return limiter.waiting() == 1; }));
    auto later = std::async(std::launch::async, [&] { return cache.thumbnailFor(second, 1.0, 100); });
    ASSERT_TRUE(waitUntil([&] { return limiter.waiting() == 2; }));

    token.cancel();
    // Cancelling does not cut the wait short.
    EXPECT_EQ(cancelled.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // One release has to serve both: the cancelled request takes the slot, returns nothing and
    // gives it back, and that lets the later one run.
    limiter.release();
    ASSERT_EQ(cancelled.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(cancelled.get());
    ASSERT_EQ(later.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(later.get());
    // The cancelled request decoded and stored nothing.
    EXPECT_FALSE(QFile::exists(cache.diskFileFor(ThumbnailCache::cacheKey(first, 100, 1.0))));
    EXPECT_EQ(limiter.running(), 0);
}

TEST(ThumbnailCache, CancellingTheFutureCancelsTheRequest)
{
    Fixture f;
    const QString photo = saveJpeg(f.file("photo.jpg"), quadrants(300, 200));
    ThumbnailCache cache(f.cacheDir, 1);
    cache.limiter().acquire();
    auto future = cache.thumbnailForAsync(photo, 1.0, 100);
    // Cancelling while the request is still queued means that it has not decoded yet; cancelled
    // later, it might already have written its file.
    ASSERT_TRUE(waitUntil([&] { return cache.limiter().waiting() == 1; }));
    future.cancel();
    cache.limiter().release();
    ASSERT_TRUE(waitUntil([&] { return cache.limiter().running() == 0; }));
    EXPECT_FALSE(QFile::exists(cache.diskFileFor(ThumbnailCache::cacheKey(photo, 100, 1.0))));

    // The cancelled request must not spoil the key for the next one. 300x200 at 100 gives a height
    // of 66.7, which is rounded to 67.
    auto again = cache.thumbnailForAsync(photo, 1.0, 100);
    again.waitForFinished();
    ASSERT_EQ(again.resultCount(), 1);
    EXPECT_EQ(again.result()->size(), QSize(100, 67));
}

TEST(ThumbnailCache, FileThumbnailsUseMatchingSharedThumbnailsOnly)
{
    Fixture f;
    const QString doc = f.file("report.odt");
    writeFile(doc, "not really a document");
    // The fraction matters: the shared thumbnail stores whole seconds, and .75 has to be cut off
    // to 1600000000. Rounding would give 1600000001 and refuse the matching case.
    setModificationTime(doc, 1600000000.75);
    const QString root = f.file("shared");

    auto storeShared = [&](const char* flavour, const QByteArray& uri, const QString& mtime, QColor colour) {
        QImage thumb(256, 128, QImage::Format_RGB32);
        thumb.fill(colour);
        const QByteArray png = withTextChunks(thumb, {{"Thumb::URI", uri}, {"Thumb::MTime", mtime.toLatin1()}});
        // The name comes from doc even when the URI inside names another file. So the third case
        // is found on disk and can be refused only by its contents.
        const QString file = root + QLatin1Char('/') + QLatin1String(flavour) + QLatin1Char('/')
                             + SharedThumbnails::fileNameFor(doc);
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeFile(file, png);
    };
    const QByteArray uri = QUrl::fromLocalFile(doc).toEncoded();

    struct Case {
        const char* name;
        QByteArray uri;
        QString mtime;
        bool used;
    } cases[] = {
        {"matching", uri, QStringLiteral("1600000000"), true},
        {"stale mtime", uri, QStringLiteral("1599999999"), false},
        {"other file", QByteArrayLiteral("file:///elsewhere/report.odt"), QStringLiteral("1600000000"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root).removeRecursively();
        storeShared("large", c.uri, c.mtime, Qt::magenta);
        // A new cache for each case, since an answer kept in memory from the case before would
        // hide the changed files.
        ThumbnailCache cache(f.cacheDir);
        cache.setSharedThumbnailsRoot(root);
        const QImage image = cache.fileThumbnailFor(doc, 128);
        ASSERT_FALSE(image.isNull());
        EXPECT_LE(std::max(image.width(), image.height()), 128);
        // A shared thumbnail of 256x128 shrinks to 128x64. Size and colour together tell it from
        // the image that is given when it is refused.
        const bool isShared = image.size() == QSize(128, 64) && image.pixelColor(64, 32) == QColor(Qt::magenta);
        EXPECT_EQ(isShared, c.used);
    }
}

TEST(ThumbnailCache, FileThumbnailFallsBackToAnIconKeptInMemory)
{
    Fixture f;
    ThumbnailCache cache(f.cacheDir);
    cache.setSharedThumbnailsRoot(f.file("no-shared-thumbnails"));
    for (const char* name : {"notes.txt", "archive.zip", "noise.mp4", "no-extension"}) {
        SCOPED_TRACE(name);
        const QString path = f.file(name);
        writeFile(path, QByteArray(3000, 'x'));
        const QImage icon = cache.fileThumbnailFor(path, 64);
        ASSERT_FALSE(icon.isNull());
        EXPECT_LE(std::max(icon.width(), icon.height()), 64);
        // Served from memory afterwards, even once the file is gone.
        QFile::remove(path);
        // Equal cache keys mean that both images share the same data, so this is the kept icon and
        // not one made again that looks the same.
        EXPECT_EQ(cache.fileThumbnailFor(path, 64).cacheKey(), icon.cacheKey());
    }
    EXPECT_TRUE(cacheFiles(f.cacheDir).isEmpty());
    // File thumbnails never take a slot.
    cache.limiter().acquire();
    // result() waits for the answer while the test holds a slot. The file does not exist, and
    // there is still an image to show for it.
    const QImage missing = cache.fileThumbnailForAsync(f.file("missing.pdf"), 32).result();
    EXPECT_FALSE(missing.isNull());
    cache.limiter().release();
}

// Clips on a dead mount, more of them than the cache has threads for file
// thumbnails, whose frame reads never return: each gets its icon, those
// asked once the folder is known dead at once, and the thumbnails of
// pictures and of a clip elsewhere still come.
TEST(ThumbnailCache, ClipsOnADeadMountGetIconsAndStarveNoThumbnail)
{
    Fixture f;
    const QString deadFolder = f.file("dead");
    const QString liveFolder = f.file("live");
    QDir().mkpath(deadFolder);
    QDir().mkpath(liveFolder);
    // The hanging reads use the gate and the counter by reference even after the cache is gone.
    // Both are therefore declared outside its block and live until the wait at the end has seen
    // the last read return.
    Gate dead(std::chrono::seconds(120));
    std::atomic_int deadReads{0};
    {
        ThumbnailCache cache(f.cacheDir);
        cache.setSharedThumbnailsRoot(f.file("no-shared-thumbnails"));
        cache.setFrameReader(
            [&](const QString& path, int side) -> std::optional<QImage> {
                if (path.startsWith(deadFolder)) {
                    ++deadReads;
                    dead.pass();
                    return std::nullopt;
                }
                QImage frame(side, side / 2, QImage::Format_RGB32);
                frame.fill(Qt::red);
                return frame;
            },
            // Far past a live read on a loaded machine.
            std::chrono::seconds(5));
        QList<QFuture<QImage>> clips;
        for (int i = 0; i < 8; ++i)
            clips << cache.fileThumbnailForAsync(deadFolder + QStringLiteral("/clip%1.mp4").arg(i), 64);
        const QFuture<QImage> live = cache.fileThumbnailForAsync(liveFolder + QStringLiteral("/clip.mp4"), 64);
        QList<QFuture<std::optional<QImage>>> pictures;
        for (int i = 0; i < 3; ++i)
            pictures << cache.thumbnailForAsync(saveJpeg(f.dir.filePath(QStringLiteral("p%1.jpg").arg(i)), quadrants(400, 300)),
                                                std::nullopt, 100);

        for (const QFuture<QImage>& clip : clips) {
            const QImage icon = clip.result();
            EXPECT_FALSE(icon.isNull());
            EXPECT_NE(icon.pixel(icon.width() / 2, icon.height() / 4), QColor(Qt::red).rgb());
        }
        EXPECT_EQ(live.result().pixel(32, 16), QColor(Qt::red).rgb()) << "a clip elsewhere waited for the dead mount";
        for (const auto& picture : pictures) {
            ASSERT_TRUE(picture.result());
            EXPECT_EQ(picture.result()->size(), QSize(100, 75));
        }
        // Once a read has used up its five seconds the folder counts as dead, and clips still in
        // the queue get their icon without a read. That keeps the count below the 8 clips asked
        // for.
        EXPECT_LT(deadReads, 8) << "each clip of the dead folder waited its own budget";
        EXPECT_EQ(DetachedCall::stuck(), deadReads);
    }
    dead.open();
    // The count is shared by the whole process. It has to be back at zero before this test ends,
    // as other tests compare it with their own reads.
    ASSERT_TRUE(waitUntil([] { return DetachedCall::stuck() == 0; }));
    EXPECT_FALSE(dead.gaveWay());
}

// Pictures on a dead mount, more of them than the cache has slots, whose
// reads never return: each is answered without a thumbnail and without
// waiting on, those asked once the folder is known dead at once without a
// read, and the pictures of another folder get theirs meanwhile. A caller
// closing (the grid as the window goes) stops waiting at once. Once the
// reads return, the folder's pictures are read again.
TEST(ThumbnailCache, PicturesOnADeadMountGetNoThumbnailAndStarveNone)
{
    Fixture f;
    const QString deadFolder = f.file("dead");
    const QString liveFolder = f.file("live");
    const QString slowFolder = f.file("slow");
    for (const QString& folder : {deadFolder, liveFolder, slowFolder})
        QDir().mkpath(folder);
    QStringList dead, live;
    for (int i = 0; i < 8; ++i)
        dead << saveJpeg(deadFolder + QStringLiteral("/p%1.jpg").arg(i), quadrants(400, 300));
    for (int i = 0; i < 3; ++i)
        live << saveJpeg(liveFolder + QStringLiteral("/p%1.jpg").arg(i), quadrants(400, 300));
    const QString slow = saveJpeg(slowFolder + QStringLiteral("/p.jpg"), quadrants(400, 300));
    Gate gate(std::chrono::seconds(120));
    std::atomic_int deadReads{0};
    const auto opener = [&](const QString& path) {
        // Holds the reads of the slow folder as well as those of the dead one. The later cache
        // uses this opener too, but only after the gate has been opened.
        if (!path.startsWith(liveFolder)) {
            ++deadReads;
            gate.pass();
        }
        return ImageInput::open(path);
    };
    {
        // With two slots, at most two dead reads can begin before the first one runs out of time,
        // and the bound on deadReads below rests on that. At least six of the eight pictures have
        // to be answered without a read.
        constexpr int slots = 2;
        ThumbnailCache cache(f.cacheDir, slots);
        // Far past a live read on a loaded machine, which must never be
        // taken for a dead one.
        cache.setPictureOpener(opener, std::chrono::seconds(5));
        QList<QFuture<std::optional<QImage>>> deadAsked, liveAsked;
        for (const QString& path : std::as_const(dead))
            deadAsked << cache.thumbnailForAsync(path, std::nullopt, 100);
        for (const QString& path : std::as_const(live))
            liveAsked << cache.thumbnailForAsync(path, std::nullopt, 100);
        for (const auto& asked : std::as_const(deadAsked))
            EXPECT_FALSE(asked.result());
        for (const auto& asked : std::as_const(liveAsked)) {
            ASSERT_TRUE(asked.result()) << "a picture elsewhere starved behind the dead mount";
            EXPECT_EQ(asked.result()->size(), QSize(100, 75));
        }
        EXPECT_LE(deadReads, slots) << "a picture of a folder known dead was read";
        EXPECT_EQ(DetachedCall::stuck(), deadReads);
        // A read that is given up must hand back its slot and its share of the decode budget
        // though its thread still hangs, or two dead reads would block a cache of two slots.
        EXPECT_EQ(cache.limiter().running(), 0);
        EXPECT_EQ(cache.decodeBudget().inUse(), 0);

        // Its caller closing while the read hangs: the caller is free at once.
        ThumbnailCache patient(f.file("patient-cache"), 1);
        // With a budget of an hour, only the closing token can end this wait within the test. The
        // request's other token is one that is never cancelled.
        patient.setPictureOpener(opener, std::chrono::hours(1));
        CancellationToken closing;
        // Starts with an image, so that the empty value checked at the end has to come from the
        // call and not from the declaration.
        std::optional<QImage> answered = QImage(1, 1, QImage::Format_RGB32);
        std::thread grid([&] {
            answered = patient.thumbnailFor(slow, std::nullopt, 100, CancellationToken::never(), closing);
        });
        // The earlier dead reads are counted on both sides. The extra one is this read, which has
        // begun but has not been given up, so the caller is still waiting when the token is
        // cancelled.
        ASSERT_TRUE(waitUntil([&] { return deadReads == DetachedCall::stuck() + 1; }));
        closing.cancel();
        grid.join();
        EXPECT_FALSE(answered);
    }
    gate.open();
    // The opener refers to locals of this test, so the hanging reads have to be through before
    // those go away.
    ASSERT_TRUE(waitUntil([] { return DetachedCall::stuck() == 0; }));
    EXPECT_FALSE(gate.gaveWay());

    // A cache with its own folder has neither a memory nor a disk copy, so dead[5] has to be read
    // from the folder that was dead before.
    ThumbnailCache cache(f.file("later-cache"));
    cache.setPictureOpener(opener, std::chrono::seconds(30));
    const std::optional<QImage> back = cache.thumbnailFor(dead[5], std::nullopt, 100);
    ASSERT_TRUE(back) << "the folder stayed closed once its read returned";
    EXPECT_EQ(back->size(), QSize(100, 75));
}

TEST(ThumbnailCache, VideoFileThumbnailIsAnUprightFrame)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg not installed";
    Fixture f;
    auto makeVideo = [&](const char* name, const QStringList& extra) {
        const QString out = f.file(name);
        QProcess p;
        p.start(ffmpeg, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("testsrc=size=320x240:rate=25:duration=3")}
                            + extra + QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), out});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return out;
    };
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(ffmpeg, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    const QString plain = makeVideo("plain.mp4", {});
    // The rotation flag survives only a stream copy.
    const QString rotated = f.file("rotated.mp4");
    run({QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
         QStringLiteral("rotate=90"), rotated});
    // ffmpeg's own upright frame 0.3 s in (10% of 3 s) to compare with.
    const QString reference = f.file("reference.png");
    // ffmpeg applies the rotation itself when it decodes, so this picture is upright. The seek
    // stands before -i and so applies to the input.
    run({QStringLiteral("-ss"), QStringLiteral("0.3"), QStringLiteral("-i"), rotated, QStringLiteral("-frames:v"),
         QStringLiteral("1"), reference});

    ThumbnailCache cache(f.cacheDir);
    cache.setSharedThumbnailsRoot(f.file("no-shared-thumbnails"));
    const QImage frame = cache.fileThumbnailFor(plain, 240);
    EXPECT_EQ(frame.size(), QSize(240, 180));
    const QImage upright = cache.fileThumbnailFor(rotated, 240);
    EXPECT_EQ(upright.size(), QSize(180, 240));
    const QImage expected(reference);
    // Confirms that the reference really is turned; a comparison with one that isn't would say
    // nothing about the rotation.
    ASSERT_EQ(expected.size(), QSize(240, 320));
    // The bound is wider than for the JPEGs, since the two frames come from separate decodes and
    // one of them was already scaled to 240.
    EXPECT_LE(largestDifference(upright, expected), 30);
    // The test pattern is colourful; an icon would be mostly grey or empty.
    EXPECT_GT(largestDifference(frame, QImage(frame.size(), QImage::Format_RGB32)), 50);
    EXPECT_EQ(cacheFiles(f.cacheDir).size(), 0);
}
