/*
 * Checks that HEIC thumbnails match pictures made independently by libvips or libheif. The tests
 * write files into a temporary folder, open them as ImageInput, ask HeifThumbnail::plan which way
 * applies and compare the decoded pixels with a reference. Where the plan is libvips,
 * HeifThumbnail::decode gives nothing and VipsDecoder::decode still delivers the picture.
 * VipsRuntime must be initialized before vips is used, and tests that set the shared HevcDecoder
 * thread count put it back to 0 at their end.
 */
#include "Utilities/HeifThumbnail.h"

#include "Utilities/HeifFixtures.h"
#include "Utilities/HevcDecoder.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

using vips::VImage;

// Smooth colours across the picture with a little texture: what a shrink of
// the planes and one of the RGB picture should agree on.
VImage scene(int width, int height, int bands = 3)
{
    const VImage xy = VImage::xyz(width, height);
    // xyz yields each pixel's own coordinates as two bands; scaling turns them into ramps, so in a
    // picture 640 wide column 320 becomes 127.5.
    const VImage x = xy[0] * (255.0 / width), y = xy[1] * (255.0 / height);
    VImage image = x.bandjoin(y).bandjoin((x + y) * 0.5);
    // gaussnoise has a mean of 128 by default; subtracting it centres the noise on zero and keeps
    // the ramps' brightness.
    image = image + VImage::gaussnoise(width, height, VImage::option()->set("sigma", 6.0)) - 128.0;
    if (bands == 4)
        image = image.bandjoin(200.0);
    // The cast clips to 0..255, so noise at the dark and bright ends saturates instead of wrapping
    // round.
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
    // The bytes were copied above, so the reference that vips_profile_load handed over can be
    // dropped here.
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

void saveHeic(const VImage& image, const QString& path, int bits = 8)
{
    // A failed save throws from the vips C++ binding, so there is no result to check.
    image.heifsave(QFile::encodeName(path).constData(),
                   VImage::option()->set("Q", 90)->set("effort", 0)->set("bitdepth", bits));
}

class HeifThumbnailTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an uninitialized
    // vips.
    void SetUp() override { ASSERT_TRUE(VipsRuntime::ensureInitialized()); }
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(HeifThumbnailTest, AgreesWithLibvipsAndKeepsTheProfile)
{
    VImage picture = scene(640, 400);
    const QByteArray profile = srgbProfile();
    ASSERT_FALSE(profile.isEmpty());
    // With a null free function the picture only points at these bytes, so `profile` must stay
    // alive and unchanged until the file is saved.
    picture.set(VIPS_META_ICC_NAME, nullptr, const_cast<char*>(profile.constData()), size_t(profile.size()));
    saveHeic(picture, path("a.heic"));

    const auto input = ImageInput::open(path("a.heic"));
    ASSERT_TRUE(input);
    const auto ours = HeifThumbnail::decode(*input, 120);
    ASSERT_TRUE(ours);
    // Given only a width, libvips fits the picture into a 120 by 120 box, the same limit on the
    // longer side: 640x400 becomes 120x75.
    const VImage theirs = VImage::thumbnail(QFile::encodeName(path("a.heic")).constData(), 120);
    ASSERT_EQ(ours->width(), theirs.width());
    ASSERT_EQ(ours->height(), theirs.height());
    EXPECT_EQ(ours->bands(), 3);
    EXPECT_EQ(ours->format(), VIPS_FORMAT_UCHAR);
    // The mean is on the 0..255 scale. Shrinking planes and shrinking RGB round differently, so
    // the pictures are close but not equal.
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
    // Multiplying by 256 lifts the 8-bit values to the range that RGB16 declares, for example 200
    // to 51200.
    saveHeic((scene(320, 200).cast(VIPS_FORMAT_USHORT) * 256)
                 .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)),
             path("deep.heic"), 10);
    struct Case {
        const char* name;
        int maxPixelSize;
        bool fromPlanes;
    };
    // The two plain rows pin the limit: 320 to 160 is a shrink of exactly 2 and still goes by the
    // planes, while 161 falls just short of it.
    for (const Case& c : {Case{"plain.heic", 160, true}, Case{"plain.heic", 161, false}, Case{"alpha.heic", 80, false},
                          Case{"deep.heic", 80, false}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.maxPixelSize));
        const auto input = ImageInput::open(path(c.name));
        ASSERT_TRUE(input);
        EXPECT_EQ(HeifThumbnail::plan(*input, c.maxPixelSize).way,
                  c.fromPlanes ? HeifThumbnail::Way::planes : HeifThumbnail::Way::libvips);
        // plan and decode must agree: decode returns a picture here exactly when the plan is
        // planes.
        EXPECT_EQ(HeifThumbnail::decode(*input, c.maxPixelSize).has_value(), c.fromPlanes);
        // Every one still decodes.
        const auto image = VipsDecoder::decode(*input, c.maxPixelSize);
        ASSERT_TRUE(image);
        EXPECT_EQ(std::max(image->width(), image->height()), c.maxPixelSize);
    }
    const auto plain = ImageInput::open(path("plain.heic"));
    const auto alpha = ImageInput::open(path("alpha.heic"));
    // Size and target are equal, yet the file read from its planes must reserve less than the one
    // left to libvips.
    EXPECT_LT(VipsDecoder::estimatedDecodeBytes(*plain, QSize(320, 200), 80),
              VipsDecoder::estimatedDecodeBytes(*alpha, QSize(320, 200), 80));
}

// Mean difference per channel of two pictures of one size (alpha ignored).
double meanDifference(const QImage& a, const QImage& b)
{
    // Dropping to three bytes per pixel leaves alpha out. Both pictures must have the same size,
    // since the loops run over the first one's rows and columns and read the second alongside. If
    // only red differs, by 3 everywhere, the result is 1.
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 3);
}

// libheif's own full-size picture, shrunk as libvips' thumbnail shrinks.
std::optional<QImage> reference(const QString& file, int maxPixelSize)
{
    const auto full = HeifFixtures::decodeWith(file, nullptr);
    if (!full)
        return std::nullopt;
    // Width and height together form a square box for the longer side, and VIPS_SIZE_DOWN rules
    // out enlarging. The turn is already in the pixels from decodeWith, so it must not be applied
    // again.
    return VipsDecoder::toQImage(full->thumbnail_image(
        maxPixelSize, VImage::option()->set("height", maxPixelSize)->set("size", VIPS_SIZE_DOWN)->set("no_rotate", true)));
}

// Every kind of HEIC the thumbnail path meets, whichever way it takes,
// against libheif's own picture shrunk: the right way up, the right size and
// the same colours.
TEST_F(HeifThumbnailTest, ThumbnailsMatchLibheifsOwnPicture)
{
    using HeifFixtures::Fixture;
    HevcDecoder::setThreadsForTesting(4);
    // Odd sizes make the halved chroma planes round up: 643x401 has 322x201 chroma samples. An
    // embedded thumbnail serves only if it is long enough: 320 covers the target of 160, while 120
    // would have to be enlarged, so that row expects the planes.
    const struct Case {
        const char* name;
        Fixture fixture;
        int maxPixelSize;
        HeifThumbnail::Way way;
    } cases[] = {
        {"plain", Fixture{640, 400}, 100, HeifThumbnail::Way::planes},
        {"odd", Fixture{643, 401}, 150, HeifThumbnail::Way::planes},
        {"tall odd", Fixture{211, 517}, 64, HeifThumbnail::Way::planes},
        {"turned", Fixture{640, 400, 8, false, heif_orientation_rotate_90_cw}, 100, HeifThumbnail::Way::planes},
        {"turned back", Fixture{641, 399, 8, false, heif_orientation_rotate_270_cw}, 100, HeifThumbnail::Way::planes},
        {"upside down", Fixture{640, 400, 8, false, heif_orientation_rotate_180}, 100, HeifThumbnail::Way::planes},
        {"mirrored", Fixture{640, 400, 8, false, heif_orientation_flip_vertically}, 100, HeifThumbnail::Way::planes},
        {"full chroma", Fixture{640, 400, 8, false, heif_orientation_normal, 0, 85, "444"}, 100,
         HeifThumbnail::Way::planes},
        {"half chroma", Fixture{640, 400, 8, false, heif_orientation_normal, 0, 85, "422"}, 100,
         HeifThumbnail::Way::planes},
        {"deep", Fixture{640, 400, 10}, 100, HeifThumbnail::Way::libvips},
        {"alpha", Fixture{640, 400, 8, true}, 100, HeifThumbnail::Way::libvips},
        {"thumbnail", Fixture{800, 600, 8, false, heif_orientation_normal, 320}, 160, HeifThumbnail::Way::embeddedThumbnail},
        {"thumbnail too small", Fixture{800, 600, 8, false, heif_orientation_normal, 120}, 160, HeifThumbnail::Way::planes},
        {"turned thumbnail", Fixture{800, 600, 8, false, heif_orientation_rotate_90_cw, 320}, 160,
         HeifThumbnail::Way::embeddedThumbnail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".heic"));
        // Also false when libheif has no HEVC encoder, in which case the test fails here.
        ASSERT_TRUE(HeifFixtures::write(file, c.fixture));
        const auto input = ImageInput::open(file);
        ASSERT_TRUE(input);
        EXPECT_EQ(HeifThumbnail::plan(*input, c.maxPixelSize).way, c.way);
        const auto ours = VipsDecoder::decode(*input, c.maxPixelSize);
        const auto theirs = reference(file, c.maxPixelSize);
        ASSERT_TRUE(ours && theirs);
        // Sizes come first because meanDifference relies on them. They expose a missed quarter
        // turn, but a half turn or a mirror keeps the size and shows only in the colours, which
        // differ from corner to corner.
        ASSERT_EQ(ours->size(), theirs->size());
        EXPECT_EQ(ours->hasAlphaChannel(), c.fixture.alpha);
        // The embedded thumbnail image is a picture of its own (encoded
        // again), so it agrees less closely.
        EXPECT_LT(meanDifference(*ours, *theirs), c.way == HeifThumbnail::Way::embeddedThumbnail ? 3.0 : 1.5);
    }
    HevcDecoder::setThreadsForTesting(0);
}

// A file cut short (a copy still arriving, a broken download) gives no
// thumbnail, quickly and without a crash, whichever way it would have taken.
TEST_F(HeifThumbnailTest, FilesCutShortGiveNoThumbnail)
{
    HevcDecoder::setThreadsForTesting(4);
    const QString whole = path("whole.heic");
    ASSERT_TRUE(HeifFixtures::write(whole, HeifFixtures::Fixture{640, 400}));
    const qint64 size = QFileInfo(whole).size();
    // The lengths run from a bare beginning to a file lacking only its last byte, which must still
    // fail.
    for (const qint64 length : {qint64(16), qint64(300), size / 2, size * 9 / 10, size - 1}) {
        SCOPED_TRACE(length);
        const QString cut = path("cut.heic");
        ASSERT_TRUE(HeifFixtures::writeCut(whole, cut, length));
        const auto input = ImageInput::open(cut);
        if (!input)
            continue; // too short to be told a HEIF file
        // Any plan is acceptable for a cut file; the call only has to return.
        HeifThumbnail::plan(*input, 100);
        EXPECT_FALSE(HeifThumbnail::decode(*input, 100));
        // An empty answer from HeifThumbnail alone could just mean that libvips should take over,
        // so the full path must refuse too and not return a partly filled picture.
        EXPECT_FALSE(VipsDecoder::decode(*input, 100));
    }
    HevcDecoder::setThreadsForTesting(0);
}

// Many thumbnails at once, each picture on several threads, give exactly
// what one at a time gives.
TEST_F(HeifThumbnailTest, ParallelThumbnailsMatchSerialOnes)
{
    using HeifFixtures::Fixture;
    HevcDecoder::setThreadsForTesting(4);
    // At 120 pixels these files mix the ways: planes, upright and turned, an embedded thumbnail,
    // and libvips for the alpha and 10-bit ones.
    const std::vector<Fixture> specs = {Fixture{640, 480}, Fixture{641, 479, 8, false, heif_orientation_rotate_90_cw},
                                     Fixture{640, 480, 8, true}, Fixture{800, 600, 8, false, heif_orientation_normal, 320},
                                     Fixture{480, 640, 10}};
    std::vector<QString> files;
    std::vector<QImage> serial;
    for (size_t i = 0; i < specs.size(); ++i) {
        files.push_back(path(("p" + std::to_string(i) + ".heic").c_str()));
        ASSERT_TRUE(HeifFixtures::write(files.back(), specs[i]));
        // The references are made before any thread starts, so each one comes from a decode
        // running alone.
        const auto image = VipsDecoder::decodeFile(files.back(), 120);
        ASSERT_TRUE(image);
        serial.push_back(*image);
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (size_t i = 0; i < files.size(); ++i) {
                    // Each thread starts at a different offset: thread 1 begins with file 1,
                    // thread 6 also with file 1 (6 % 5). Different files and the same file are
                    // thus decoded side by side.
                    const size_t k = (i + size_t(t)) % files.size();
                    const auto image = VipsDecoder::decodeFile(files[k], 120);
                    // A failed decode counts as a mismatch, and testing it first keeps the empty
                    // result from being dereferenced. The comparison is exact, with no tolerance.
                    if (!image || *image != serial[k])
                        ++mismatches;
                }
        });
    // The threads hold references to the local lists and the counter, so all must finish before
    // the count is read and those locals go away.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    HevcDecoder::setThreadsForTesting(0);
}

} // namespace
