#include "Utilities/HevcDecoder.h"

#include "Utilities/VipsRuntime.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <vips/vips8>

#include <cstring>
#include <string>

namespace {

// The primary picture of `path` as interleaved 8-bit RGB, through the named
// decoder; empty when decoding fails.
QByteArray decodeWith(const QString& path, const char* decoderId)
{
    QByteArray out;
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->decoder_id = decoderId;
    if (heif_context_read_from_file(context, path.toUtf8().constData(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok
        && heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, options).code
            == heif_error_Ok) {
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        const int width = heif_image_get_width(image, heif_channel_interleaved);
        const int height = heif_image_get_height(image, heif_channel_interleaved);
        for (int y = 0; y < height; ++y)
            out.append(reinterpret_cast<const char*>(plane) + qsizetype(y) * stride, qsizetype(width) * 3);
    }
    heif_decoding_options_free(options);
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return out;
}

TEST(HevcDecoderTest, ComesFirstAndGivesLibheifsOwnPixels)
{
    ASSERT_TRUE(VipsRuntime::ensureInitialized());
    ASSERT_TRUE(HevcDecoder::registerWithLibheif());
    const heif_decoder_descriptor* decoders[8] = {};
    const int count = heif_get_decoder_descriptors(heif_compression_HEVC, decoders, 8);
    ASSERT_GE(count, 2);
    EXPECT_EQ(std::string(heif_decoder_descriptor_get_id_name(decoders[0])), "lumvex-libde265");

    QTemporaryDir dir;
    using vips::VImage;
    struct Case {
        const char* name;
        int width, height;
        double quality;
        int bits;
    };
    // Several threads on each picture, whatever this machine would give it.
    HevcDecoder::setThreadsForTesting(4);
    for (const Case& c : {Case{"plain", 320, 256, 90, 8}, Case{"odd", 97, 63, 60, 8}, Case{"deep", 160, 96, 80, 10}}) {
        SCOPED_TRACE(c.name);
        const VImage noise = VImage::gaussnoise(c.width, c.height, VImage::option()->set("sigma", 60.0));
        const VImage picture = noise.bandjoin(noise.rot180().flip(VIPS_DIRECTION_HORIZONTAL).crop(0, 0, c.width, c.height))
                                   .bandjoin(128.0)
                                   .cast(VIPS_FORMAT_UCHAR)
                                   .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".heic"));
        picture.heifsave(path.toUtf8().constData(), VImage::option()
                                                        ->set("Q", c.quality)
                                                        ->set("bitdepth", c.bits)
                                                        ->set("effort", 0)
                                                        ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON));
        const QByteArray theirs = decodeWith(path, "libde265");
        const QByteArray ours = decodeWith(path, "lumvex-libde265");
        ASSERT_EQ(theirs.size(), qsizetype(c.width) * c.height * 3);
        EXPECT_TRUE(ours == theirs);
    }
    HevcDecoder::setThreadsForTesting(0);
}

TEST(HevcDecoderTest, LargePicturesGetHalfTheMachineUpToFourThreads)
{
    constexpr long long kLarge = 4 << 20;
    EXPECT_EQ(HevcDecoder::threadsFor(kLarge, 8), 4);
    EXPECT_EQ(HevcDecoder::threadsFor(kLarge, 32), 4);
    EXPECT_EQ(HevcDecoder::threadsFor(kLarge, 2), 1);
    EXPECT_EQ(HevcDecoder::threadsFor(kLarge, 0), 1);
    EXPECT_EQ(HevcDecoder::threadsFor(100 << 10, 8), 1); // a grid tile
}

} // namespace
