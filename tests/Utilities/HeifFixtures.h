#pragma once

// HEIC files written with libheif's own encoder, for decoder tests: a picture
// whose colours tell its corners apart (so a wrong turn or mirror shows),
// optionally turned by irot/imir, with alpha, 10 bits or an embedded
// thumbnail image; and damaged copies of such files.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <libheif/heif.h>
#include <vips/vips8>

#include <cstring>
#include <optional>

namespace HeifFixtures {

struct Fixture {
    int width = 320;
    int height = 200;
    int bits = 8;
    bool alpha = false;
    heif_orientation orientation = heif_orientation_normal;
    int thumbnailSide = 0; // an embedded thumbnail image this long, when > 0
    int quality = 85;
    const char* chroma = "420"; // or "422", "444"
};

// Colours ramp across and down (red with x, green with y), with a little
// texture so the stream is not trivially flat.
inline vips::VImage scene(int width, int height, bool alpha)
{
    using vips::VImage;
    const VImage xy = VImage::xyz(width, height);
    const VImage x = xy[0] * (255.0 / width), y = xy[1] * (255.0 / height);
    VImage image = x.bandjoin(y).bandjoin(255.0 - (x + y) * 0.5);
    image = image + VImage::gaussnoise(width, height, VImage::option()->set("sigma", 6.0)) - 128.0;
    if (alpha)
        image = image.bandjoin(x * 0.5 + 100.0);
    return image.cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// `pixels` (8-bit, 3 or 4 bands) as a libheif image of `bits` per sample.
inline heif_image* heifImageOf(const vips::VImage& pixels, int bits)
{
    const int w = pixels.width(), h = pixels.height(), bands = pixels.bands();
    const heif_chroma chroma = bits > 8 ? (bands == 4 ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                        : (bands == 4 ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* image = nullptr;
    if (heif_image_create(w, h, heif_colorspace_RGB, chroma, &image).code != heif_error_Ok)
        return nullptr;
    heif_image_add_plane(image, heif_channel_interleaved, w, h, bits);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    size_t size = 0;
    auto* data = static_cast<uint8_t*>(pixels.write_to_memory(&size));
    for (int y = 0; y < h; ++y) {
        const uint8_t* from = data + size_t(y) * size_t(w) * size_t(bands);
        uint8_t* to = plane + size_t(y) * size_t(stride);
        if (bits == 8) {
            std::memcpy(to, from, size_t(w) * size_t(bands));
        } else {
            for (int i = 0; i < w * bands; ++i) {
                const uint16_t v = uint16_t(from[i]) << (bits - 8) | uint16_t(from[i]) >> (16 - bits);
                to[2 * i] = uint8_t(v & 0xFF);
                to[2 * i + 1] = uint8_t(v >> 8);
            }
        }
    }
    g_free(data);
    return image;
}

// Writes the file; false when libheif cannot (no HEVC encoder).
inline bool write(const QString& path, const Fixture& fixture)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok;
    heif_image* image = ok ? heifImageOf(scene(fixture.width, fixture.height, fixture.alpha), fixture.bits) : nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = fixture.orientation;
    heif_image_handle* handle = nullptr;
    heif_image_handle* thumbnail = nullptr;
    if (ok && image) {
        heif_encoder_set_lossy_quality(encoder, fixture.quality);
        heif_encoder_set_parameter_string(encoder, "chroma", fixture.chroma);
        heif_encoder_set_parameter_string(encoder, "preset", "ultrafast"); // quick tests
        ok = heif_context_encode_image(context, image, encoder, options, &handle).code == heif_error_Ok
             && (fixture.thumbnailSide <= 0
                 || heif_context_encode_thumbnail(context, image, handle, encoder, options, fixture.thumbnailSide,
                                                  &thumbnail)
                            .code
                        == heif_error_Ok)
             && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    } else {
        ok = false;
    }
    heif_image_handle_release(thumbnail);
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

// The primary picture as libheif gives it (turned as the file says), 8-bit
// interleaved RGB or RGBA, through the decoder named `decoderId` (libheif's
// default when null); nothing when decoding fails.
inline std::optional<vips::VImage> decodeWith(const QString& path, const char* decoderId)
{
    std::optional<vips::VImage> out;
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    heif_decoding_options* options = heif_decoding_options_alloc();
    options->decoder_id = decoderId;
    options->convert_hdr_to_8bit = 1;
    if (heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok
        && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        const bool alpha = heif_image_handle_has_alpha_channel(handle);
        if (heif_decode_image(handle, &image, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options)
                .code
            == heif_error_Ok) {
            int stride = 0;
            const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
            const int width = heif_image_get_width(image, heif_channel_interleaved);
            const int height = heif_image_get_height(image, heif_channel_interleaved);
            const int bands = alpha ? 4 : 3;
            QByteArray packed;
            for (int y = 0; y < height; ++y)
                packed.append(reinterpret_cast<const char*>(plane) + qsizetype(y) * stride, qsizetype(width) * bands);
            out = vips::VImage(vips_image_new_from_memory_copy(packed.constData(), size_t(packed.size()), width,
                                                               height, bands, VIPS_FORMAT_UCHAR))
                      .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        }
    }
    heif_decoding_options_free(options);
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return out;
}

// A copy of `from` at `to` keeping its first `length` bytes.
inline bool writeCut(const QString& from, const QString& to, qint64 length)
{
    QFile in(from);
    QFile out(to);
    return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && out.write(in.read(length)) == std::min(length, in.size());
}

// A copy of `from` at `to` with `count` bytes from `at` on inverted.
inline bool writeDamaged(const QString& from, const QString& to, qint64 at, int count)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    for (qint64 i = at; i < std::min<qint64>(at + count, bytes.size()); ++i)
        bytes[i] = char(~bytes[i]);
    QFile out(to);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

} // namespace HeifFixtures
