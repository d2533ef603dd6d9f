#include "Utilities/HevcDecoder.h"

#include "Utilities/HeifFixtures.h"
#include "Utilities/HeifThumbnail.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <vips/vips8>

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
    bool listed = false;
    for (int i = 0; i < count; ++i)
        listed = listed || std::string(heif_decoder_descriptor_get_id_name(decoders[i])) == HevcDecoder::kId;
    EXPECT_TRUE(listed);

    ASSERT_TRUE(HeifFixtures::write(path("a.heic"), Fixture{640, 400}));
    const long long before = HevcDecoder::picturesDecoded();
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

TEST(HevcDecoderThreadsTest, LargePicturesGetHalfTheMachineUpToFourThreads)
{
    constexpr long long kLarge = 4 << 20;
    EXPECT_EQ(HevcDecoder::threadsFor(kLarge, 8), 4);
    EXPECT_EQ(HevcDecoder::threadsFor(kLarge, 32), 4);
    EXPECT_EQ(HevcDecoder::threadsFor(kLarge, 2), 1);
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
        auto decoded = std::async(std::launch::async, [file] { return HeifFixtures::decodeWith(file, HevcDecoder::kId); });
        ASSERT_EQ(decoded.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        if (const auto image = decoded.get()) {
            EXPECT_EQ(image->width(), 512);
            EXPECT_EQ(image->height(), 384);
        }
    }
}

} // namespace
