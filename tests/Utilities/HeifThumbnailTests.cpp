#include "Utilities/HeifThumbnail.h"

#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using vips::VImage;

// Smooth colours across the picture with a little texture: what a shrink of
// the planes and one of the RGB picture should agree on.
VImage scene(int width, int height, int bands = 3)
{
    const VImage xy = VImage::xyz(width, height);
    const VImage x = xy[0] * (255.0 / width), y = xy[1] * (255.0 / height);
    VImage image = x.bandjoin(y).bandjoin((x + y) * 0.5);
    image = image + VImage::gaussnoise(width, height, VImage::option()->set("sigma", 6.0)) - 128.0;
    if (bands == 4)
        image = image.bandjoin(200.0);
    return image.cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QByteArray srgbProfile()
{
    VipsBlob* blob = nullptr;
    if (vips_profile_load("srgb", &blob, nullptr) != 0 || !blob)
        return {};
    size_t length = 0;
    const void* data = vips_blob_get(blob, &length);
    QByteArray bytes(static_cast<const char*>(data), qsizetype(length));
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

void saveHeic(const VImage& image, const QString& path, int bits = 8)
{
    image.heifsave(QFile::encodeName(path).constData(),
                   VImage::option()->set("Q", 90)->set("effort", 0)->set("bitdepth", bits));
}

class HeifThumbnailTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VipsRuntime::ensureInitialized()); }
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(HeifThumbnailTest, AgreesWithLibvipsAndKeepsTheProfile)
{
    VImage picture = scene(640, 400);
    const QByteArray profile = srgbProfile();
    ASSERT_FALSE(profile.isEmpty());
    picture.set(VIPS_META_ICC_NAME, nullptr, const_cast<char*>(profile.constData()), size_t(profile.size()));
    saveHeic(picture, path("a.heic"));

    const auto input = ImageInput::open(path("a.heic"));
    ASSERT_TRUE(input);
    const auto ours = HeifThumbnail::decode(*input, 120);
    ASSERT_TRUE(ours);
    const VImage theirs = VImage::thumbnail(QFile::encodeName(path("a.heic")).constData(), 120);
    ASSERT_EQ(ours->width(), theirs.width());
    ASSERT_EQ(ours->height(), theirs.height());
    EXPECT_EQ(ours->bands(), 3);
    EXPECT_EQ(ours->format(), VIPS_FORMAT_UCHAR);
    EXPECT_LT((ours->cast(VIPS_FORMAT_FLOAT) - theirs.cast(VIPS_FORMAT_FLOAT)).abs().avg(), 1.5);
    ASSERT_NE(ours->get_typeof(VIPS_META_ICC_NAME), 0u);
    size_t length = 0;
    ours->get_blob(VIPS_META_ICC_NAME, &length);
    EXPECT_EQ(qsizetype(length), profile.size());
}

// What the planes cannot give is left to libvips, and so is its reservation.
TEST_F(HeifThumbnailTest, LeavesToLibvipsWhatThePlanesCannotGive)
{
    saveHeic(scene(320, 200), path("plain.heic"));
    saveHeic(scene(320, 200, 4), path("alpha.heic"));
    saveHeic((scene(320, 200).cast(VIPS_FORMAT_USHORT) * 256)
                 .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)),
             path("deep.heic"), 10);
    struct Case {
        const char* name;
        int maxPixelSize;
        bool fromPlanes;
    };
    for (const Case& c : {Case{"plain.heic", 160, true}, Case{"plain.heic", 161, false}, Case{"alpha.heic", 80, false},
                          Case{"deep.heic", 80, false}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.maxPixelSize));
        const auto input = ImageInput::open(path(c.name));
        ASSERT_TRUE(input);
        EXPECT_EQ(HeifThumbnail::plan(*input, c.maxPixelSize).way,
                  c.fromPlanes ? HeifThumbnail::Way::planes : HeifThumbnail::Way::libvips);
        EXPECT_EQ(HeifThumbnail::decode(*input, c.maxPixelSize).has_value(), c.fromPlanes);
        // Every one still decodes.
        const auto image = VipsDecoder::decode(*input, c.maxPixelSize);
        ASSERT_TRUE(image);
        EXPECT_EQ(std::max(image->width(), image->height()), c.maxPixelSize);
    }
    const auto plain = ImageInput::open(path("plain.heic"));
    const auto alpha = ImageInput::open(path("alpha.heic"));
    EXPECT_LT(VipsDecoder::estimatedDecodeBytes(*plain, QSize(320, 200), 80),
              VipsDecoder::estimatedDecodeBytes(*alpha, QSize(320, 200), 80));
}

} // namespace
