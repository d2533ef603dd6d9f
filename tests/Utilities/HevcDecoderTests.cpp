#include "Utilities/HevcDecoder.h"

#include "Utilities/HeifFixtures.h"
#include "Utilities/HeifThumbnail.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <vips/vips8>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>

namespace {

using HeifFixtures::Fixture;

class HevcDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VipsRuntime::ensureInitialized());
        // Several threads on each picture, whatever this machine would give it.
        HevcDecoder::setThreadsForTesting(4);
    }
    void TearDown() override { HevcDecoder::setThreadsForTesting(0); }
    QString path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)); }
    QTemporaryDir dir;
};

// libheif's own decoder stays the default, so the viewer and edits (libvips'
// loader) decode as before; the thumbnail path names the threaded one.
TEST_F(HevcDecoderTest, DecodesOnlyWhereItIsNamed)
{
    ASSERT_TRUE(HevcDecoder::registerWithLibheif());
    const heif_decoder_descriptor* decoders[8] = {};
    const int count = heif_get_decoder_descriptors(heif_compression_HEVC, decoders, 8);
    ASSERT_GE(count, 2);
    EXPECT_EQ(std::string(heif_decoder_descriptor_get_id_name(decoders[0])), "libde265");
    for (const char* id : {HevcDecoder::kId, HevcDecoder::kDraftId}) {
        bool listed = false;
        for (int i = 0; i < count; ++i)
            listed = listed || std::string(heif_decoder_descriptor_get_id_name(decoders[i])) == id;
        EXPECT_TRUE(listed) << id;
    }

    ASSERT_TRUE(HeifFixtures::write(path("a.heic"), Fixture{640, 400}));
    const long long before = HevcDecoder::picturesDecoded();
    const long long draftsBefore = HevcDecoder::draftPicturesDecoded();
    const auto viewer = VipsDecoder::openImage(path("a.heic"));
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(VipsDecoder::toQImage(*viewer));
    ASSERT_TRUE(HeifFixtures::decodeWith(path("a.heic"), nullptr));
    EXPECT_EQ(HevcDecoder::picturesDecoded(), before);

    const auto input = ImageInput::open(path("a.heic"));
    ASSERT_TRUE(input);
    ASSERT_EQ(HeifThumbnail::plan(*input, 100).way, HeifThumbnail::Way::planes);
    ASSERT_TRUE(HeifThumbnail::decode(*input, 100));
    EXPECT_EQ(HevcDecoder::picturesDecoded(), before + 1);
    // Shrunk from the planes: no in-loop filters.
    EXPECT_EQ(HevcDecoder::draftPicturesDecoded(), draftsBefore + 1);

    // An embedded thumbnail image is shown about its own size: filtered.
    ASSERT_TRUE(HeifFixtures::write(path("b.heic"), Fixture{640, 400, 8, false, heif_orientation_normal, 160}));
    const auto phone = ImageInput::open(path("b.heic"));
    ASSERT_TRUE(phone);
    ASSERT_EQ(HeifThumbnail::plan(*phone, 120).way, HeifThumbnail::Way::embeddedThumbnail);
    ASSERT_TRUE(HeifThumbnail::decode(*phone, 120));
    EXPECT_EQ(HevcDecoder::picturesDecoded(), before + 2);
    EXPECT_EQ(HevcDecoder::draftPicturesDecoded(), draftsBefore + 1);
}

// Bit for bit what libheif's own decoder gives, for every kind of picture:
// odd sizes, 10 bits, alpha (a second stream), turned and mirrored ones,
// files with a thumbnail image, full chroma. libheif writes an odd size as a
// grid of one tile (cropped), and decodes grid tiles with its default decoder
// whatever the decode names: the threaded one then has no part.
TEST_F(HevcDecoderTest, GivesLibheifsOwnPixels)
{
    const struct Case {
        const char* name;
        Fixture fixture;
        bool tiled;
    } cases[] = {
        {"plain", Fixture{320, 256}, false},
        {"odd", Fixture{97, 63, 8, false, heif_orientation_normal, 0, 60}, true},
        {"deep", Fixture{160, 96, 10}, false},
        {"alpha", Fixture{200, 120, 8, true}, false},
        {"turned", Fixture{180, 100, 8, false, heif_orientation_rotate_90_cw}, false},
        {"mirrored", Fixture{181, 99, 8, false, heif_orientation_flip_horizontally}, true},
        {"with thumbnail", Fixture{400, 300, 8, false, heif_orientation_normal, 96}, false},
        {"full chroma", Fixture{160, 96, 8, false, heif_orientation_normal, 0, 85, "444"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(std::string(c.name) + ".heic");
        ASSERT_TRUE(HeifFixtures::write(file, c.fixture));
        const auto theirs = HeifFixtures::decodeWith(file, "libde265");
        const long long before = HevcDecoder::picturesDecoded();
        const auto ours = HeifFixtures::decodeWith(file, HevcDecoder::kId);
        ASSERT_TRUE(theirs && ours);
        EXPECT_EQ(HevcDecoder::picturesDecoded() > before, !c.tiled);
        const bool sideways = c.fixture.orientation == heif_orientation_rotate_90_cw;
        EXPECT_EQ(theirs->width(), sideways ? c.fixture.height : c.fixture.width);
        EXPECT_EQ(theirs->bands(), c.fixture.alpha ? 4 : 3);
        ASSERT_EQ(ours->width(), theirs->width());
        ASSERT_EQ(ours->height(), theirs->height());
        ASSERT_EQ(ours->bands(), theirs->bands());
        EXPECT_EQ((*ours - *theirs).abs().max(), 0.0);
    }
}

// Without the in-loop filters a coarse picture shows its block edges (so the
// filters are really skipped), but once shrunk by half, the least the
// thumbnail path shrinks such a picture, it is within half a level of the
// filtered one on average (a quarter measured at the coarsest) and no edge
// stands out.
TEST_F(HevcDecoderTest, DraftPicturesAgreeOnceShrunk)
{
    const struct Case {
        const char* name;
        Fixture fixture;
        bool blocky; // coarse enough for the filters to change pixels
    } cases[] = {
        {"coarse", Fixture{512, 384, 8, false, heif_orientation_normal, 0, 15}, true},
        {"middling", Fixture{512, 384, 8, false, heif_orientation_normal, 0, 45}, true},
        {"fine", Fixture{512, 384, 8, false, heif_orientation_normal, 0, 90}, false},
        {"full chroma", Fixture{512, 384, 8, false, heif_orientation_normal, 0, 20, "444"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(std::string(c.name) + ".heic");
        ASSERT_TRUE(HeifFixtures::write(file, c.fixture));
        const auto filtered = HeifFixtures::decodeWith(file, HevcDecoder::kId);
        const auto draft = HeifFixtures::decodeWith(file, HevcDecoder::kDraftId);
        ASSERT_TRUE(filtered && draft);
        ASSERT_EQ(draft->width(), filtered->width());
        ASSERT_EQ(draft->height(), filtered->height());
        if (c.blocky) {
            EXPECT_GT((*draft - *filtered).abs().max(), 0.0);
        }
        const auto half = [](const vips::VImage& image) {
            const int side = std::max(image.width(), image.height()) / 2;
            return image
                .thumbnail_image(side, vips::VImage::option()->set("height", side)->set("size", VIPS_SIZE_DOWN))
                .cast(VIPS_FORMAT_FLOAT);
        };
        const vips::VImage difference = (half(*draft) - half(*filtered)).abs();
        EXPECT_LT(difference.avg(), 0.5);
        EXPECT_LE(difference.max(), 16.0);
    }
}

TEST(HevcDecoderThreadsTest, LargePicturesGetTheMachineUpToEightThreads)
{
    constexpr long long kLarge = 4 << 20;
    EXPECT_EQ(HevcDecoder::threadsFor(kLarge, 8), 8);
    EXPECT_EQ(HevcDecoder::threadsFor(kLarge, 32), 8);
    EXPECT_EQ(HevcDecoder::threadsFor(kLarge, 2), 2);
    EXPECT_EQ(HevcDecoder::threadsFor(kLarge, 1), 1);
    EXPECT_EQ(HevcDecoder::threadsFor(kLarge, 0), 1);
    EXPECT_EQ(HevcDecoder::threadsFor(100 << 10, 8), 1); // a thumbnail image
}

// A damaged stream decoded on several threads ends, with an error or with
// whatever picture the decoder could make, like libheif's own: never a hang
// or a crash.
TEST_F(HevcDecoderTest, DamagedStreamsEndCleanly)
{
    const QString good = path("good.heic");
    ASSERT_TRUE(HeifFixtures::write(good, Fixture{512, 384, 8, false, heif_orientation_normal, 0, 90}));
    const qint64 size = QFileInfo(good).size();
    struct Damage {
        double at;
        int bytes;
    };
    int i = 0;
    for (const Damage d : {Damage{0.5, 64}, Damage{0.7, 4}, Damage{0.9, 2000}, Damage{0.98, 16}}) {
        SCOPED_TRACE(d.at);
        const QString file = path("damaged" + std::to_string(i++) + ".heic");
        ASSERT_TRUE(HeifFixtures::writeDamaged(good, file, qint64(double(size) * d.at), d.bytes));
        for (const char* id : {HevcDecoder::kId, HevcDecoder::kDraftId}) {
            SCOPED_TRACE(id);
            auto decoded = std::async(std::launch::async, [file, id] { return HeifFixtures::decodeWith(file, id); });
            ASSERT_EQ(decoded.wait_for(std::chrono::seconds(60)), std::future_status::ready);
            if (const auto image = decoded.get()) {
                EXPECT_EQ(image->width(), 512);
                EXPECT_EQ(image->height(), 384);
            }
        }
    }
}

} // namespace
