#include "Services/FolderScanner.h"
#include "Services/ViewerImageLoader.h"
#include "Utilities/VipsDecoder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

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

    ViewerImageLoader loader;
    const QStringList bad{QStringLiteral("missing.jpg"), QStringLiteral("empty.jpg"), QStringLiteral("truncated.jpg"),
                          QStringLiteral("corrupt.jpg"), QStringLiteral("text.jpg"), QStringLiteral("huge.png")};
    for (const QString& name : bad) {
        SCOPED_TRACE(name.toStdString());
        answers = {};
        Key key{file(name), 1, 1};
        if (QFileInfo::exists(file(name)))
            key = keyOf(file(name));
        loader.show(key, &context, answers.recorder());
        ASSERT_TRUE(waitUntil([&] { return !answers.paths.isEmpty(); }));
        EXPECT_EQ(answers.paths, QStringList{QString()});
        EXPECT_FALSE(loader.cached(key));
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
    ASSERT_TRUE(waitUntil([&] { return answers.images.size() == 1; }));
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
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(answers.paths.isEmpty());
    EXPECT_EQ(loader.decodesStarted(), 1);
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
