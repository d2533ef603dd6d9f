/*
 * Runs FullSizeDecoder::decode on files that each test writes into a temporary directory: good
 * ones saved through libvips or Qt, bad ones made by cutting or patching their bytes. The result
 * is a variant holding a DecodedPicture or an error text, so a test checks which one it has before
 * reading it. Further arguments are a cancellation token and a callback that receives the upright
 * size and answers with the region to keep or a refusal. Pixels are checked through a red corner
 * marker or against a full decode of the same file.
 */
#include "Editing/FullSizeDecoder.h"

#include "Editing/EditFixtures.h"
#include "TestSupport.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

using namespace EditFixtures;

// Bitwise CRC-32 in the reflected form PNG uses: the register starts at all ones and is inverted
// at the end. It is needed to re-sign a PNG header after its bytes are patched.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise extend to
        // 0xFFFFFF89 and disturb the upper 24 bits.
        crc ^= quint8(ch);
        // One round per bit. 0u - (crc & 1u) is all ones when the low bit is set and zero
        // otherwise, so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

class FullSizeDecoderTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so file names can repeat between tests, and
    // the directory goes away with the fixture.
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(FullSizeDecoderTest, TurnedJpegComesOutUprightAtFullSizeWithItsMetadata)
{
    // Stored as 400 × 200 with a quarter turn in its metadata, so the upright picture is 200 ×
    // 400.
    writeTurnedGeotaggedJpeg(path("turned.jpg"), 400, 200);
    ::chmod(path("turned.jpg").toUtf8().constData(), 0640);
    auto result = FullSizeDecoder::decode(path("turned.jpg"));
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(result)) << std::get<QString>(result).toStdString();
    const DecodedPicture& picture = std::get<DecodedPicture>(result);
    EXPECT_EQ(picture.image.width(), 200);
    EXPECT_EQ(picture.image.height(), 400);
    // The stored top-left corner is shown at the top right.
    EXPECT_TRUE(isRed(picture.image, 195, 5));
    EXPECT_FALSE(isRed(picture.image, 5, 5));
    EXPECT_FALSE(picture.metadata.isEmpty());
    // Permission bits alone: a raw st_mode would also carry the file type and not compare equal.
    EXPECT_EQ(picture.mode, mode_t(0640));
}

TEST_F(FullSizeDecoderTest, BadInputFailsAtOnceWithTheRightText)
{
    // Noise, so the cut falls in the picture data, well after the header.
    const vips::VImage noise = vips::VImage::gaussnoise(400, 300, vips::VImage::option()->set("sigma", 60.0))
                                   .cast(VIPS_FORMAT_UCHAR);
    save(noise, path("good.jpg"));
    const QByteArray jpeg = TestSupport::readFile(path("good.jpg"));
    // Multiplies before dividing, to stay in whole numbers: 1000 bytes keep 700.
    TestSupport::writeFile(path("truncated.jpg"), jpeg.left(jpeg.size() * 7 / 10));
    TestSupport::writeFile(path("text.jpg"), "just some text, not a picture");
    TestSupport::writeFile(path("empty.png"), "");
    QDir().mkpath(path("folder.jpg"));
    ASSERT_EQ(::mkfifo(path("pipe.jpg").toUtf8().constData(), 0600), 0);
    // A PNG header that declares 20000 × 20000 pixels, over the ceiling.
    vips::VImage small = markedPicture(8, 8);
    save(small, path("small.png"));
    QByteArray huge = TestSupport::readFile(path("small.png"));
    // 20000 is 0x4E20, written big-endian as PNG requires.
    const char side[4] = {0, 0, 0x4e, 0x20};
    // The 8-byte signature, the chunk length and the "IHDR" tag take bytes 0 to 15, so the width
    // sits at 16 and the height at 20.
    huge.replace(16, 4, QByteArray(side, 4));
    huge.replace(20, 4, QByteArray(side, 4));
    // The checksum covers the chunk's tag and its 13 data bytes, 17 from offset 12, and is stored
    // right after them at 29. Left stale, it could get the file refused for a bad checksum instead
    // of its size.
    const quint32 crc = crc32(huge.mid(12, 17));
    const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    huge.replace(29, 4, QByteArray(crcBytes, 4));
    TestSupport::writeFile(path("huge.png"), huge);
    // Some other kind of file libvips could read, named like a picture.
    TestSupport::writeFile(path("vector.jpg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");

    struct Case {
        const char* name;
        const char* message;
    };
    // Two texts are told apart: the first for input that is not accepted as a picture at all, the
    // second for a picture that is cut short or declares too many pixels.
    for (const Case& c : {Case{"missing.jpg", "无法读取图片"}, Case{"folder.jpg", "无法读取图片"},
                          Case{"pipe.jpg", "无法读取图片"}, Case{"text.jpg", "无法读取图片"},
                          Case{"empty.png", "无法读取图片"}, Case{"vector.jpg", "无法读取图片"},
                          Case{"truncated.jpg", "解码失败"}, Case{"huge.png", "解码失败"}}) {
        // No writer ever opens the pipe: a decode that waited for one would
        // still be waiting.
        std::optional<std::variant<DecodedPicture, QString>> result;
        EXPECT_TRUE(TestSupport::returnsWhileHeld([&] { result = FullSizeDecoder::decode(path(c.name)); },
                                                  [&] { TestSupport::releaseFifo(path("pipe.jpg")); }))
            << c.name;
        ASSERT_TRUE(result) << c.name;
        ASSERT_TRUE(std::holds_alternative<QString>(*result)) << c.name;
        EXPECT_EQ(std::get<QString>(*result), QString::fromUtf8(c.message)) << c.name;
    }
}

// A region is cut from the upright picture, whichever way the file is turned
// (rows read in order for none or a mirror, the whole picture otherwise), and
// gives the same pixels as cutting the full decode. Tall enough that reading
// rows in order cannot serve a turn.
TEST_F(FullSizeDecoderTest, RegionIsCutFromTheUprightPicture)
{
    // Noise makes a region taken from the wrong place differ from the right one. The two constants
    // add the second and third bands, for an RGB picture.
    const vips::VImage noise = vips::VImage::gaussnoise(100, 600, vips::VImage::option()->set("sigma", 60.0))
                                   .cast(VIPS_FORMAT_UCHAR)
                                   .bandjoin({128.0, 64.0})
                                   .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // EXIF values: 1 is upright, 2 a mirror, 3 a half turn, 6 and 8 quarter turns that swap width
    // and height.
    for (int orientation : {1, 2, 3, 6, 8}) {
        SCOPED_TRACE(orientation);
        // The tag is set on a copy, so noise itself stays unturned for the truncated file further
        // down.
        vips::VImage turned = noise.copy();
        turned.set(VIPS_META_ORIENTATION, orientation);
        save(turned, path("turned.jpg"));
        auto whole = FullSizeDecoder::decode(path("turned.jpg"));
        ASSERT_TRUE(std::holds_alternative<DecodedPicture>(whole));
        const vips::VImage full = std::get<DecodedPicture>(whole).image;
        QSize seen;
        // In upright coordinates: a 100 × 600 picture gives x 25, y 200, 50 × 200, and one turned
        // to 600 × 100 gives x 150, y 33, 300 × 33.
        const QRect kept(full.width() / 4, full.height() / 3, full.width() / 2, full.height() / 3);
        auto part = FullSizeDecoder::decode(path("turned.jpg"), CancellationToken::never(),
                                            [&](QSize upright) -> std::variant<QRect, QString> {
                                                seen = upright;
                                                return kept;
                                            });
        ASSERT_TRUE(std::holds_alternative<DecodedPicture>(part));
        EXPECT_EQ(seen, QSize(full.width(), full.height()));
        const vips::VImage cut = std::get<DecodedPicture>(part).image;
        ASSERT_EQ(cut.width(), kept.width());
        ASSERT_EQ(cut.height(), kept.height());
        // libvips subtracts 8-bit pixels into a signed format, so negative differences survive
        // until abs. Both sides decode the same JPEG, so the match must be exact.
        EXPECT_EQ((cut - full.crop(kept.x(), kept.y(), kept.width(), kept.height())).abs().max(), 0.0);
        EXPECT_FALSE(std::get<DecodedPicture>(part).metadata.isEmpty());
    }

    // The region's refusal is the answer.
    auto refused = FullSizeDecoder::decode(path("turned.jpg"), CancellationToken::never(),
                                           [](QSize) -> std::variant<QRect, QString> { return QStringLiteral("no"); });
    ASSERT_TRUE(std::holds_alternative<QString>(refused));
    EXPECT_EQ(std::get<QString>(refused), QStringLiteral("no"));

    // A file that ends early: rows above the cut are whole and can be kept;
    // a region that reaches the cut fails like the whole picture.
    save(noise, path("good.jpg"));
    const QByteArray jpeg = TestSupport::readFile(path("good.jpg"));
    TestSupport::writeFile(path("truncated.jpg"), jpeg.left(jpeg.size() * 7 / 10));
    // Builds a callback that keeps a full-width band of rows. For 600 rows, 0 to 0.2 keeps the
    // first 120, and 0.5 to 1 keeps 300 to 599. The inner lambda captures by value because it
    // outlives from and to.
    auto rows = [](double from, double to) {
        return [=](QSize upright) -> std::variant<QRect, QString> {
            return QRect(0, int(upright.height() * from), upright.width(), int(upright.height() * (to - from)));
        };
    };
    auto above = FullSizeDecoder::decode(path("truncated.jpg"), CancellationToken::never(), rows(0, 0.2));
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(above));
    EXPECT_EQ(std::get<DecodedPicture>(above).image.height(), noise.height() / 5);
    auto across = FullSizeDecoder::decode(path("truncated.jpg"), CancellationToken::never(), rows(0.5, 1));
    ASSERT_TRUE(std::holds_alternative<QString>(across));
    EXPECT_EQ(std::get<QString>(across), QStringLiteral("解码失败"));
}

TEST_F(FullSizeDecoderTest, CancelledDecodeFails)
{
    save(markedPicture(300, 300), path("a.png"));
    CancellationToken token;
    // Cancelled before the decode starts, so the outcome does not depend on timing. The caller
    // gets the same text as for a damaged picture.
    token.cancel();
    auto result = FullSizeDecoder::decode(path("a.png"), token);
    ASSERT_TRUE(std::holds_alternative<QString>(result));
    EXPECT_EQ(std::get<QString>(result), QStringLiteral("解码失败"));
}

TEST_F(FullSizeDecoderTest, BmpAndSixteenBitPngDecode)
{
    QImage bmp(30, 20, QImage::Format_RGB888);
    bmp.fill(Qt::gray);
    // BMP rows are usually stored bottom up, so a marker in the top corner also catches a picture
    // read upside down.
    bmp.setPixelColor(0, 0, QColor(230, 10, 10));
    ASSERT_TRUE(bmp.save(path("a.bmp"), "BMP"));
    auto fromBmp = FullSizeDecoder::decode(path("a.bmp"));
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(fromBmp));
    EXPECT_EQ(std::get<DecodedPicture>(fromBmp).image.width(), 30);
    EXPECT_TRUE(isRed(std::get<DecodedPicture>(fromBmp).image, 0, 0));

    // Multiplying by 257 spreads 0..255 over the full 16 bits, as 255 * 257 = 65535. The
    // arithmetic yields floats, hence the second cast.
    vips::VImage deep = (markedPicture(20, 10).cast(VIPS_FORMAT_USHORT) * 257).cast(VIPS_FORMAT_USHORT)
                            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    save(deep, path("deep.png"));
    auto fromDeep = FullSizeDecoder::decode(path("deep.png"));
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(fromDeep));
    const vips::VImage rgb = FullSizeDecoder::toRgb(std::get<DecodedPicture>(fromDeep).image);
    EXPECT_EQ(rgb.format(), VIPS_FORMAT_USHORT);
    EXPECT_EQ(rgb.bands(), 3);

    // Grey sources become RGB for the colour steps.
    vips::VImage grey = markedPicture(20, 10).colourspace(VIPS_INTERPRETATION_B_W);
    EXPECT_EQ(FullSizeDecoder::toRgb(grey).bands(), 3);
}

} // namespace
