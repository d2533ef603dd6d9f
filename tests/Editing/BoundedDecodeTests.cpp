/*
 * These tests write small pictures of several formats into a temporary folder and decode them with
 * a bound on the longer side. They check the resulting size, that the picture is upright, and by
 * its colours which image inside the file was used: main picture or thumbnail, raw preview or
 * sensor data, first frame or later ones. The decoder returns a variant holding either a picture
 * or an error text, so each test checks the alternative before reading it. The last test turns to
 * the encoder and compares file sizes across qualities.
 */
#include "Editing/FullSizeDecoder.h"
#include "Editing/ImageEncoder.h"

#include "Editing/EditFixtures.h"
#include "TestSupport.h"
#include "Utilities/DngFixture.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <unistd.h>

namespace {

using namespace EditFixtures;

// Each test gets its own temporary folder, so file names may repeat between tests but not between
// calls of encoded() within one test.
class BoundedDecodeTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QByteArray encoded(const vips::VImage& image, ImageEncoder::Type type, std::optional<double> quality,
                       const char* name)
    {
        const QString target = path(name);
        // O_EXCL makes the open fail if the name is already taken, so a result can't be mistaken
        // for the leftovers of an earlier call.
        const int fd = ::open(target.toUtf8().constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // EXPECT rather than ASSERT, here and below: the ASSERT macros return without a value,
        // which a function returning QByteArray does not allow.
        EXPECT_GE(fd, 0);
        const auto error = ImageEncoder::encode(image, EditMetadata(), type, fd, target, CancellationToken::never(),
                                                quality);
        ::close(fd);
        EXPECT_FALSE(error) << error.value_or(QString()).toStdString();
        // Read back by path after the descriptor is closed, so the bytes are those that reached
        // the file.
        return TestSupport::readFile(target);
    }
};

TEST_F(BoundedDecodeTest, DecodesAtTheSizeAskedNeverLarger)
{
    save(markedPicture(400, 300), path("a.jpg"));
    save(markedPicture(400, 300), path("a.png"));
    writeTurnedGeotaggedJpeg(path("turned.jpg"), 400, 200);
    struct Row {
        const char* file;
        std::optional<int> max;
        QSize size;
    };
    // A bound of 100 takes 400 × 300 to 100 × 75, and a bound of 8000 leaves it as it is. The
    // turned file stores 400 × 200 but shows as 200 × 400, so its bound applies to the height and
    // gives 50 × 100.
    const Row rows[] = {
        {"a.jpg", 100, QSize(100, 75)},   {"a.png", 100, QSize(100, 75)},
        {"a.jpg", std::nullopt, QSize(400, 300)}, {"a.png", 8000, QSize(400, 300)},
        {"turned.jpg", 100, QSize(50, 100)},
    };
    for (const Row& row : rows) {
        auto result = FullSizeDecoder::decodeBounded(path(row.file), row.max);
        ASSERT_TRUE(std::holds_alternative<DecodedPicture>(result)) << row.file;
        const DecodedPicture& p = std::get<DecodedPicture>(result);
        EXPECT_EQ(QSize(p.image.width(), p.image.height()), row.size) << row.file << " " << row.max.value_or(0);
    }
    auto turned = FullSizeDecoder::decodeBounded(path("turned.jpg"), 100);
    // Turning upright brings the red corner to the upper right, hence x = 47 in a picture 50 wide.
    EXPECT_TRUE(isRed(std::get<DecodedPicture>(turned).image, 47, 2)) << "upright";
    EXPECT_FALSE(std::get<DecodedPicture>(turned).metadata.isEmpty());
}

// A HEIC whose embedded thumbnail is yellow and whose picture is blue.
bool writeHeicWithYellowThumbnail(const QString& path)
{
    const QSize size(640, 480);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        return false;
    }
    // Returns an image that the caller owns and must release.
    auto filled = [&](int r, int g, int b) {
        heif_image* image = nullptr;
        heif_image_create(size.width(), size.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
        heif_image_add_plane(image, heif_channel_interleaved, size.width(), size.height(), 8);
        int stride = 0;
        uint8_t* p = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // Rows are stepped by the stride the library reports, since it may be larger than
                // the 640 × 3 bytes of pixels.
                p[y * stride + x * 3] = uint8_t(r);
                p[y * stride + x * 3 + 1] = uint8_t(g);
                p[y * stride + x * 3 + 2] = uint8_t(b);
            }
        return image;
    };
    heif_image* main = filled(30, 60, 200);
    heif_image* small = filled(220, 200, 40);
    heif_image_handle* handle = nullptr;
    heif_image_handle* thumb = nullptr;
    // The order is fixed: the thumbnail is attached to the handle that encoding the main picture
    // yields, and the file is written once both are in the context. The first failure skips the
    // remaining steps, and the releases below run either way.
    const bool ok = heif_context_encode_image(context, main, encoder, nullptr, &handle).code == heif_error_Ok
        && heif_context_encode_thumbnail(context, small, handle, encoder, nullptr, 320, &thumb).code == heif_error_Ok
        && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    heif_image_handle_release(thumb);
    heif_image_handle_release(handle);
    heif_image_release(small);
    heif_image_release(main);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

TEST_F(BoundedDecodeTest, HeifGivesItsPictureNeverItsThumbnail)
{
    // On a machine without an HEVC encoder this test fails rather than being skipped.
    ASSERT_TRUE(writeHeicWithYellowThumbnail(path("phone.heic"))) << "no HEVC encoder";
    // The thumbnail (320) would be large enough for 300.
    auto result = FullSizeDecoder::decodeBounded(path("phone.heic"), 300);
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(result));
    const vips::VImage image = std::get<DecodedPicture>(result).image;
    // 640 × 480 brought to 300 wide gives 300 × 225. The 320 × 240 thumbnail has the same
    // proportions, so the size can't tell the two apart and the colour has to.
    EXPECT_EQ(QSize(image.width(), image.height()), QSize(300, 225));
    const std::vector<double> centre = image.getpoint(150, 112);
    // The limits leave room for lossy coding: the picture's blue is 200 against the thumbnail's
    // 40, and its red 30 against 220.
    EXPECT_GT(centre[2], 150) << "blue picture";
    EXPECT_LT(centre[0], 90);
}

TEST_F(BoundedDecodeTest, CameraRawUsesItsPreviewOnlyWhenLargeEnough)
{
    // Sensor 128 × 96, preview 64 × 48 (left half red), orientation 6.
    ASSERT_TRUE(DngFixture::writeDng(path("camera.dng")));
    auto small = FullSizeDecoder::decodeBounded(path("camera.dng"), 32);
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(small));
    const vips::VImage preview = std::get<DecodedPicture>(small).image;
    // The 64 × 48 preview turned upright is 48 × 64, and halving it to the bound of 32 gives 24 ×
    // 32.
    EXPECT_EQ(QSize(preview.width(), preview.height()), QSize(24, 32));
    // The quarter turn carries the red left half to the top, so a point near the top edge is red
    // only if the preview was turned the right way.
    EXPECT_TRUE(isRed(preview, 12, 4)) << "upright preview";

    // Full size is more than the preview has: the sensor data is developed.
    auto full = FullSizeDecoder::decodeBounded(path("camera.dng"), std::nullopt);
    // The error text is read only when the assertion fails, which is when the variant holds the
    // string.
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(full)) << std::get<QString>(full).toStdString();
    const vips::VImage developed = std::get<DecodedPicture>(full).image;
    EXPECT_EQ(QSize(developed.width(), developed.height()), QSize(96, 128));
    // In an enlarged preview this point would lie in the red top half, so a colour other than red
    // shows that the sensor data was used.
    EXPECT_FALSE(isRed(developed, 48, 8)) << "not the preview";
}

TEST_F(BoundedDecodeTest, AnimationGivesItsFirstFrame)
{
    // Three 20 × 20 frames: red corner in the first only.
    vips::VImage first = markedPicture(20, 20);
    // Adding 128 turns the pixels into floats, so they are cast back to 8 bits before joining.
    // These 40 rows make up the second and third frames.
    vips::VImage grey = vips::VImage::black(20, 40, vips::VImage::option()->set("bands", 3)) + 128;
    vips::VImage frames = first.join(grey.cast(VIPS_FORMAT_UCHAR), VIPS_DIRECTION_VERTICAL)
                              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // The frames are one strip 60 rows high; this value tells the writer to cut it every 20 rows.
    // Without it the file would hold a single 20 × 60 picture.
    frames.set("page-height", 20);
    save(frames, path("anim.gif"));
    auto result = FullSizeDecoder::decodeBounded(path("anim.gif"), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<DecodedPicture>(result));
    const vips::VImage image = std::get<DecodedPicture>(result).image;
    EXPECT_EQ(QSize(image.width(), image.height()), QSize(20, 20));
    EXPECT_TRUE(isRed(image, 0, 0));
}

TEST_F(BoundedDecodeTest, QualityAndGif)
{
    // Noise compresses badly, so the quality setting shows clearly in the file size. Three
    // separate noise bands are joined and tagged sRGB so that they are read as colour.
    const vips::VImage noise = vips::VImage::gaussnoise(200, 150, vips::VImage::option()->set("sigma", 40.0))
                                   .cast(VIPS_FORMAT_UCHAR)
                                   .bandjoin({vips::VImage::gaussnoise(200, 150).cast(VIPS_FORMAT_UCHAR),
                                              vips::VImage::gaussnoise(200, 150).cast(VIPS_FORMAT_UCHAR)})
                                   .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    using T = ImageEncoder::Type;
    for (T type : {T::jpeg, T::webp}) {
        const qsizetype low = encoded(noise, type, 0.2, type == T::jpeg ? "low.jpg" : "low.webp").size();
        const qsizetype high = encoded(noise, type, 0.95, type == T::jpeg ? "high.jpg" : "high.webp").size();
        // Without a quality the encoder applies its own setting for the type; the check below only
        // requires a smaller file than 0.95 gives.
        const qsizetype edit = encoded(noise, type, std::nullopt, type == T::jpeg ? "edit.jpg" : "edit.webp").size();
        EXPECT_LT(low, high) << int(type);
        EXPECT_LT(edit, high) << "edits keep their own quality";
    }
    ASSERT_TRUE(ImageEncoder::canWrite(T::gif));
    // Both GIF signatures, GIF87a and GIF89a, begin with these four characters.
    EXPECT_TRUE(encoded(noise, T::gif, std::nullopt, "out.gif").startsWith("GIF8"));
}

} // namespace
