#include "Editing/ImageEncoder.h"

#include "Editing/FullSizeDecoder.h"
#include "Editing/EditFixtures.h"
#include "Platform/PosixFile.h"
#include "Services/FileOperationsFixture.h"
#include "TestSupport.h"
#include "Utilities/SystemErrorText.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace EditFixtures;

class ImageEncoderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    std::optional<QString> encodeTo(const DecodedPicture& picture, ImageEncoder::Type type, const QString& target,
                                    std::optional<double> quality = std::nullopt)
    {
        const int fd = ::open(target.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        auto error = ImageEncoder::encode(picture.image, picture.metadata, type, fd, target, CancellationToken::never(),
                                          quality);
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

// The JPEG's luminance table is the standard one scaled for the percent the
// batch sheet shows: 0.29 is written at 29, 0.999 at 99.
TEST_F(ImageEncoderTest, AJpegIsWrittenAtTheWholePercentItsQualityShows)
{
    const int standard[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                              14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                              18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                              49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    const auto scaledFor = [&](int percent) {
        const int scale = percent < 50 ? 5000 / percent : 200 - 2 * percent;
        QList<int> table;
        for (int base : standard)
            table << std::clamp((base * scale + 50) / 100, 1, 255);
        std::sort(table.begin(), table.end());
        return table;
    };
    const auto writtenTable = [](const QString& file) {
        const QByteArray jpeg = TestSupport::readFile(file);
        const qsizetype at = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
        QList<int> table;
        if (at < 0 || at + 5 + 64 > jpeg.size() || (jpeg[at + 4] & 0xF0) != 0)
            return table; // no 8-bit table
        for (int i = 0; i < 64; ++i)
            table << quint8(jpeg[at + 5 + i]);
        std::sort(table.begin(), table.end());
        return table;
    };
    ASSERT_NE(scaledFor(28), scaledFor(29));
    const DecodedPicture picture{EditFixtures::markedPicture(16, 16), EditMetadata()};
    const std::pair<double, int> rows[] = {{0.29, 29}, {0.57, 57}, {0.58, 58}, {0.85, 85}, {0.999, 99}, {1.0, 100}, {0.1, 10}};
    int n = 0;
    for (auto [quality, percent] : rows) {
        SCOPED_TRACE(quality);
        const QString out = path(QStringLiteral("q%1.jpg").arg(n++));
        ASSERT_FALSE(encodeTo(picture, ImageEncoder::Type::jpeg, out, quality));
        EXPECT_EQ(writtenTable(out), scaledFor(percent));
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

// A cancelled encode ends with the cancel as its reason, and the picture it
// was given is written whole by the next encode: the stop is not left on the
// picture, or on what libvips keeps of it, for the next one to trip over.
TEST_F(ImageEncoderTest, ACancelledEncodeStopsAndLeavesThePictureWritable)
{
    using T = ImageEncoder::Type;
    auto noise = [](int seed) {
        return vips::VImage::gaussnoise(640, 480, vips::VImage::option()->set("sigma", 90.0)->set("seed", seed))
            .cast(VIPS_FORMAT_UCHAR);
    };
    DecodedPicture picture;
    picture.image = noise(1).bandjoin(noise(2)).bandjoin(noise(3)).copy(
        vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    for (const T type : {T::jpeg, T::png, T::webp, T::tiff, T::gif}) {
        SCOPED_TRACE(int(type));
        const CancellationToken cancelled;
        cancelled.cancel();
        const QString stopped = path(QStringLiteral("stopped-%1").arg(int(type)));
        const int fd = ::open(stopped.toUtf8().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const auto error = ImageEncoder::encode(picture.image, picture.metadata, type, fd, stopped, cancelled);
        ::close(fd);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->contains(SystemErrorText::of(ECANCELED))) << error->toStdString();

        const QString whole = path(QStringLiteral("whole-%1").arg(int(type)));
        const auto again = encodeTo(picture, type, whole);
        EXPECT_FALSE(again) << again.value_or(QString()).toStdString();
        const vips::VImage out = vips::VImage::new_from_file(whole.toUtf8().constData());
        EXPECT_EQ(out.width(), 640);
        EXPECT_EQ(out.height(), 480);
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

// A probe program that stands in for an encoder: it notes each depth it is
// asked for, then does what its row says at 12 and at 10 bits (and at 0, the
// AV1 check): takes it, refuses it, or dies of a signal as an encoder's
// failed assertion does.
QString fakeEncoder(const QString& folder, const char* at12, const char* at10, const char* at0 = "exit 0")
{
    const QString script = folder + QStringLiteral("/encoder.sh");
    const QString text = QStringLiteral("#!/bin/sh\necho \"$2 $3\" >> '%1/asked'\ncase \"$3\" in\n"
                                        "12) %2 ;;\n10) %3 ;;\n0) %4 ;;\nesac\nexit 1\n")
                             .arg(folder, QLatin1String(at12), QLatin1String(at10), QLatin1String(at0));
    TestSupport::writeFile(script, text.toUtf8());
    EXPECT_EQ(::chmod(script.toUtf8().constData(), 0755), 0);
    ::unlink((folder + QStringLiteral("/asked")).toUtf8().constData());
    return script;
}

struct RealProbeBack {
    ~RealProbeBack() { ImageEncoder::setProbeProgram({}); }
};

// The trials run in a process of their own: an encoder that aborts there
// ends only that process, and its depth counts as refused; the most bits
// the encoder wrote are kept.
TEST_F(ImageEncoderTest, AnEncoderThatAbortsInItsProbeEndsOnlyTheProbe)
{
    using T = ImageEncoder::Type;
    const RealProbeBack back;
    constexpr const char* takes = "exit 0";
    constexpr const char* refuses = "exit 1";
    constexpr const char* aborts = "kill -ABRT $$";
    constexpr const char* crashes = "kill -SEGV $$";
    const struct {
        const char* label;
        T type;
        const char* at12;
        const char* at10;
        int bits;
        const char* asked;
    } rows[] = {
        {"refuses 12, aborts at 10", T::avif, refuses, aborts, 8, "avif 12\navif 10\n"},
        {"aborts at 12, takes 10", T::avif, aborts, takes, 10, "avif 12\navif 10\n"},
        {"crashes at 12 and at 10", T::heic, crashes, crashes, 8, "heic 12\nheic 10\n"},
        {"takes 12", T::heic, takes, aborts, 12, "heic 12\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        ImageEncoder::setProbeProgram(fakeEncoder(dir.path(), row.at12, row.at10));
        EXPECT_EQ(ImageEncoder::bitsPerChannel(row.type, true), row.bits);
        EXPECT_EQ(ImageEncoder::bitsPerChannel(row.type, true), row.bits);
        EXPECT_EQ(TestSupport::readFile(path(QStringLiteral("asked"))).toStdString(), row.asked) << "asked once, most first";
    }

    // The AV1 check dies too: AVIF is not offered, and Lumvex goes on.
    ImageEncoder::setProbeProgram(fakeEncoder(dir.path(), takes, takes, aborts));
    EXPECT_FALSE(ImageEncoder::canWrite(T::avif));
    EXPECT_TRUE(ImageEncoder::canWrite(T::heic)) << "HEVC has no such check";
    ImageEncoder::setProbeProgram(fakeEncoder(dir.path(), takes, takes, takes));
    EXPECT_TRUE(ImageEncoder::canWrite(T::avif)) << "a new program is asked anew";
}

// Lumvex's own answer to the probe, through the real encoders installed: the
// depths the child finds are those a save in this process then writes.
TEST_F(ImageEncoderTest, TheProbeProgramTriesTheRealEncoders)
{
    using T = ImageEncoder::Type;
    const RealProbeBack back;
    ImageEncoder::setProbeProgram(QStringLiteral(ENCODER_PROBE_CHILD));
    ASSERT_TRUE(ImageEncoder::canWrite(T::avif));
    DecodedPicture picture;
    picture.image = (vips::VImage::black(32, 32, vips::VImage::option()->set("bands", 3)) + 40000)
                        .cast(VIPS_FORMAT_USHORT)
                        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    for (const T type : {T::heic, T::avif}) {
        const int bits = ImageEncoder::bitsPerChannel(type, true);
        EXPECT_EQ(bits, 12) << int(type);
        const QString out = path(type == T::avif ? QStringLiteral("deep.avif") : QStringLiteral("deep.heic"));
        const auto error = encodeTo(picture, type, out);
        ASSERT_FALSE(error) << error->toStdString();
        EXPECT_EQ(vips::VImage::new_from_file(out.toUtf8().constData()).get_int("heif-bitdepth"), bits);
    }

    // Asked anything else, the program answers no probe.
    char name[] = "lumvex";
    char other[] = "--version";
    char* argv[] = {name, other, nullptr};
    EXPECT_FALSE(ImageEncoder::answerProbe(2, argv));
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
