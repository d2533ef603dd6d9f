#include "Services/FolderScanner.h"
#include "Services/ViewerImageLoader.h"
#include "Utilities/DetachedCall.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"
#include "Gate.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <vips/vips8>

#include <mutex>
#include <time.h>

using namespace TestSupport;

namespace {

using Key = ViewerImageKey;
using Image = ViewerImageLoader::Image;

bool writeJpeg(const QString& path, QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path, "JPEG", 95);
}

// Noise does not compress: its decode takes long enough to be caught running.
bool writeNoisyJpeg(const QString& path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
    return image.save(path, "JPEG", 92);
}

// A flat picture stored as `stored`, written by libvips, with an EXIF
// orientation when `orientation` is not 1.
bool writeWithVips(const QString& path, QSize stored, int orientation = 1)
{
    try {
        vips::VImage image
            = (vips::VImage::black(stored.width(), stored.height(), vips::VImage::option()->set("bands", 3)) + 90)
                  .cast(VIPS_FORMAT_UCHAR)
                  .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        if (orientation != 1)
            image.set("orientation", orientation);
        image.write_to_file(path.toLocal8Bit().constData());
        return true;
    } catch (const vips::VError&) {
        return false;
    }
}

Key keyOf(const QString& path)
{
    const std::optional<ImageRecord> record = FolderScanner::recordFor(path);
    EXPECT_TRUE(record) << path.toStdString();
    return record ? Key::of(*record) : Key{path};
}

bool near(QRgb a, QColor b, int tolerance = 8)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
           && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Processor time used so far by all threads of this process.
qint64 processCpuMilliseconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// What one loader handed to the screen, in order.
struct Answers {
    QList<Image> images;
    QStringList paths; // "" for a failure
    ViewerImageLoader::Done recorder()
    {
        return [this](const Image& image) {
            images.append(image);
            paths.append(image ? image->key().path : QString());
        };
    }
};

class ViewerImageLoaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QObject context;
    Answers answers;

    QString file(const QString& name) const { return dir.filePath(name); }

    // Runs the loop until the loader has nothing left to do.
    static bool settle(ViewerImageLoader& loader)
    {
        return waitUntil([&] {
            QCoreApplication::processEvents();
            return loader.runningDecodes() == 0;
        });
    }

    // A large noisy JPEG, made once for the tests that need a long decode.
    static QString bigFile()
    {
        static QTemporaryDir shared;
        const QString path = shared.filePath(QStringLiteral("big.jpg"));
        if (!QFileInfo::exists(path)) {
            EXPECT_TRUE(writeNoisyJpeg(path, QSize(4800, 3600)));
        }
        return path;
    }
};

} // namespace

TEST_F(ViewerImageLoaderTest, OfThreeQuickRequestsOnlyTheThirdArrives)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        ASSERT_TRUE(writeJpeg(file(QString::fromLatin1(name)), QSize(640, 480), Qt::red));
    ASSERT_TRUE(writeJpeg(file(QStringLiteral("c.jpg")), QSize(640, 480), Qt::blue));

    // In one turn: only the last is decoded at all.
    {
        ViewerImageLoader loader;
        loader.show(keyOf(file(QStringLiteral("a.jpg"))), &context, answers.recorder());
        loader.show(keyOf(file(QStringLiteral("b.jpg"))), &context, answers.recorder());
        loader.show(keyOf(file(QStringLiteral("c.jpg"))), &context, answers.recorder());
        ASSERT_TRUE(waitUntil([&] { return !answers.paths.isEmpty(); }));
        ASSERT_TRUE(settle(loader));
        EXPECT_EQ(answers.paths, QStringList{file(QStringLiteral("c.jpg"))});
        EXPECT_EQ(loader.decodesStarted(), 1);
        ASSERT_TRUE(answers.images[0]);
        EXPECT_TRUE(near(answers.images[0]->image().pixel(10, 10), Qt::blue));
    }

    // Across turns, while the first still decodes: it is stopped, and
    // neither it nor the second arrives, even when they finish later.
    answers = {};
    ViewerImageLoader loader;
    loader.show(keyOf(bigFile()), &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return loader.runningDecodes() == 1; }));
    loader.show(keyOf(file(QStringLiteral("b.jpg"))), &context, answers.recorder());
    QCoreApplication::processEvents();
    loader.show(keyOf(file(QStringLiteral("c.jpg"))), &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return !answers.paths.isEmpty(); }));
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(answers.paths, QStringList{file(QStringLiteral("c.jpg"))});
    EXPECT_FALSE(loader.cached(keyOf(bigFile()))) << "the stopped decode kept nothing";
}

// The comparison's sides are lanes of their own: a request on one never
// cancels the other's or the viewer's, newest wins within a lane, a closed
// lane answers nothing, and the viewer's close keeps the sides' pictures.
TEST_F(ViewerImageLoaderTest, CompareLanesDoNotCancelEachOther)
{
    using Lane = ViewerImageLoader::Lane;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        ASSERT_TRUE(writeJpeg(file(QString::fromLatin1(name)), QSize(320, 240), Qt::green));
    ViewerImageLoader loader;
    Answers viewer, left, right;
    loader.show(Lane::viewer, keyOf(file(QStringLiteral("a.jpg"))), &context, viewer.recorder());
    loader.show(Lane::compareLeft, keyOf(bigFile()), &context, left.recorder());
    loader.show(Lane::compareLeft, keyOf(file(QStringLiteral("b.jpg"))), &context, left.recorder());
    loader.show(Lane::compareRight, keyOf(file(QStringLiteral("c.jpg"))), &context, right.recorder());
    ASSERT_TRUE(waitUntil([&] { return viewer.paths.size() == 1 && left.paths.size() == 1 && right.paths.size() == 1; }));
    EXPECT_EQ(viewer.paths, QStringList{file(QStringLiteral("a.jpg"))});
    EXPECT_EQ(left.paths, QStringList{file(QStringLiteral("b.jpg"))});
    EXPECT_EQ(right.paths, QStringList{file(QStringLiteral("c.jpg"))});

    loader.close();
    EXPECT_TRUE(loader.cached(keyOf(file(QStringLiteral("b.jpg")))));
    EXPECT_TRUE(loader.cached(keyOf(file(QStringLiteral("c.jpg")))));

    loader.show(Lane::compareRight, keyOf(file(QStringLiteral("d.jpg"))), &context, right.recorder());
    loader.closeLane(Lane::compareRight);
    ASSERT_TRUE(settle(loader));
    QCoreApplication::processEvents();
    EXPECT_EQ(right.paths.size(), 1);
}

TEST_F(ViewerImageLoaderTest, PicturesAreRgb32WithMipLevelsOnTheWorker)
{
    // A photo larger than the decode size, and a PNG with alpha.
    ASSERT_TRUE(writeJpeg(file(QStringLiteral("wide.jpg")), QSize(3000, 1000), QColor(200, 40, 40)));
    QImage translucent(300, 200, QImage::Format_ARGB32);
    translucent.fill(QColor(0, 0, 255, 128));
    ASSERT_TRUE(translucent.save(file(QStringLiteral("alpha.png")), "PNG"));

    ViewerImageLoader::Options options;
    options.maxPixelSize = 2000;
    options.smallestLevel = 200;
    ViewerImageLoader loader(options);
    loader.show(keyOf(file(QStringLiteral("wide.jpg"))), &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 1; }));
    const Image wide = answers.images[0];
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->image().format(), QImage::Format_RGB32);
    EXPECT_EQ(wide->image().size(), QSize(2000, 667));
    EXPECT_EQ(wide->originalPixelSize(), QSizeF(3000, 1000));
    QList<QSize> sizes;
    for (const QImage& level : wide->levels())
        sizes << level.size();
    EXPECT_EQ(sizes, (QList<QSize>{{2000, 667}, {1000, 334}, {500, 167}, {250, 84}, {125, 42}}));
    EXPECT_TRUE(near(wide->levels().last().pixel(60, 20), QColor(200, 40, 40)));
    EXPECT_EQ(loader.cached(keyOf(file(QStringLiteral("wide.jpg")))), wide);

    loader.show(keyOf(file(QStringLiteral("alpha.png"))), &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 2; }));
    ASSERT_TRUE(answers.images[1]);
    const QImage& alpha = answers.images[1]->image();
    EXPECT_EQ(alpha.format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb premultiplied = reinterpret_cast<const QRgb*>(alpha.constScanLine(5))[5];
    EXPECT_EQ(qAlpha(premultiplied), 128);
    EXPECT_NEAR(qBlue(premultiplied), 128, 1);
    EXPECT_EQ(qRed(premultiplied), 0);
}

TEST_F(ViewerImageLoaderTest, TheSameBytesInBothLayouts)
{
    // The adopted RGB32 buffer holds what the copied RGB888 rows hold.
    QImage gradient(97, 61, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 2, y * 4, (x + y) % 256));
    ASSERT_TRUE(gradient.save(file(QStringLiteral("g.png")), "PNG"));
    const auto bytes = VipsDecoder::decodeFile(file(QStringLiteral("g.png")), 1000);
    const auto rgb32 = VipsDecoder::decodeFile(file(QStringLiteral("g.png")), 1000, {}, VipsDecoder::PixelLayout::Rgb32);
    ASSERT_TRUE(bytes && rgb32);
    EXPECT_EQ(rgb32->format(), QImage::Format_RGB32);
    EXPECT_EQ(rgb32->bytesPerLine(), 97 * 4);
    EXPECT_EQ(*rgb32, bytes->convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(*rgb32, gradient);
}

TEST_F(ViewerImageLoaderTest, AFileRewrittenInPlaceDecodesAnew)
{
    const QString path = file(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writeJpeg(path, QSize(400, 300), Qt::red));
    setModificationTime(path, 1'700'000'000);
    const Key first = keyOf(path);
    ViewerImageLoader loader;
    loader.show(first, &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 1; }));
    ASSERT_TRUE(loader.cached(first));

    // Rewritten: the rescan's record names another version, which is
    // decoded, never served from the earlier one.
    ASSERT_TRUE(writeJpeg(path, QSize(300, 400), Qt::blue));
    setModificationTime(path, 1'700'000'100);
    const Key second = keyOf(path);
    ASSERT_NE(second, first);
    EXPECT_FALSE(loader.cached(second));
    loader.show(second, &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 2; }));
    ASSERT_TRUE(answers.images[1]);
    EXPECT_EQ(answers.images[1]->image().size(), QSize(300, 400));
    EXPECT_TRUE(near(answers.images[1]->image().pixel(5, 5), Qt::blue));

    // Put back as it was (an undo of an in-place save restores the original
    // with its time and size): its own version, kept apart from the other.
    ASSERT_TRUE(writeJpeg(path, QSize(400, 300), Qt::red));
    setModificationTime(path, 1'700'000'000);
    ASSERT_EQ(keyOf(path).fileSize, first.fileSize);
    loader.show(first, &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 3; }));
    EXPECT_TRUE(near(answers.images[2]->image().pixel(5, 5), Qt::red));

    // The viewer reloads a file exchanged under an unchanged record: evict()
    // forgets the path, and a decode of a file that no longer has the
    // record's version is shown but not kept under it.
    ASSERT_TRUE(writeJpeg(path, QSize(300, 400), Qt::blue));
    setModificationTime(path, 1'700'000'200);
    loader.evict(path);
    EXPECT_FALSE(loader.cached(first));
    EXPECT_FALSE(loader.cached(second));
    loader.show(first, &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 4; }));
    ASSERT_TRUE(answers.images[3]);
    EXPECT_TRUE(near(answers.images[3]->image().pixel(5, 5), Qt::blue));
    EXPECT_FALSE(loader.cached(first));
}

// The first decode covers the canvas in device pixels and no more: the size
// it comes at, per shrink-on-load case, pixel ratio and format, and the
// document it stands for (what the full decode gives).
TEST_F(ViewerImageLoaderTest, AFittedDecodeCoversTheCanvasInDevicePixels)
{
    ASSERT_TRUE(VipsRuntime::ensureInitialized());
    ASSERT_TRUE(writeWithVips(file(QStringLiteral("wide.jpg")), QSize(2400, 1600)));
    ASSERT_TRUE(writeWithVips(file(QStringLiteral("turned.jpg")), QSize(2400, 1600), 6));
    ASSERT_TRUE(writeWithVips(file(QStringLiteral("wide.png")), QSize(2400, 1600)));
    ASSERT_TRUE(writeWithVips(file(QStringLiteral("wide.webp")), QSize(2400, 1600)));
    const struct {
        const char* name;
        QSize canvas;
        double ratio;
        int bound;
        QSize image;
        QSize document;
    } cases[] = {
        {"wide.jpg", {600, 400}, 1, 6000, {600, 400}, {2400, 1600}},    // JPEG shrink 4
        {"wide.jpg", {300, 200}, 1, 6000, {300, 200}, {2400, 1600}},    // shrink 8
        {"wide.jpg", {300, 200}, 2, 6000, {600, 400}, {2400, 1600}},    // ratio 2: four times the pixels
        {"wide.jpg", {600, 400}, 2, 6000, {1200, 800}, {2400, 1600}},   // shrink 2
        {"wide.jpg", {1000, 700}, 1, 6000, {1000, 667}, {2400, 1600}},  // between shrinks: 2, then resized
        {"wide.jpg", {200, 800}, 1, 6000, {200, 133}, {2400, 1600}},    // the narrow side decides
        {"wide.jpg", {1600, 1000}, 2, 6000, {2400, 1600}, {2400, 1600}}, // fits whole: the full picture at once
        {"wide.jpg", {600, 400}, 1, 2000, {600, 400}, {2000, 1333}},    // the full decode's bound
        {"turned.jpg", {600, 400}, 1, 6000, {267, 400}, {1600, 2400}},  // orientation first
        {"wide.png", {600, 400}, 1, 6000, {600, 400}, {2400, 1600}},
        {"wide.webp", {600, 400}, 2, 6000, {1200, 800}, {2400, 1600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.canvas.width()) + "x"
                     + std::to_string(c.canvas.height()) + " at " + std::to_string(c.ratio));
        ViewerImageLoader::Options options;
        options.maxPixelSize = c.bound;
        ViewerImageLoader loader(options);
        answers = {};
        const QSize box = (QSizeF(c.canvas) * c.ratio).toSize();
        const Key key = keyOf(file(QString::fromLatin1(c.name)));
        loader.show(key, &context, answers.recorder(), box);
        ASSERT_TRUE(waitUntil([&] { return !answers.images.isEmpty(); }));
        ASSERT_TRUE(answers.images[0]);
        const ViewerImage& picture = *answers.images[0];
        EXPECT_NEAR(picture.image().width(), c.image.width(), 1);
        EXPECT_NEAR(picture.image().height(), c.image.height(), 1);
        EXPECT_NEAR(picture.documentSize().width(), c.document.width(), 1);
        EXPECT_NEAR(picture.documentSize().height(), c.document.height(), 1);
        EXPECT_EQ(picture.isReduced(), c.image != c.document);
        EXPECT_EQ(loader.cached(key, box), answers.images[0]);
        ASSERT_TRUE(settle(loader));
        EXPECT_EQ(loader.fullDecodesStarted(), 0);
    }
}

// The full decode follows only when asked for, replaces the reduced picture
// at the same document size, and is what the loader keeps from then on.
TEST_F(ViewerImageLoaderTest, TheFullPictureFollowsTheFittedOneWhenAskedFor)
{
    ASSERT_TRUE(writeJpeg(file(QStringLiteral("a.jpg")), QSize(1600, 1200), Qt::red));
    const Key key = keyOf(file(QStringLiteral("a.jpg")));
    ViewerImageLoader loader;
    const QSize box(400, 300);
    loader.show(key, &context, answers.recorder(), box);
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 1; }));
    ASSERT_TRUE(answers.images[0] && answers.images[0]->isReduced());
    EXPECT_EQ(answers.images[0]->image().size(), QSize(400, 300));
    EXPECT_TRUE(near(answers.images[0]->image().pixel(10, 10), Qt::red));
    // Nothing more unasked; a larger canvas is not covered by it.
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(answers.images.size(), 1);
    EXPECT_FALSE(loader.cached(key, QSize(800, 600)));

    loader.requestFull();
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 2; }));
    ASSERT_TRUE(answers.images[1]);
    EXPECT_FALSE(answers.images[1]->isReduced());
    EXPECT_EQ(answers.images[1]->documentSize(), answers.images[0]->documentSize());
    EXPECT_EQ(answers.images[1]->image().size(), QSize(1600, 1200));
    EXPECT_EQ(loader.fullDecodesStarted(), 1);
    EXPECT_EQ(loader.cached(key, box), answers.images[1]);
    EXPECT_EQ(loader.cached(key), answers.images[1]);

    // Shown again: the full picture at once, nothing decoded.
    const int started = loader.decodesStarted();
    loader.show(key, &context, answers.recorder(), box);
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 3; }));
    EXPECT_EQ(answers.images[2], answers.images[1]);
    EXPECT_EQ(loader.decodesStarted(), started);
}

// Quick steps: each photo passed gets at most its fitted decode (or only
// its placeholder), never a full one, counted through the loader's hook;
// the neighbours ahead come fitted too.
TEST_F(ViewerImageLoaderTest, APassedPhotoIsNeverFullyDecoded)
{
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        paths << file(QStringLiteral("p%1.jpg").arg(i));
        ASSERT_TRUE(writeJpeg(paths.last(), QSize(1600, 1200), QColor::fromHsv(i * 50, 200, 200)));
    }
    std::mutex mutex;
    QList<QPair<QString, ViewerImageLoader::Stage>> decodes;
    ViewerImageLoader::Options options;
    options.beforeDecode = [&](const Key& key, ViewerImageLoader::Stage stage) {
        const std::lock_guard lock(mutex);
        decodes.append({key.path, stage});
    };
    ViewerImageLoader loader(options);
    const QSize box(400, 300);
    for (int i = 0; i < 5; ++i) {
        loader.show(keyOf(paths[i]), &context, answers.recorder(), box);
        const std::optional<Key> previous = i > 0 ? std::optional<Key>(keyOf(paths[i - 1])) : std::nullopt;
        loader.prefetch(ViewerImageLoader::neighbours(previous, keyOf(paths[i + 1]), 1), box);
        waitUntil([] { return false; }, std::chrono::milliseconds(i % 2 ? 5 : 60));
    }
    loader.requestFull();
    ASSERT_TRUE(waitUntil([&] {
        return !answers.images.isEmpty() && answers.images.last() && !answers.images.last()->isReduced();
    }));
    ASSERT_TRUE(settle(loader));
    EXPECT_EQ(answers.images.last()->key().path, paths[4]);
    const std::lock_guard lock(mutex);
    for (const auto& [path, stage] : std::as_const(decodes)) {
        if (stage == ViewerImageLoader::Stage::full) {
            EXPECT_EQ(path, paths[4]) << "a full decode of a passed photo";
        }
    }
    EXPECT_EQ(loader.fullDecodesStarted(), 1);
}

// Exchanged on disk between the two decodes: the full one shows the new
// file whole (its own size and pixels, refitted by the canvas), and is not
// kept under the record of the old one.
TEST_F(ViewerImageLoaderTest, AFileReplacedBetweenTheDecodesShowsTheNewOneWhole)
{
    const QString path = file(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writeJpeg(path, QSize(1600, 1200), Qt::red));
    setModificationTime(path, 1'700'000'000);
    const Key key = keyOf(path);
    ViewerImageLoader loader;
    loader.show(key, &context, answers.recorder(), QSize(400, 300));
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 1; }));
    ASSERT_TRUE(answers.images[0] && answers.images[0]->isReduced());

    ASSERT_TRUE(writeJpeg(path, QSize(1200, 1600), Qt::blue));
    setModificationTime(path, 1'700'000'100);
    loader.requestFull();
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 2; }));
    ASSERT_TRUE(answers.images[1]);
    EXPECT_EQ(answers.images[1]->image().size(), QSize(1200, 1600));
    EXPECT_EQ(answers.images[1]->documentSize(), QSizeF(1200, 1600));
    EXPECT_TRUE(near(answers.images[1]->image().pixel(10, 10), Qt::blue));
    EXPECT_NE(loader.cached(key), answers.images[1]);
}

TEST_F(ViewerImageLoaderTest, FilesThatCannotBeShownReportFailureAndTheNextWorks)
{
    ASSERT_TRUE(writeJpeg(file(QStringLiteral("good.jpg")), QSize(200, 100), Qt::green));
    QFile good(file(QStringLiteral("good.jpg")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray jpeg = good.readAll();
    writeFile(file(QStringLiteral("empty.jpg")), QByteArray());
    writeFile(file(QStringLiteral("truncated.jpg")), jpeg.left(jpeg.size() / 2));
    writeFile(file(QStringLiteral("corrupt.jpg")), QByteArray("\xFF\xD8\xFF\xE0 not really a jpeg", 24));
    writeFile(file(QStringLiteral("text.jpg")), QByteArray("hello"));
    // A PNG whose header declares 20000 × 20000: above the pixel ceiling.
    const QByteArray side("\x00\x00\x4E\x20", 4);
    const QByteArray ihdr = side + side + QByteArray("\x08\x02\x00\x00\x00", 5);
    writeFile(file(QStringLiteral("huge.png")),
              QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", QByteArray(64, '\0')));

    // A whole picture this user may not read.
    writeFile(file(QStringLiteral("locked.jpg")), jpeg);
    QFile::setPermissions(file(QStringLiteral("locked.jpg")), QFileDevice::WriteOwner);
    ASSERT_TRUE(TestSupport::permissionsBind()) << "the test program drops the capabilities that override permissions";

    ViewerImageLoader loader;
    // Each failure carries why the file could not be read (0: it was read
    // and is no picture), so nobody looks at the file again to find out.
    const std::pair<QString, int> bad[] = {
        {QStringLiteral("missing.jpg"), ENOENT}, {QStringLiteral("locked.jpg"), EACCES},
        {QStringLiteral("empty.jpg"), 0},        {QStringLiteral("truncated.jpg"), 0},
        {QStringLiteral("corrupt.jpg"), 0},      {QStringLiteral("text.jpg"), 0},
        {QStringLiteral("huge.png"), 0}};
    // Whole, and fitted to a small canvas (the shrunk decode keeps the
    // same ceilings and checks).
    for (const QSize box : {QSize(), QSize(40, 30)}) {
        for (const auto& [name, error] : bad) {
            SCOPED_TRACE(name.toStdString() + (box.isEmpty() ? " whole" : " fitted"));
            answers = {};
            Key key{file(name), 1, 1};
            if (QFileInfo::exists(file(name)))
                key = keyOf(file(name));
            loader.show(key, &context, answers.recorder(), box);
            ASSERT_TRUE(waitUntil([&] { return !answers.paths.isEmpty(); }));
            EXPECT_EQ(answers.paths, QStringList{QString()});
            EXPECT_FALSE(loader.cached(key));
            EXPECT_EQ(loader.failureError(key), error) << std::strerror(loader.failureError(key));
        }
    }
    answers = {};
    loader.show(keyOf(file(QStringLiteral("good.jpg"))), &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return !answers.paths.isEmpty(); }));
    ASSERT_TRUE(answers.images[0]);
    EXPECT_TRUE(near(answers.images[0]->image().pixel(3, 3), Qt::green));
}

TEST_F(ViewerImageLoaderTest, NeighboursDecodeAheadOnlyWhileNothingForTheScreenWaits)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        ASSERT_TRUE(writeJpeg(file(QString::fromLatin1(name)), QSize(640, 480), Qt::gray));
    const Key a = keyOf(file(QStringLiteral("a.jpg")));
    const Key b = keyOf(file(QStringLiteral("b.jpg")));
    const Key c = keyOf(file(QStringLiteral("c.jpg")));
    EXPECT_EQ(ViewerImageLoader::neighbours(a, c, 1), (QList<Key>{c, a}));
    EXPECT_EQ(ViewerImageLoader::neighbours(a, c, -1), (QList<Key>{a, c}));
    EXPECT_EQ(ViewerImageLoader::neighbours(std::nullopt, c, -1), QList<Key>{c});

    // One thread: the picture on screen goes first although its neighbour
    // was asked for in the same turn.
    ViewerImageLoader::Options options;
    options.threads = 1;
    ViewerImageLoader loader(options);
    const Key big = keyOf(bigFile());
    bool neighbourWasReady = true;
    loader.show(big, &context, [&](const Image& image) {
        answers.images.append(image);
        neighbourWasReady = bool(loader.cached(b));
    });
    loader.prefetch({b});
    // A 17-megapixel decode on one thread: slow on a loaded machine.
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 1; }, std::chrono::seconds(60)));
    EXPECT_FALSE(neighbourWasReady);
    ASSERT_TRUE(waitUntil([&] { return bool(loader.cached(b)); }));

    // Stepping to a decoded neighbour answers from memory, in a later turn.
    bool called = false;
    const int started = loader.decodesStarted();
    loader.show(b, &context, [&](const Image& image) { called = image == loader.cached(b); });
    EXPECT_FALSE(called);
    loader.prefetch(ViewerImageLoader::neighbours(a, c, 1));
    ASSERT_TRUE(waitUntil([&] { return called; }));
    ASSERT_TRUE(waitUntil([&] { return loader.cached(a) && loader.cached(c); }));
    EXPECT_EQ(loader.decodesStarted(), started + 2);

    // Closing keeps only the picture shown last and stops what runs.
    loader.close();
    EXPECT_EQ(loader.cachedCount(), 1);
    EXPECT_TRUE(loader.cached(b));
}

TEST_F(ViewerImageLoaderTest, MemoryIsBoundedAndThePictureOnScreenStays)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        ASSERT_TRUE(writeJpeg(file(QString::fromLatin1(name)), QSize(1024, 768), Qt::gray));
    const Key a = keyOf(file(QStringLiteral("a.jpg")));
    const Key b = keyOf(file(QStringLiteral("b.jpg")));
    const Key c = keyOf(file(QStringLiteral("c.jpg")));
    const Key d = keyOf(file(QStringLiteral("d.jpg")));
    const qint64 onePicture = (1024 * 768 + 512 * 384) * 4; // and its one level
    EXPECT_LE(ViewerImageLoader::defaultCacheBytes(), ViewerImageLoader::kMaxCacheBytes);

    ViewerImageLoader::Options options;
    options.cacheBytes = onePicture * 5 / 2;
    ViewerImageLoader loader(options);
    loader.show(a, &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 1; }));
    loader.show(b, &context, answers.recorder());
    loader.prefetch(ViewerImageLoader::neighbours(a, c, 1));
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 2 && loader.cached(c); }));
    ASSERT_TRUE(settle(loader));
    // Two fit: the neighbour decoded last in the list (a) makes way.
    EXPECT_LE(loader.cachedBytes(), options.cacheBytes);
    EXPECT_TRUE(loader.cached(b));
    EXPECT_TRUE(loader.cached(c));
    EXPECT_FALSE(loader.cached(a));

    // A picture that is no longer a neighbour goes before any neighbour.
    loader.show(c, &context, answers.recorder());
    loader.prefetch({d});
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 3 && loader.cached(d); }));
    ASSERT_TRUE(settle(loader));
    EXPECT_TRUE(loader.cached(c));
    EXPECT_TRUE(loader.cached(d));
    EXPECT_FALSE(loader.cached(b));
    EXPECT_LE(loader.cachedBytes(), options.cacheBytes);

    // A budget smaller than one picture still keeps the one on screen.
    ViewerImageLoader::Options tiny;
    tiny.cacheBytes = 1;
    ViewerImageLoader small(tiny);
    small.show(a, &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 4; }));
    EXPECT_TRUE(small.cached(a));
    small.show(b, &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 5; }));
    EXPECT_TRUE(small.cached(b));
    EXPECT_FALSE(small.cached(a));
}

TEST_F(ViewerImageLoaderTest, ShutdownDuringADecodeStopsItJoinsAndNothingArrives)
{
    // Counted in processor time of the whole process, not on the clock: on
    // a loaded machine the decode's threads wait for processors for hundreds
    // of milliseconds, more at one moment than at the next, which says
    // nothing about whether the decode was stopped. Warmed up first: the
    // first decode in a process also starts libvips.
    ASSERT_TRUE(VipsDecoder::decodeFile(bigFile(), ViewerImageLoader::kMaxPixelSize, {},
                                        VipsDecoder::PixelLayout::Rgb32));
    qint64 whole = processCpuMilliseconds();
    {
        Answers reference;
        ViewerImageLoader decoded;
        decoded.show(keyOf(bigFile()), &context, reference.recorder());
        ASSERT_TRUE(waitUntil([&] { return !reference.images.isEmpty(); }));
        whole = processCpuMilliseconds() - whole;
        ASSERT_TRUE(reference.images[0]);
    }

    ViewerImageLoader loader;
    loader.show(keyOf(bigFile()), &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return loader.runningDecodes() == 1; }));
    const qint64 started = processCpuMilliseconds();
    ASSERT_TRUE(waitUntil([&] { return processCpuMilliseconds() - started >= whole / 4; })); // well under way
    const qint64 before = processCpuMilliseconds();
    loader.shutdown();
    const qint64 stopping = processCpuMilliseconds() - before;
    EXPECT_LT(stopping, whole / 2) << "the decode ran on for " << stopping << " of " << whole << " processor ms";
    EXPECT_TRUE(loader.isShutDown());
    EXPECT_EQ(loader.runningDecodes(), 0);
    EXPECT_EQ(loader.cachedCount(), 0);
    // Later requests are ignored; the queued answer of the stopped decode
    // finds the loader shut down.
    loader.show(keyOf(bigFile()), &context, answers.recorder());
    loader.prefetch({keyOf(bigFile())});
    ASSERT_TRUE(waitUntilQuiet([&] { return loader.runningDecodes() == 0; }));
    EXPECT_TRUE(answers.paths.isEmpty());
    EXPECT_EQ(loader.decodesStarted(), 1);
}

// A picture on a dead mount, whose read never returns: given up at the
// read budget and shown as unreadable, a second picture of that folder at
// once without a read, and pictures elsewhere, more of them than the pool
// has threads, still decode. A loader shut down while such a read hangs
// returns without it.
TEST_F(ViewerImageLoaderTest, APictureOnADeadMountIsUnreadableAndHoldsNoThread)
{
    for (const char* folder : {"dead", "stuck", "live"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(folder)));
    const QString live = file(QStringLiteral("live"));
    QList<Key> keys;
    for (const char* name : {"dead/a.jpg", "dead/b.jpg", "stuck/c.jpg", "live/1.jpg", "live/2.jpg", "live/3.jpg"}) {
        ASSERT_TRUE(writeJpeg(file(QString::fromLatin1(name)), QSize(320, 240), Qt::red));
        keys << keyOf(file(QString::fromLatin1(name)));
    }
    Gate gate(std::chrono::seconds(120));
    std::atomic_int deadReads{0};
    ViewerImageLoader::Options options;
    // Far past a live read on a loaded machine, which must never be taken
    // for a dead one.
    options.readBudget = std::chrono::seconds(5);
    options.beforeDecode = [&](const Key& key, ViewerImageLoader::Stage) {
        if (!key.path.startsWith(live)) {
            ++deadReads;
            gate.pass();
        }
    };
    {
        ViewerImageLoader loader(options);
        loader.show(keys[0], &context, answers.recorder());
        ASSERT_TRUE(waitUntil([&] { return answers.paths.size() == 1; })) << "the read was waited for without end";
        EXPECT_EQ(answers.paths[0], QString());
        EXPECT_EQ(loader.failureError(keys[0]), ETIMEDOUT);
        loader.show(keys[1], &context, answers.recorder());
        ASSERT_TRUE(waitUntil([&] { return answers.paths.size() == 2; }));
        EXPECT_EQ(answers.paths[1], QString());
        EXPECT_EQ(deadReads, 1) << "a picture of a folder known dead was read";
        for (int i = 3; i < 6; ++i) {
            loader.show(keys[i], &context, answers.recorder());
            ASSERT_TRUE(waitUntil([&] { return answers.paths.size() == i; })) << i;
            EXPECT_EQ(answers.paths.last(), keys[i].path);
        }
        ASSERT_TRUE(settle(loader));
        EXPECT_EQ(DetachedCall::stuck(), 1);
    }

    options.readBudget = std::chrono::hours(1);
    ViewerImageLoader patient(options);
    patient.show(keys[2], &context, answers.recorder());
    ASSERT_TRUE(waitUntil([&] { return deadReads == 2; }));
    patient.shutdown();
    EXPECT_EQ(patient.runningDecodes(), 0);
    gate.open();
    ASSERT_TRUE(waitUntil([] { return DetachedCall::stuck() == 0; }));
    EXPECT_FALSE(gate.gaveWay()) << "the shutdown waited for the read";
}

TEST_F(ViewerImageLoaderTest, AnswersNeverReachAGoneContext)
{
    ASSERT_TRUE(writeJpeg(file(QStringLiteral("a.jpg")), QSize(64, 64), Qt::red));
    ViewerImageLoader loader;
    auto gone = std::make_unique<QObject>();
    loader.show(keyOf(file(QStringLiteral("a.jpg"))), gone.get(), answers.recorder());
    gone.reset();
    ASSERT_TRUE(waitUntil([&] { return loader.cached(keyOf(file(QStringLiteral("a.jpg")))) != nullptr; }));
    ASSERT_TRUE(settle(loader));
    EXPECT_TRUE(answers.paths.isEmpty());
}

TEST(ViewerImage, HalvingAveragesTwoByTwoBlocksAndPicksTheLevelForAScale)
{
    // 3 × 3: the odd last column and row average with themselves.
    QImage image(3, 3, QImage::Format_RGB32);
    const QRgb values[3][3] = {{qRgb(0, 0, 0), qRgb(100, 0, 0), qRgb(0, 200, 0)},
                               {qRgb(0, 0, 100), qRgb(100, 100, 100), qRgb(0, 0, 40)},
                               {qRgb(40, 40, 40), qRgb(80, 80, 80), qRgb(9, 9, 9)}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, values[y][x]);
    const QImage half = ViewerImage::halved(image);
    ASSERT_EQ(half.size(), QSize(2, 2));
    EXPECT_EQ(half.pixel(0, 0), qRgb(50, 25, 50));
    EXPECT_EQ(half.pixel(1, 0), qRgb(0, 100, 20));
    EXPECT_EQ(half.pixel(0, 1), qRgb(60, 60, 60));
    EXPECT_EQ(half.pixel(1, 1), qRgb(9, 9, 9));

    // 4096 × 1024 down to 512: four levels.
    QImage big(4096, 1024, QImage::Format_RGB32);
    big.fill(Qt::white);
    const auto made = ViewerImage::make(Key{QStringLiteral("/x.jpg"), 1, 2}, big, std::nullopt, 512);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->levels().size(), 4);
    EXPECT_EQ(made->levels().last().size(), QSize(512, 128));
    EXPECT_EQ(made->bytes(), (4096LL * 1024 + 2048 * 512 + 1024 * 256 + 512 * 128) * 4);
    const struct {
        double scale;
        int level;
    } cases[] = {{8, 0}, {1, 0}, {0.75, 0}, {0.5, 1}, {0.3, 1}, {0.25, 2}, {0.2, 2}, {0.125, 3}, {0.01, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(made->levelFor(c.scale), c.level) << c.scale;

    // Stopped on the way: nothing.
    EXPECT_FALSE(ViewerImage::make(Key{}, big, std::nullopt, 512, [] { return true; }));
}
