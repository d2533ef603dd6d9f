#include "Editing/ImageEncoder.h"

#include "Editing/FullSizeDecoder.h"
#include "Editing/EditFixtures.h"
#include "Platform/PosixFile.h"
#include "Services/FileOperationsFixture.h"
#include "TestSupport.h"
#include "Utilities/SystemErrorText.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace EditFixtures;

class ImageEncoderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    std::optional<QString> encodeTo(const DecodedPicture& picture, ImageEncoder::Type type, const QString& target)
    {
        const int fd = ::open(target.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        auto error = ImageEncoder::encode(picture.image, picture.metadata, type, fd, target);
        EXPECT_EQ(::close(fd), 0);
        return error;
    }
};

std::string magicOf(const QString& path)
{
    const QByteArray head = TestSupport::readFile(path).left(12);
    if (head.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (head.startsWith("\x89PNG"))
        return "png";
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return "webp";
    if (head.startsWith("II*") || head.startsWith("MM\0*"))
        return "tiff";
    if (head.startsWith("BM"))
        return "bmp";
    if (head.mid(4, 4) == "ftyp")
        return head.mid(8, 4).toStdString();
    return "?";
}

TEST_F(ImageEncoderTest, EveryTypeIsWrittenUprightWithTheSourcesMetadata)
{
    writeTurnedGeotaggedJpeg(path(QStringLiteral("src.jpg")), 120, 60);
    auto decoded = FullSizeDecoder::decode(path(QStringLiteral("src.jpg")));
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(decoded));
    const DecodedPicture& picture = std::get<DecodedPicture>(decoded);
    const QByteArray profile = srgbProfile();

    struct Case {
        const char* extension;
        const char* magic;
        bool metadata;
    };
    for (const Case& c : {Case{"jpg", "jpeg", true}, Case{"jpeg", "jpeg", true}, Case{"png", "png", true},
                          Case{"heic", "heic", true}, Case{"heif", "heic", true}, Case{"webp", "webp", true},
                          Case{"tiff", "tiff", true}, Case{"tif", "tiff", true}, Case{"bmp", "bmp", false},
                          Case{"avif", "avif", true}, Case{"gif", "jpeg", true}}) {
        const QString ext = QString::fromLatin1(c.extension);
        const ImageEncoder::Type type = ImageEncoder::typeForExtension(ext);
        if (!ImageEncoder::canWrite(type)) {
            ADD_FAILURE() << "cannot write " << c.extension;
            continue;
        }
        const QString out = path(QStringLiteral("out.") + ext);
        const auto error = encodeTo(picture, type, out);
        ASSERT_FALSE(error) << c.extension << ": " << error->toStdString();
        EXPECT_EQ(magicOf(out), c.magic) << c.extension;

        // Written files are sources of later edits too.
        auto again = FullSizeDecoder::decode(out);
        ASSERT_TRUE(std::holds_alternative<DecodedPicture>(again)) << c.extension;
        const vips::VImage written = std::get<DecodedPicture>(again).image;
        EXPECT_EQ(written.width(), 60) << c.extension;
        EXPECT_EQ(written.height(), 120) << c.extension;
        EXPECT_TRUE(isRed(written, 57, 3)) << c.extension << ": not upright";
        if (!c.metadata)
            continue;
        // The profile travels with the pixels.
        ASSERT_NE(written.get_typeof(VIPS_META_ICC_NAME), 0u) << c.extension;
        size_t length = 0;
        const void* icc = written.get_blob(VIPS_META_ICC_NAME, &length);
        EXPECT_EQ(QByteArray(static_cast<const char*>(icc), qsizetype(length)), profile) << c.extension;

        const auto m = metadataOf(out);
        EXPECT_EQ(m.at("Exif.Image.Orientation"), "1") << c.extension;
        EXPECT_EQ(m.at("Exif.Photo.DateTimeOriginal"), "2024:05:01 09:30:15") << c.extension;
        EXPECT_EQ(m.at("Exif.Image.Make"), "LumvexCam") << c.extension;
        EXPECT_EQ(m.at("Exif.GPSInfo.GPSLatitude"), "31/1 14/1 0/1") << c.extension;
        EXPECT_EQ(m.at("Exif.GPSInfo.GPSLongitudeRef"), "E") << c.extension;
        EXPECT_EQ(m.at("Exif.Photo.PixelXDimension"), "60") << c.extension;
        EXPECT_EQ(m.at("Exif.Photo.PixelYDimension"), "120") << c.extension;
        EXPECT_FALSE(hasExifThumbnail(out)) << c.extension;
        if (type != ImageEncoder::Type::heic && type != ImageEncoder::Type::avif) {
            EXPECT_EQ(m.at("Xmp.tiff.Orientation"), "1") << c.extension;
            EXPECT_EQ(m.at("Xmp.xmp.CreateDate"), "2024-05-01T09:30:15") << c.extension;
        }
    }
}

TEST_F(ImageEncoderTest, FullDiskGivesTheSystemReason)
{
    TmpfsMount mount(path(QStringLiteral("small")), "size=64k");
    REQUIRE_TMPFS(mount);
    // Noise does not compress: the PNG needs more room than the volume has.
    auto noise = [](int seed) {
        return vips::VImage::gaussnoise(300, 300, vips::VImage::option()->set("sigma", 90.0)->set("seed", seed))
            .cast(VIPS_FORMAT_UCHAR);
    };
    save(noise(1).bandjoin(noise(2)).bandjoin(noise(3)).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)),
         path(QStringLiteral("noise.png")));
    auto decoded = FullSizeDecoder::decode(path(QStringLiteral("noise.png")));
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(decoded));
    const auto error = encodeTo(std::get<DecodedPicture>(decoded), ImageEncoder::Type::png,
                                mount.path() + QStringLiteral("/out.png"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith(QStringLiteral("写入文件失败："))) << error->toStdString();
    EXPECT_TRUE(error->contains(SystemErrorText::of(ENOSPC))) << error->toStdString();
}

// Every saver hears a failed write, the HEIF one too, whose library does not
// always pass it on.
TEST_F(ImageEncoderTest, EveryTypeReportsAWriteThatFails)
{
    using T = ImageEncoder::Type;
    auto noise = [](int seed) {
        return vips::VImage::gaussnoise(96, 96, vips::VImage::option()->set("sigma", 90.0)->set("seed", seed))
            .cast(VIPS_FORMAT_UCHAR);
    };
    DecodedPicture picture;
    picture.image = noise(1).bandjoin(noise(2)).bandjoin(noise(3)).copy(
        vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    for (const T type : {T::jpeg, T::png, T::webp, T::tiff, T::bmp, T::gif, T::heic, T::avif}) {
        // Every type the app offers is written (scripts/install-deps.sh
        // installs the HEVC and AV1 encoders).
        ASSERT_TRUE(ImageEncoder::canWrite(type)) << int(type);
        // Every write to /dev/full fails with "no space left".
        const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const auto error = ImageEncoder::encode(picture.image, picture.metadata, type, fd, QStringLiteral("/dev/full"));
        ::close(fd);
        ASSERT_TRUE(error) << int(type);
        EXPECT_TRUE(error->startsWith(QStringLiteral("写入文件失败："))) << int(type) << error->toStdString();
        EXPECT_TRUE(error->contains(SystemErrorText::of(ENOSPC))) << int(type) << error->toStdString();
    }
}

// An encoder built without high bit depth refuses 12 bits, or 10 too: a
// 16-bit picture is written at the most its encoder takes, and at 8 bits
// (the top byte of each value) where it takes no more, never failed.
TEST_F(ImageEncoderTest, SixteenBitPicturesGetTheMostBitsTheHeifEncoderTakes)
{
    using T = ImageEncoder::Type;
    struct RealTrialBack {
        ~RealTrialBack() { ImageEncoder::setDepthTrial({}); }
    } back;
    // Values no 8-bit picture holds.
    const vips::VImage xy = vips::VImage::xyz(64, 48);
    DecodedPicture picture;
    picture.image = vips::VImage::bandjoin(std::vector<vips::VImage>{xy[0] * 1000 + 1001, xy[1] * 900 + 3,
                                                                     vips::VImage::black(64, 48) + 40000})
                        .cast(VIPS_FORMAT_USHORT)
                        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    struct Row {
        const char* label;
        T type;
        int offered; // the most bits the stand-in encoder takes
        bool written = true;
    };
    const Row rows[] = {
        {"heic, every depth", T::heic, 12},
        {"heic without 12 bits", T::heic, 10},
        {"heic, 8 bits alone", T::heic, 8},
        {"avif, every depth", T::avif, 12},
        // Asked, not written: the AV1 encoder installed here has high bit
        // depth and aborts the process at 10 bits, which only an encoder
        // that refuses 12 is ever asked for.
        {"avif without 12 bits", T::avif, 10, false},
        {"avif, 8 bits alone", T::avif, 8},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(ImageEncoder::canWrite(row.type));
        QList<int> asked;
        ImageEncoder::setDepthTrial([&](T type, int bits) {
            EXPECT_EQ(type, row.type);
            asked << bits;
            return bits <= row.offered;
        });
        EXPECT_EQ(ImageEncoder::bitsPerChannel(row.type, true), row.offered);
        EXPECT_EQ(ImageEncoder::bitsPerChannel(row.type, false), 8);
        // Asked from the most down, and once.
        const QList<int> expected = row.offered == 12 ? QList<int>{12} : QList<int>{12, 10};
        EXPECT_EQ(asked, expected);
        if (!row.written)
            continue;
        const QString out = path(QStringLiteral("deep%1.").arg(++n) + (row.type == T::avif ? "avif" : "heic"));
        const auto error = encodeTo(picture, row.type, out);
        ASSERT_FALSE(error) << error->toStdString();
        EXPECT_EQ(asked, expected);
        const vips::VImage written = vips::VImage::new_from_file(out.toUtf8().constData());
        EXPECT_EQ(written.get_int("heif-bitdepth"), row.offered);
        // The constant blue band, at the depth the file holds: never cut off
        // at the top of 8 bits.
        const double blue = written.extract_band(2).avg();
        const double full = written.format() == VIPS_FORMAT_USHORT ? 65535 : 255;
        EXPECT_NEAR(blue / full, 40000.0 / 65535, 0.02) << blue;
    }
}

// Messages logged while a test listens.
QStringList loggedWarnings;

// libvips' error text is one for the whole process, and a HEIF load that
// succeeds leaves a note of a seek past the end of the file in it: a failed
// save logs its own reason, not that.
TEST_F(ImageEncoderTest, FailedSaveLogsItsOwnReason)
{
    save(vips::VImage::black(64, 48, vips::VImage::option()->set("bands", 3))
             .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)),
         path(QStringLiteral("a.heic")));
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(FullSizeDecoder::decode(path(QStringLiteral("a.heic")))));
    // WebP is limited to 16383 pixels a side.
    DecodedPicture tooWide;
    tooWide.image = vips::VImage::black(17000, 2, vips::VImage::option()->set("bands", 3))
                        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    loggedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { loggedWarnings << message; });
    const auto error = encodeTo(tooWide, ImageEncoder::Type::webp, path(QStringLiteral("wide.webp")));
    qInstallMessageHandler(previous);
    ASSERT_TRUE(error);
    ASSERT_EQ(loggedWarnings.size(), 1);
    EXPECT_TRUE(loggedWarnings[0].contains(QStringLiteral("webp"), Qt::CaseInsensitive)) << loggedWarnings[0].toStdString();
    EXPECT_FALSE(loggedWarnings[0].contains(QStringLiteral("seek"))) << loggedWarnings[0].toStdString();
}

} // namespace
