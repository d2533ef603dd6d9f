#include "Editing/FullSizeDecoder.h"
#include "Editing/WatermarkRenderer.h"
#include "Models/WatermarkSettings.h"
#include "Services/FolderScanner.h"
#include "Services/ThumbnailCache.h"
#include "Services/ViewerImageLoader.h"
#include "Utilities/VipsDecoder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <vips/vips8>

#include <variant>

using namespace TestSupport;

namespace {

// The bounds every entry point is asked for: none reaches the long side,
// the first ones are smaller than a JPEG block.
constexpr int kThinBounds[] = {1, 7, 240, 2048};

QByteArray thinSize(QSize size)
{
    return QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
}

// One line per entry point and bound: "entry bound WxH", or "entry bound
// none" when it gave nothing.
QByteArray decodeEveryWay(const QString& path)
{
    QByteArray lines;
    auto note = [&lines](const char* entry, int bound, std::optional<QSize> size) {
        lines += QByteArray(entry) + ' ' + QByteArray::number(bound) + ' ' + (size ? thinSize(*size) : "none") + '\n';
    };
    auto sizeOf = [](const std::optional<QImage>& image) -> std::optional<QSize> {
        return image && !image->isNull() ? std::optional<QSize>(image->size()) : std::nullopt;
    };
    const std::optional<ImageRecord> record = FolderScanner::recordFor(path);
    for (const int bound : kThinBounds) {
        note("fitted", bound, sizeOf(VipsDecoder::decodeFile(path, bound)));
        note("fitted-rgb32", bound,
             sizeOf(VipsDecoder::decodeFile(path, bound, {}, VipsDecoder::PixelLayout::Rgb32)));
        const auto bounded = FullSizeDecoder::decodeBounded(path, bound);
        if (const auto* picture = std::get_if<DecodedPicture>(&bounded))
            note("bounded", bound, QSize(picture->image.width(), picture->image.height()));
        else
            note("bounded", bound, std::nullopt);
        note("thumbnail", bound, sizeOf(ThumbnailCache::generateThumbnail(path, bound)));

        // The viewer's reduced picture for a canvas of bound × bound.
        ViewerImageLoader loader;
        QObject context;
        std::optional<ViewerImageLoader::Image> shown;
        loader.show(record ? ViewerImageKey::of(*record) : ViewerImageKey{path}, &context,
                    [&shown](const ViewerImageLoader::Image& image) { shown = image; }, QSize(bound, bound));
        waitUntil([&] {
            QCoreApplication::processEvents();
            return shown.has_value();
        });
        note("preview", bound, shown && *shown ? std::optional<QSize>((*shown)->image().size()) : std::nullopt);
    }
    // A logo as wide as a fifth of a photo.
    QImage photo(1200, 800, QImage::Format_RGB32);
    photo.fill(Qt::white);
    WatermarkLayer logo;
    logo.kind = WatermarkLayerKind::image;
    logo.imagePath = path;
    WatermarkRenderer::apply(photo, {logo});
    lines += "logo drawn\n";
    return lines;
}

} // namespace

// Runs only as the child of the ThinPictures tests.
TEST(ThinPictureChildProcess, DecodesEveryWay)
{
    const QString path = qEnvironmentVariable("LUMVEX_THIN_CHILD_FILE");
    const QString report = qEnvironmentVariable("LUMVEX_THIN_CHILD_REPORT");
    if (path.isEmpty() || report.isEmpty())
        GTEST_SKIP() << "only run by the thin-picture test";
    writeFile(report, decodeEveryWay(path));
}

namespace {

// Pictures one or a few pixels across, in every format that shrinks while
// it loads, decoded with every bound through every entry point. A shrink
// larger than the short side made libvips abort the whole program, so each
// file is decoded in a child process: an abort fails the case, not the run.
// One test a format, so the formats run side by side.
void decodeThinPictures(const char* format, const QList<QSize>& sizes)
{
    QTemporaryDir dir;
    struct Case {
        const char* format;
        QSize size;
    };
    QList<Case> cases;
    for (const QSize size : sizes)
        cases.append({format, size});

    int heicWritten = 0;
    for (const Case& c : cases) {
        const QByteArray name = c.format + QByteArray("-") + thinSize(c.size);
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(QString::fromLatin1(name + '.' + c.format));
        try {
            const vips::VImage grey = (vips::VImage::black(c.size.width(), c.size.height(),
                                                           vips::VImage::option()->set("bands", 3))
                                       + 120)
                                          .cast(VIPS_FORMAT_UCHAR)
                                          .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
            grey.write_to_file(QFile::encodeName(path).constData());
        } catch (const vips::VError&) {
            vips_error_clear();
            // Only an encoder that cannot make the size is let off.
            ASSERT_EQ(QByteArray(c.format), "heic");
            continue;
        }
        if (QByteArray(c.format) == "heic")
            ++heicWritten;

        const QString report = dir.filePath(QStringLiteral("report.txt"));
        QFile::remove(report);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMVEX_THIN_CHILD_FILE"), path);
        env.insert(QStringLiteral("LUMVEX_THIN_CHILD_REPORT"), report);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ThinPictureChildProcess.DecodesEveryWay")});
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            ADD_FAILURE() << "no answer within 60 s";
            continue;
        }
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAll().toStdString();
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        const QList<QByteArray> lines = readFile(report).trimmed().split('\n');
        ASSERT_EQ(lines.size(), std::size(kThinBounds) * 5 + 1) << readFile(report).toStdString();
        EXPECT_EQ(lines.last(), "logo drawn");
        for (const QByteArray& line : lines.mid(0, lines.size() - 1)) {
            SCOPED_TRACE(line.toStdString());
            const QList<QByteArray> parts = line.split(' ');
            ASSERT_EQ(parts.size(), 3);
            const int bound = parts[1].toInt();
            const QList<QByteArray> sides = parts[2].split('x');
            // A picture every time, never larger than asked, its long side
            // as long as the bound allows and its short side at least a pixel.
            ASSERT_EQ(sides.size(), 2);
            const QSize got(sides[0].toInt(), sides[1].toInt());
            const int longest = std::max(c.size.width(), c.size.height());
            EXPECT_GE(std::min(got.width(), got.height()), 1);
            EXPECT_EQ(std::max(got.width(), got.height()), std::min(bound, longest));
            if (got.width() != got.height()) {
                EXPECT_EQ(got.width() > got.height(), c.size.width() > c.size.height());
            }
        }
    }
    if (QByteArray(format) == "heic") {
        EXPECT_GT(heicWritten, 0) << "no HEVC encoder: HEIF cases not run";
    }
}

} // namespace

TEST(ThinPictures, JpegDecodesOnEveryPathWithoutStoppingTheProgram)
{
    decodeThinPictures("jpg", {QSize(1, 20000), QSize(20000, 1), QSize(3, 20000), QSize(20000, 3), QSize(1, 32767),
                               QSize(1, 1)});
}

// One that never shrinks while it loads, through the same paths.
TEST(ThinPictures, PngDecodesOnEveryPathWithoutStoppingTheProgram)
{
    decodeThinPictures("png", {QSize(3, 20000)});
}

// WebP stops at 16383 pixels a side.
TEST(ThinPictures, WebpDecodesOnEveryPathWithoutStoppingTheProgram)
{
    decodeThinPictures("webp", {QSize(1, 16383), QSize(16383, 1), QSize(3, 16383), QSize(16383, 3), QSize(1, 1)});
}

// The HEVC encoder stops at a few thousand pixels a side.
TEST(ThinPictures, HeifDecodesOnEveryPathWithoutStoppingTheProgram)
{
    decodeThinPictures("heic", {QSize(1, 2000), QSize(2000, 1), QSize(3, 4000), QSize(4000, 3), QSize(1, 1)});
}
