/*
 * Checks that a failed batch item reports the reason that fits its cause: damage, wrong content,
 * an unknown camera, an unsupported layout or lack of memory. One test writes small broken or
 * unusual files, runs a real batch of one picture over each and compares the message in the
 * result. The other passes library error texts straight to the function that reads them, without
 * any file. The batch test runs under a temporary home, so it leaves the user's own alone.
 */
#include "Services/BatchFailureReason.h"

#include "Editing/EditFixtures.h"
#include "Services/BatchProcessor.h"
#include "TempHome.h"
#include "TestSupport.h"
#include "Utilities/DngFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <new>

namespace {

// A small uncompressed TIFF of any layout, with the camera it names.
bool writeTiffLayout(const QString& path, int bitsPerSample, int samples, int photometric, const char* make = nullptr,
                     const char* model = nullptr)
{
    // The handler is global to libtiff, so warnings stay silent for the rest of the process. The
    // odd layouts written here could otherwise fill the test output.
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    const int w = 16, h = 8;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // Rows per strip equals the height, so the whole picture is one strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    if (make)
        TIFFSetField(tif, TIFFTAG_MAKE, make);
    if (model)
        TIFFSetField(tif, TIFFTAG_MODEL, model);
    // The scanline size is worked out from the tags, so it can be asked for only after they are
    // set. At 24 bits and one sample a row of 16 pixels takes 48 bytes; at 3 bits and three
    // samples it takes 144 bits, or 18 bytes.
    std::vector<uint8_t> row(size_t(TIFFScanlineSize(tif)), 0x80);
    bool ok = true;
    for (int y = 0; y < h && ok; ++y)
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    // Skipped after a failed row, but the file is closed either way, so the handle never leaks.
    ok = ok && TIFFWriteDirectory(tif);
    TIFFClose(tif);
    return ok;
}

class BatchFailureReasonTest : public ::testing::Test {
protected:
    // Must stay declared before home, which is built from its path; members are initialised in the
    // order of declaration.
    QTemporaryDir dir;
    TempHome home{dir.filePath(QStringLiteral("home"))};

    QString path(const QString& name) const { return dir.filePath(name); }

    BatchSummary runOne(const QString& file, BatchProcessor::StageHook hook = {})
    {
        ImageRecord r;
        r.path = file;
        r.filename = QFileInfo(file).fileName();
        BatchSettings s;
        // Naming a format makes the batch decode and encode the picture. With the original format
        // a plain file would just be copied, and a damaged one could go through unnoticed.
        s.format = BatchSettings::OutputFormat::png;
        BatchProcessor::Options options;
        options.hook = std::move(hook);
        return BatchProcessor::run({r}, s, {}, {}, options);
    }
};

} // namespace

// Each failure of a batch names its own reason: a damaged file is not taken
// for a camera the RAW decoder does not know, nor an unsupported layout or a
// want of memory for damage.
TEST_F(BatchFailureReasonTest, EachKindOfFailureNamesItsOwnReason)
{
    // Noise hardly compresses, so half of the PNG's bytes really lack part of the picture.
    const vips::VImage noise = vips::VImage::gaussnoise(120, 90, vips::VImage::option()->set("sigma", 60.0))
                                   .cast(VIPS_FORMAT_UCHAR);
    EditFixtures::save(noise, path(QStringLiteral("whole.png")));
    const QByteArray png = TestSupport::readFile(path(QStringLiteral("whole.png")));

    struct Row {
        const char* name;
        // Writes the row's file at the given path and returns false if that fails, which ends the
        // test at once.
        std::function<bool(const QString&)> make;
        QString reason; // empty: the picture goes through
        bool outOfMemory = false;
    };
    // The returned function holds its own copy of the content, because it runs later, when the
    // rows are walked.
    const auto bytes = [](const QByteArray& content) {
        return [content](const QString& p) {
            TestSupport::writeFile(p, content);
            return true;
        };
    };
    const QList<Row> rows{
        {"cut.png", bytes(png.left(png.size() / 2)), QStringLiteral("无法读取：文件不完整或已损坏")},
        {"notes.png", bytes("shopping list: milk, eggs\n"),
         QStringLiteral("无法读取：这不是图片文件，或扩展名和实际格式不符")},
        // A TIFF-structured RAW of a camera LibRaw does not know.
        {"IMG_0001.CR2", [](const QString& p) { return writeTiffLayout(p, 8, 3, PHOTOMETRIC_RGB, "Zorbix", "Z-1000"); },
         QStringLiteral("无法读取：RAW 解码器不支持这款相机（Zorbix Z-1000）")},
        {"camera.dng", [](const QString& p) { return DngFixture::writeDng(p); }, QString()},
        // The same camera file cut inside its sensor data: damaged.
        {"cut.dng",
         [](const QString& p) {
             if (!DngFixture::writeDng(p))
                 return false;
             const QByteArray whole = TestSupport::readFile(p);
             // Cuts 12000 bytes off the end, so the start of the file stays as it was written.
             TestSupport::writeFile(p, whole.left(whole.size() - 12000));
             return true;
         },
         QStringLiteral("无法读取：文件不完整或已损坏")},
        // Layouts the TIFF loader does not take.
        {"grey24.tif", [](const QString& p) { return writeTiffLayout(p, 24, 1, PHOTOMETRIC_MINISBLACK); },
         QStringLiteral("无法读取：不支持这张图片的存储方式（位深、通道或压缩方式）")},
        {"rgb3.tif", [](const QString& p) { return writeTiffLayout(p, 3, 3, PHOTOMETRIC_RGB); },
         QStringLiteral("无法读取：不支持这张图片的存储方式（位深、通道或压缩方式）")},
        // No memory left while the picture is worked on.
        {"big.png", bytes(png), QStringLiteral("内存不足，无法处理这张图片"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = path(QString::fromUtf8(row.name));
        ASSERT_TRUE(row.make(file));
        BatchProcessor::StageHook hook;
        if (row.outOfMemory) {
            // The file of this row is whole, so the exception thrown at the decoding stage is the
            // sole cause of failure. The batch must turn it into an item result instead of letting
            // it escape.
            hook = [](BatchProcessor::Stage stage, const QString&) {
                if (stage == BatchProcessor::Stage::decoding)
                    throw std::bad_alloc();
            };
        }
        const BatchSummary summary = runOne(file, hook);
        // An assertion that stops the test, since front() on an empty list is undefined.
        ASSERT_EQ(summary.results.size(), 1);
        const BatchItemResult& result = summary.results.front();
        // A result without a message reads as an empty string here, which is how rows that should
        // succeed are written.
        EXPECT_EQ(result.errorMessage.value_or(QString()), row.reason);
        // An output path must be there exactly when no reason is expected, so a failure can't also
        // claim a file.
        EXPECT_EQ(result.outputPath.has_value(), row.reason.isEmpty());
    }
}

// What the libraries say, in their own words, read as a reason.
TEST(BatchFailureReason, LibraryTextsNameMemoryAndLayoutsOnly)
{
    const QString memory = BatchFailureReason::outOfMemory();
    const QString layout = BatchFailureReason::unsupportedLayout();
    struct Row {
        const char* text;
        std::optional<QString> reason;
    };
    // The word "unsupported" alone doesn't decide: an unsupported marker type gives no reason,
    // while an unsupported JPEG process counts as a layout. Texts about truncated or unreadable
    // data, and an empty text, give no reason either.
    const QList<Row> rows{
        {"vips_tracked_malloc: out of memory --- size == 48MB\n", memory},
        {"VipsJpeg: Insufficient memory (case 4)", memory},
        {"heifload: Memory allocation error", memory},
        {"tiff2vips: unsupported tiff image type\n", layout},
        {"tiff2vips: subsampled images not supported", layout},
        {"tiff2vips: samples_per_pixel not a whole number of bytes", layout},
        {"TIFFReadDirectory: Compression scheme 12345 is not implemented", layout},
        {"VipsJpeg: Premature end of JPEG file", std::nullopt},
        {"VipsJpeg: Unsupported marker type 0x3e", std::nullopt},
        {"VipsJpeg: Unsupported JPEG process: SOF type 0xc3", layout},
        {"pngload: libpng read error", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BatchFailureReason::fromLibraryText(QString::fromUtf8(row.text)), row.reason) << row.text;
}
