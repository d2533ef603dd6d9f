/*
 * Feeds the image decoders small hand-built files and real pictures, and checks both what they
 * refuse and what they produce. The byte helpers build files whose headers declare huge or
 * inconsistent sizes; a child run of this same program tries one such file at a time under a
 * memory limit and hands its results back in a report file. Ordinary pictures must give the right
 * size and colours through the same entry points, and a cancelled decode must stop. A HEIF's
 * embedded thumbnail must be used only when large enough, and shrunk JPEGs must come close to
 * libvips's own thumbnail.
 */
#include "Services/ImageLoader.h"
#include "Services/ThumbnailCache.h"
#include "Utilities/GifStructure.h"
#include "Utilities/ImageInput.h"
#include "Utilities/ImageMetadata.h"
#include "Utilities/VipsDecoder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <vips/vips8>

#include <libheif/heif.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdlib>

using namespace TestSupport;

namespace {

// Low byte first, as GIF, BMP and RIFF store numbers: 300 (0x012C) becomes 2C 01. Bits above the
// sixteenth are dropped.
QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

// The low half goes first, so 100000 (0x000186A0) becomes A0 86 01 00.
QByteArray le32(qint64 v)
{
    return le16(int(v & 0xFFFF)) + le16(int((v >> 16) & 0xFFFF));
}

QByteArray be32(quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    // The explicit length keeps zero bytes, at which a plain C string would end: 60000 becomes 00
    // 00 EA 60.
    return QByteArray(b, 4);
}

// A GIF of one frame: a canvas, a frame inside or outside it, a few bytes of
// LZW data (two-colour table).
QByteArray gif(int canvasW, int canvasH, int frameLeft, int frameTop, int frameW, int frameH)
{
    // Explicit lengths again, because the literals contain zeros. The header and screen descriptor
    // take 13 bytes and the colour table 6, so the frame descriptor starts at offset 19.
    QByteArray b = "GIF89a" + le16(canvasW) + le16(canvasH) + QByteArray("\x80\x00\x00", 3);
    b += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    b += QByteArray(1, '\x2C') + le16(frameLeft) + le16(frameTop) + le16(frameW) + le16(frameH) + '\0';
    b += QByteArray("\x02\x02\x44\x01\x00", 5);
    // The trailer is the last single byte, which lets a test chop it off and append a second
    // frame.
    b += ';';
    return b;
}

// A PNG that declares its size and holds one tiny compressed row of data.
QByteArray png(quint32 w, quint32 h)
{
    // Eight bits a channel, RGB: 60000 × 60000 would need 10.8 GB once decoded, from a file of
    // well under 300 bytes.
    const QByteArray ihdr = be32(w) + be32(h) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // zlib of a few zero bytes.
    const QByteArray idat("\x78\x9C\x63\x60\x80\x00\x00\x00\x0A\x00\x01", 11);
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat)
           + pngChunk("IEND", QByteArray());
}

// A baseline JPEG header declaring its frame size, and no scan data.
QByteArray jpeg(int w, int h)
{
    QByteArray b("\xFF\xD8", 2);
    // A JPEG frame header stores the height before the width, both high byte first.
    b += QByteArray("\xFF\xC0\x00\x11\x08", 5) + char(h >> 8) + char(h & 0xFF) + char(w >> 8) + char(w & 0xFF);
    b += QByteArray("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    b += QByteArray("\xFF\xD9", 2);
    return b;
}

// The two headers make up all 54 bytes, and no pixel data follows. At 24 bits a pixel, 100000 ×
// 100000 would take 30 GB.
QByteArray bmp(qint64 w, qint64 h)
{
    return "BM" + le32(54) + le32(0) + le32(54) + le32(40) + le32(w) + le32(h) + le16(1) + le16(24) + le32(0)
           + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
}

QByteArray svg(qint64 w, qint64 h)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"%1\" height=\"%2\" fill=\"red\"/></svg>")
        .arg(w)
        .arg(h)
        .toUtf8();
}

// VP8X: an extended WebP whose canvas is 2^24 on each side.
QByteArray webp()
{
    // The canvas is stored as width and height minus one, in three bytes each, so FF FF FF means
    // 16777216.
    QByteArray vp8x = "VP8X" + le32(10) + QByteArray(4, '\0') + QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF", 6);
    // The RIFF size counts "WEBP" and the chunk but not the first eight bytes: 4 + 18 = 22.
    return "RIFF" + le32(4 + vp8x.size()) + "WEBP" + vp8x;
}

// The name is also the file name the bytes are written under, so its suffix is part of the case.
struct Bomb {
    const char* name;
    QByteArray bytes;
};

std::vector<Bomb> bombs()
{
    // The cases differ in where the excess lies. 32767 × 32768 is 1073709056 pixels, just under
    // 2^30; the frame at 60 with width 8 ends at 68 on a 64-pixel canvas, although both sizes are
    // harmless; the last is a PNG under a raw file's suffix.
    return {
        {"declared-65535.gif", gif(65535, 65535, 0, 0, 65535, 65535)},
        {"tweaked-32767x32768.gif", gif(32767, 32768, 0, 0, 32767, 32768)},
        {"frame-outside-canvas.gif", gif(16, 16, 0, 0, 65535, 65535)},
        {"frame-offset-outside-canvas.gif", gif(64, 64, 60, 60, 8, 8)},
        {"declared-60000.png", png(60000, 60000)},
        {"declared-65500.jpg", jpeg(65500, 65500)},
        {"canvas-1000000.svg", svg(1000000, 1000000)},
        {"canvas-16M.webp", webp()},
        {"declared-100000.bmp", bmp(100000, 100000)},
        {"declared-60000-named.cr2", png(60000, 60000)},
    };
}

// Returns the number of whichever status field is asked for, colon included in the name: "VmHWM:
// 5120 kB" gives 5120. The result is 0 when the file cannot be opened or the field is absent.
qint64 rssKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}

} // namespace

TEST(GifStructure, RefusesFramesOutsideTheCanvas)
{
    QTemporaryDir dir;
    // An empty optional means the file must be refused. Cutting at 25 bytes leaves 6 of the frame
    // descriptor, which ends inside the frame's width: a frame that cannot be read in full does
    // not count against the canvas, so 40 × 30 is still expected.
    const struct {
        const char* what;
        QByteArray bytes;
        std::optional<QSize> expected;
    } cases[] = {
        {"frame fills the canvas", gif(40, 30, 0, 0, 40, 30), QSize(40, 30)},
        {"frame inside the canvas", gif(40, 30, 10, 5, 30, 25), QSize(40, 30)},
        {"frame wider than the canvas", gif(40, 30, 0, 0, 41, 30), std::nullopt},
        {"frame pushed off the bottom", gif(40, 30, 0, 1, 40, 30), std::nullopt},
        {"empty canvas", gif(0, 30, 0, 0, 0, 30), std::nullopt},
        {"second frame outside", gif(40, 30, 0, 0, 40, 30).chopped(1) + QByteArray(1, '\x2C') + le16(0) + le16(0)
                                     + le16(400) + le16(30) + QByteArray("\0\x02\x02\x44\x01\x00;", 8),
         std::nullopt},
        {"cut short inside the frame descriptor", gif(40, 30, 0, 0, 40, 30).left(25), QSize(40, 30)},
        {"not a GIF", QByteArray("GIF90a-------------"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("x.gif"));
        writeFile(path, c.bytes);
        EXPECT_EQ(GifStructure::canvasIfFramesFit(ReadOnlyFile::open(path)), c.expected);
    }
}

// Runs only as the child of Decoders.HostileHeadersAreRefusedQuicklyWithLittleMemory:
// every decode path on one file, under an address-space limit; one line per
// path ("name refused milliseconds"), then the peak memory it added.
TEST(DecoderChildProcess, RunsEveryPathOnOneFile)
{
    const QString path = qEnvironmentVariable("LUMVEX_DECODER_CHILD_FILE");
    const QString report = qEnvironmentVariable("LUMVEX_DECODER_CHILD_REPORT");
    ASSERT_FALSE(path.isEmpty() || report.isEmpty()) << "only run by the hostile-header test";
    // The cache lies beside the report, in the parent's temporary folder. It is built before the
    // baseline is read, so its own set-up is not counted as decoding memory.
    ThumbnailCache cache(QFileInfo(report).dir().filePath(QStringLiteral("cache")));
    // VmHWM is the highest resident size so far, so the growth after this point is what the decode
    // paths added to the peak.
    const qint64 baseline = rssKiB("VmHWM:");
    rlimit limit{};
    // The limit is what the process has already mapped plus 1 GiB, turned from KiB into bytes.
    // With 500000 KiB mapped it is (500000 + 1048576) × 1024 = 1585741824 bytes.
    limit.rlim_cur = limit.rlim_max = rlim_t(rssKiB("VmSize:") + 1024 * 1024) * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);

    // Each function returns true when the file was refused. The thumbnail path must also leave
    // nothing in the memory cache.
    const std::pair<const char*, std::function<bool()>> paths[] = {
        {"size", [&] { return !ImageMetadata::pixelSizeOf(path); }},
        {"oriented-size", [&] { return !ImageMetadata::orientedPixelSizeOf(path); }},
        {"thumbnail", [&] { return !cache.thumbnailFor(path, 1.0, 240) && cache.memoryCacheCount() == 0; }},
        {"full-image", [&] { return !ImageLoader::loadFullImage(path, 6000); }},
        {"opened-for-editing", [&] { return !VipsDecoder::openImage(path); }},
    };
    QByteArray lines;
    for (const auto& [name, refused] : paths) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = refused();
        // The parent splits on single spaces and reads words 1 and 2, which is why the path names
        // use hyphens.
        lines += QByteArray(name) + ' ' + (ok ? "refused" : "ACCEPTED") + ' ' + QByteArray::number(timer.elapsed())
                 + '\n';
    }
    lines += "peak-added-MiB " + QByteArray::number((rssKiB("VmHWM:") - baseline) / 1024) + '\n';
    // Written after every path has returned, so a child that dies on the way leaves no report.
    writeFile(report, lines);
}

TEST(Decoders, HostileHeadersAreRefusedQuicklyWithLittleMemory)
{
    QTemporaryDir dir;
    for (const Bomb& bomb : bombs()) {
        SCOPED_TRACE(bomb.name);
        EXPECT_LT(bomb.bytes.size(), 300);
        const QString file = dir.filePath(QString::fromUtf8(bomb.name));
        const QString report = dir.filePath(QStringLiteral("report.txt"));
        // The report's name is the same for every case; a leftover one could pass for the answer
        // of a child that wrote nothing.
        QFile::remove(report);
        writeFile(file, bomb.bytes);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMVEX_DECODER_CHILD_FILE"), file);
        env.insert(QStringLiteral("LUMVEX_DECODER_CHILD_REPORT"), report);
        // glibc reserves address space for each malloc arena, and that counts towards the child's
        // limit. Two arenas keep the number of threads from using it up.
        env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("2"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same test program again, narrowed to the one child test.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DecoderChildProcess.RunsEveryPathOnOneFile")});
        if (!child.waitForFinished(10000)) {
            child.kill();
            // After the kill the process is waited for, so that it has ended before the QProcess
            // is destroyed.
            child.waitForFinished();
            ADD_FAILURE() << "no answer within 10 s";
            continue;
        }
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        const QList<QByteArray> lines = readFile(report).trimmed().split('\n');
        // Five paths and the memory line; trimming the final newline avoids an empty seventh
        // entry.
        ASSERT_EQ(lines.size(), 6) << readFile(report).toStdString();
        for (const QByteArray& line : lines.mid(0, 5)) {
            const QList<QByteArray> parts = line.split(' ');
            SCOPED_TRACE(line.toStdString());
            // value() gives an empty array for a missing word, so a malformed line fails the
            // comparison instead of reading out of range.
            EXPECT_EQ(parts.value(1), "refused");
            EXPECT_LT(parts.value(2).toInt(), 2000);
        }
        EXPECT_LT(lines[5].split(' ').value(1).toInt(), 300) << lines[5].toStdString();
    }
}

// The same ceilings leave real pictures alone, large ones included.
TEST(Decoders, PicturesWithinTheCeilingStillDecode)
{
    QTemporaryDir dir;
    const QString wide = dir.filePath(QStringLiteral("panorama.jpg"));
    vips::VImage::black(20000, 500).jpegsave(QFile::encodeName(wide).constData());
    EXPECT_EQ(ImageMetadata::pixelSizeOf(wide), QSize(20000, 500));
    const auto thumbnail = ThumbnailCache::generateThumbnail(wide, 240);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width(), 240);

    const QString animated = dir.filePath(QStringLiteral("inside.gif"));
    // The frame ends exactly on the canvas edges, 10 + 30 = 40 and 5 + 25 = 30, and the decoded
    // picture has the canvas's size, not the frame's.
    writeFile(animated, gif(40, 30, 10, 5, 30, 25));
    EXPECT_EQ(ImageMetadata::pixelSizeOf(animated), QSize(40, 30));
    const auto frame = ImageLoader::loadFullImage(animated, 6000);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), QSize(40, 30));

    const QString drawing = dir.filePath(QStringLiteral("drawing.svg"));
    writeFile(drawing, svg(100000, 50000)); // 5 GP as declared, drawn at the size asked for
    EXPECT_FALSE(ImageMetadata::pixelSizeOf(drawing));
    // 450 megapixels as declared is accepted where 5 gigapixels was not.
    writeFile(drawing, svg(30000, 15000));
    EXPECT_EQ(ImageMetadata::pixelSizeOf(drawing), QSize(30000, 15000));
    const auto drawn = ThumbnailCache::generateThumbnail(drawing, 240);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->size(), QSize(240, 120));
}

// Cancelling stops libvips' own pixel work, not only the waits around it.
// libvips asks from the calling thread between the pieces it computes, and
// only while pieces are left: on a busy machine its workers can finish this
// small picture before that thread runs again, and then nobody was asked.
// So each case runs until libvips did ask while it worked, and an answer
// given then must stop the work.
TEST(Decoders, CancellationStopsTheLibvipsWork)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.png"));
    vips::VImage::xyz(3000, 2000).cast(VIPS_FORMAT_UCHAR).pngsave(QFile::encodeName(path).constData());
    constexpr int kTries = 20;

    // Not cancelled by the two checks before the pixel work starts; cancelled
    // as soon as libvips asks while it works.
    bool askedWhileWorking = false;
    for (int i = 0; i < kTries && !askedWhileWorking; ++i) {
        std::atomic_int asked{0};
        // The counter is read before it is raised: the first two questions see 0 and 1 and get
        // "no", the third sees 2 and gets "yes".
        const auto cancelOnceRunning = [&asked] { return asked++ >= 2; };
        const bool decoded = VipsDecoder::decodeFile(path, 240, cancelOnceRunning).has_value();
        askedWhileWorking = asked.load() > 2;
        // A decode that finished without a third question proves nothing and is tried again; only
        // one that finished despite a "yes" is a failure.
        EXPECT_FALSE(decoded && askedWhileWorking) << "try " << i;
    }
    EXPECT_TRUE(askedWhileWorking);
    EXPECT_TRUE(VipsDecoder::decodeFile(path, 240, [] { return false; }));

    // The check given when opening stops the work of what is made from the
    // image, here a smaller copy converted without a check of its own.
    CancellationToken token;
    const auto control = VipsDecoder::openImage(path, token);
    ASSERT_TRUE(control);
    // Shows that the same conversion succeeds while the token is not cancelled, so a later refusal
    // comes from the cancelling.
    EXPECT_TRUE(VipsDecoder::toQImage(control->resize(0.1)));
    askedWhileWorking = false;
    for (int i = 0; i < kTries && !askedWhileWorking; ++i) {
        std::atomic_int asked{0};
        const auto opened = VipsDecoder::openImage(path, [&asked, token] {
            ++asked;
            return token.isCancelled();
        });
        ASSERT_TRUE(opened);
        token.cancel();
        // libvips computes pixels on demand, so the resize runs inside toQImage, after the cancel.
        // toQImage is given no check here, which leaves the one handed to openImage to stop it.
        const bool converted = VipsDecoder::toQImage(opened->resize(0.1)).has_value();
        askedWhileWorking = asked.load() > 0;
        EXPECT_FALSE(converted && askedWhileWorking) << "try " << i;
    }
    EXPECT_TRUE(askedWhileWorking);
}

namespace {

// A HEIC whose embedded thumbnail (longer side `thumbnailSide`) is coloured
// differently from its picture, so a decode shows which one it used.
bool writeHeicWithThumbnail(const QString& path, QSize size, QColor picture, int thumbnailSide, QColor thumbnail)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // Without an HEVC encoder the function returns false before any image is made, so the context
    // is all there is to free.
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        return false;
    }
    heif_encoder_set_lossy_quality(encoder, 80);
    auto filled = [&](QColor colour) {
        heif_image* image = nullptr;
        heif_image_create(size.width(), size.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
        heif_image_add_plane(image, heif_channel_interleaved, size.width(), size.height(), 8);
        int stride = 0;
        uint8_t* p = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // Rows are stepped by the plane's stride, which may be larger than three bytes
                // times the width.
                p[y * stride + x * 3] = uint8_t(colour.red());
                p[y * stride + x * 3 + 1] = uint8_t(colour.green());
                p[y * stride + x * 3 + 2] = uint8_t(colour.blue());
            }
        return image;
    };
    heif_image* main = filled(picture);
    heif_image* small = filled(thumbnail);
    heif_image_handle* handle = nullptr;
    heif_image_handle* thumbHandle = nullptr;
    // The chain stops at the first failure, leaving the later handles null; the releases below run
    // either way.
    bool ok = heif_context_encode_image(context, main, encoder, nullptr, &handle).code == heif_error_Ok
              && heif_context_encode_thumbnail(context, small, handle, encoder, nullptr, thumbnailSide, &thumbHandle)
                         .code
                     == heif_error_Ok
              && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    heif_image_handle_release(thumbHandle);
    heif_image_handle_release(handle);
    heif_image_release(small);
    heif_image_release(main);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

// Allows a difference of up to 23 in each channel, for what lossy encoding and resampling change.
bool nearColour(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
           && std::abs(a.blue() - b.blue()) < 24;
}

} // namespace

TEST(Decoders, HeifThumbnailStandsInWhenLargeEnough)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("phone.heic"));
    // The two colours lie 190, 140 and 160 apart by channel, far beyond nearColour's tolerance, so
    // a pixel cannot match both.
    const QColor picture(30, 60, 200), thumbnail(220, 200, 40);
    ASSERT_TRUE(writeHeicWithThumbnail(path, QSize(640, 480), picture, 320, thumbnail)) << "no HEVC encoder";
    const auto input = ImageInput::open(path);
    ASSERT_TRUE(input);
    EXPECT_EQ(VipsDecoder::readHeader(*input, true)->size, QSize(640, 480));
    // A decode the thumbnail serves reserves for the thumbnail's size only.
    EXPECT_LT(VipsDecoder::estimatedDecodeBytes(*input, QSize(640, 480), 240),
              VipsDecoder::estimatedDecodeBytes(*input, QSize(640, 480), 6000));

    // One pixel beyond the thumbnail's 320 switches the source. The height at 321 is 321 × 480 /
    // 640 = 240.75, rounded to 241; at 6000 the picture keeps its own size and is not enlarged.
    const struct {
        int maxPixelSize;
        QSize size;
        QColor colour;
    } cases[] = {
        {240, QSize(240, 180), thumbnail}, // the 320-wide thumbnail is enough
        {321, QSize(321, 241), picture},   // too small now: the picture itself
        {6000, QSize(640, 480), picture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxPixelSize);
        const auto image = VipsDecoder::decodeFile(path, c.maxPixelSize);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.size);
        EXPECT_TRUE(nearColour(image->pixelColor(image->width() / 2, image->height() / 2), c.colour));
    }
}

TEST(Decoders, EveryFormatDecodesOnEveryPath)
{
    QTemporaryDir dir;
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    QStringList files;
    for (const char* format : {"png", "bmp", "tiff", "webp", "jpeg"}) {
        files << dir.filePath(QStringLiteral("a.") + QLatin1String(format));
        ASSERT_TRUE(image.save(files.last(), format)) << format;
    }
    // Adding a vector adds one number to each band. The sum is no longer 8-bit, hence the cast
    // before writing; libvips picks the format from the file's suffix.
    const vips::VImage red
        = vips::VImage::black(60, 40, vips::VImage::option()->set("bands", 3)) + std::vector<double>{200, 30, 40};
    for (const char* name : {"b.heic", "b.gif"}) {
        files << dir.filePath(QString::fromLatin1(name));
        red.cast(VIPS_FORMAT_UCHAR).write_to_file(QFile::encodeName(files.last()).constData());
    }
    files << dir.filePath(QStringLiteral("c.svg"));
    writeFile(files.last(), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"40\">"
                            "<rect width=\"60\" height=\"40\" fill=\"rgb(200,30,40)\"/></svg>");
    ThumbnailCache cache(dir.filePath(QStringLiteral("cache")));
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(ImageMetadata::pixelSizeOf(path), QSize(60, 40));
        const auto full = ImageLoader::loadFullImage(path, 6000);
        ASSERT_TRUE(full);
        EXPECT_EQ(full->size(), QSize(60, 40));
        EXPECT_TRUE(nearColour(full->pixelColor(30, 20), QColor(200, 30, 40)));
        // A bound of 30 is half the long side, so every format must come out at exactly 30 × 20.
        const auto thumbnail = cache.thumbnailFor(path, 1.0, 30);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->size(), QSize(30, 20));
    }
}

// A JPEG decoded for a target two to sixteen times smaller goes through the
// decoder's own DCT shrink: the same size, orientation and colours as
// libvips's own thumbnail of the file.
TEST(Decoders, ShrunkJpegDecodesMatchTheLibraryThumbnail)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    // Red on the left, blue on the right, a soft ramp down; shown turned a
    // quarter clockwise.
    const vips::VImage x = vips::VImage::xyz(2400, 1600).extract_band(0);
    const vips::VImage y = vips::VImage::xyz(2400, 1600).extract_band(1);
    const vips::VImage left = (x < 1200).ifthenelse(255, 0);
    // The bands are red on the left half, a green ramp from 0 to just under 120 going down, and
    // blue on the right half. copy() gives an image whose metadata can be set.
    vips::VImage rgb = left.bandjoin(y / 1600 * 120).bandjoin(255 - left).cast(VIPS_FORMAT_UCHAR).copy();
    rgb.set("orientation", 6);
    rgb.jpegsave(QFile::encodeName(path).constData(), vips::VImage::option()->set("Q", 95));

    // The file is stored as 2400 × 1600 but shown as 1600 × 2400, and the bound applies to the
    // turned picture: for 1000 the width is 1600 × 1000 / 2400 = 666.7, rounded to 667. The 2400
    // case needs no shrinking.
    const struct {
        int maxPixelSize;
        QSize size;
    } cases[] = {{1000, {667, 1000}}, {500, {333, 500}}, {250, {167, 250}}, {2400, {1600, 2400}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxPixelSize);
        const auto image = VipsDecoder::decodeFile(path, c.maxPixelSize);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.size);
        // Turned: what was on the left is on top.
        EXPECT_TRUE(nearColour(image->pixelColor(image->width() / 2, image->height() / 8), QColor(255, 60, 0)))
            << image->pixelColor(image->width() / 2, image->height() / 8).name().toStdString();
        // Seven eighths down corresponds to stored x = 2100, in the blue half. The middle column
        // corresponds to stored y = 800, where the ramp is 800 / 1600 × 120 = 60.
        EXPECT_TRUE(nearColour(image->pixelColor(image->width() / 2, image->height() * 7 / 8), QColor(0, 60, 255)));

        // Equal width and height make a square box, the same rule as a bound on the longer side;
        // VIPS_SIZE_DOWN prevents enlarging.
        const vips::VImage reference = vips::VImage::thumbnail(
            QFile::encodeName(path).constData(), c.maxPixelSize,
            vips::VImage::option()->set("height", c.maxPixelSize)->set("size", VIPS_SIZE_DOWN));
        ASSERT_EQ(QSize(reference.width(), reference.height()), c.size);
        const vips::VImage packed = reference.extract_band(0, vips::VImage::option()->set("n", 3));
        size_t length = 0;
        // The buffer has no padding between rows, so a pixel starts at (y × width + x) × 3. It
        // belongs to the caller and is released with g_free below.
        void* bytes = packed.write_to_memory(&length);
        ASSERT_EQ(length, size_t(c.size.width()) * size_t(c.size.height()) * 3);
        const auto* theirs = static_cast<const uchar*>(bytes);
        // Away from the sharp red-blue edge, where any two resamplers differ.
        double sum = 0;
        qint64 count = 0;
        const int edge = c.size.height() / 2;
        for (int yy = 0; yy < c.size.height(); ++yy) {
            // Leaves out an eighth of the height on either side of the edge: for 1000 rows, 376 to
            // 624.
            if (std::abs(yy - edge) < c.size.height() / 8)
                continue;
            for (int xx = 0; xx < c.size.width(); ++xx) {
                const QRgb p = image->pixel(xx, yy);
                const uchar* t = theirs + (size_t(yy) * c.size.width() + xx) * 3;
                sum += std::abs(qRed(p) - t[0]) + std::abs(qGreen(p) - t[1]) + std::abs(qBlue(p) - t[2]);
                count += 3;
            }
        }
        g_free(bytes);
        // The mean over all compared channel values, so single pixels may differ by more while a
        // general shift in colour or position fails.
        EXPECT_LE(sum / count, 2.0);
    }
}
