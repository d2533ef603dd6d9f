#include "Utilities/HeifThumbnail.h"

#include "Utilities/HevcDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <libheif/heif.h>

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace HeifThumbnail {

namespace {

// libheif reads the opened file through this, never by name.
struct DescriptorReader {
    int fd;
    qint64 size;
    qint64 position = 0;

    static int64_t getPosition(void* self) { return static_cast<DescriptorReader*>(self)->position; }

    static int read(void* data, size_t length, void* raw)
    {
        auto* self = static_cast<DescriptorReader*>(raw);
        auto* to = static_cast<char*>(data);
        while (length > 0) {
            const ssize_t n = ::pread(self->fd, to, length, off_t(self->position));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return -1;
            to += n;
            length -= size_t(n);
            self->position += n;
        }
        return 0;
    }

    static int seek(int64_t position, void* raw)
    {
        auto* self = static_cast<DescriptorReader*>(raw);
        if (position < 0 || position > self->size)
            return -1;
        self->position = position;
        return 0;
    }

    static heif_reader_grow_status waitForSize(int64_t target, void* raw)
    {
        return target <= static_cast<DescriptorReader*>(raw)->size ? heif_reader_grow_status_size_reached
                                                                    : heif_reader_grow_status_size_beyond_eof;
    }
};

const heif_reader kReader{1, &DescriptorReader::getPosition, &DescriptorReader::read, &DescriptorReader::seek,
                          &DescriptorReader::waitForSize};

struct Freer {
    void operator()(heif_context* c) const { heif_context_free(c); }
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
    void operator()(heif_image* i) const { heif_image_release(i); }
    void operator()(heif_color_profile_nclx* n) const { heif_nclx_color_profile_free(n); }
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
template <typename T>
using Owned = std::unique_ptr<T, Freer>;

// `handle` decoded by the threaded HEVC decoder (libheif's default gives a
// picture one thread), in `colorspace` and `chroma`; without the in-loop
// filters when the picture is to be shrunk to half or less.
bool decodeImage(const heif_image_handle* handle, heif_colorspace colorspace, heif_chroma chroma, bool shrunk,
                 heif_image** out)
{
    const Owned<heif_decoding_options> options(heif_decoding_options_alloc());
    if (!options)
        return false;
    options->decoder_id = shrunk ? HevcDecoder::kDraftId : HevcDecoder::kId;
    return heif_decode_image(handle, out, colorspace, chroma, options.get()).code == heif_error_Ok && *out;
}

// Luma weights of the standard matrices; nothing for the others (identity,
// YCgCo, ones derived from the primaries), which libvips then converts.
std::optional<std::pair<double, double>> lumaWeights(int matrix)
{
    switch (matrix) {
    case 1: return std::pair(0.2126, 0.0722); // BT.709
    case 2:                                   // unspecified: what libheif takes too
    case 5:
    case 6: return std::pair(0.299, 0.114); // BT.601
    case 4: return std::pair(0.30, 0.11);
    case 7: return std::pair(0.212, 0.087);
    case 9:
    case 10: return std::pair(0.2627, 0.0593); // BT.2020
    default: return std::nullopt;
    }
}

// A plane's pixels as a one-band image, without copying them.
vips::VImage planeImage(const heif_image* image, heif_channel channel)
{
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(image, channel, &stride);
    const int width = heif_image_get_width(image, channel);
    const int height = heif_image_get_height(image, channel);
    if (!data || width <= 0 || height <= 0 || stride < width || heif_image_get_bits_per_pixel_range(image, channel) != 8)
        throw vips::VError("no plane of bytes");
    return vips::VImage::new_from_memory(const_cast<uint8_t*>(data), size_t(stride) * size_t(height), stride, height,
                                         1, VIPS_FORMAT_UCHAR)
        .crop(0, 0, width, height);
}

// The file parsed by libheif, and the way its small picture is made.
struct Opened {
    std::unique_ptr<DescriptorReader> reader; // read from until the context goes
    Owned<heif_context> context;
    Owned<heif_image_handle> primary;
    Owned<heif_image_handle> thumbnail; // when it serves
    Way way = Way::libvips;
};

std::optional<Opened> open(const ImageInput& input, int maxPixelSize)
{
    // The threaded decoder is registered there, before any decode here.
    if (maxPixelSize < 1 || !VipsRuntime::ensureInitialized())
        return std::nullopt;
    Opened out;
    out.reader = std::make_unique<DescriptorReader>(DescriptorReader{input.descriptor(), input.size()});
    out.context.reset(heif_context_alloc());
    heif_image_handle* primary = nullptr;
    if (!out.context
        || heif_context_read_from_reader(out.context.get(), &kReader, out.reader.get(), nullptr).code != heif_error_Ok
        || heif_context_get_primary_image_handle(out.context.get(), &primary).code != heif_error_Ok)
        return std::nullopt;
    out.primary.reset(primary);
    const int width = heif_image_handle_get_width(primary);
    const int height = heif_image_handle_get_height(primary);
    // An embedded thumbnail image larger than asked for stands in for the
    // picture, as in libvips' thumbnail.
    if (heif_image_handle_get_number_of_thumbnails(primary) > 0) {
        heif_item_id id = 0;
        heif_image_handle* thumbnail = nullptr;
        if (heif_image_handle_get_list_of_thumbnail_IDs(primary, &id, 1) == 1
            && heif_image_handle_get_thumbnail(primary, id, &thumbnail).code == heif_error_Ok) {
            out.thumbnail.reset(thumbnail);
            const int tw = heif_image_handle_get_width(thumbnail);
            const int th = heif_image_handle_get_height(thumbnail);
            if (std::max(tw, th) > maxPixelSize && !(tw == width && th == height)) {
                out.way = Way::embeddedThumbnail;
                return out;
            }
            out.thumbnail.reset();
        }
    }
    // Shrinking the planes by whole factors of at least two keeps the chroma
    // planes' samples whole.
    if (std::max(width, height) >= 2 * maxPixelSize && std::min(width, height) >= 2
        && !heif_image_handle_has_alpha_channel(primary)
        && heif_image_handle_get_luma_bits_per_pixel(primary) == 8
        && heif_image_handle_get_chroma_bits_per_pixel(primary) == 8)
        out.way = Way::planes;
    return out;
}

QByteArray profileOf(const heif_image_handle* handle)
{
    QByteArray profile;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_rICC || type == heif_color_profile_type_prof) {
        profile.resize(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)));
        if (profile.isEmpty() || heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
            profile.clear();
    }
    return profile;
}

// `image` fitted to `maxPixelSize` the way libvips' thumbnail fits it, in
// memory of its own, with the colour profile attached. With `picture` (the
// size `image` was shrunk from), the result has the size libvips would make
// of the whole picture: a shrink by whole factors drops the last few columns
// and rows that make no whole block, which must not change the proportions.
vips::VImage fitted(const vips::VImage& image, int maxPixelSize, const QByteArray& profile,
                    std::optional<QSize> picture = std::nullopt)
{
    auto options = vips::VImage::option()->set("no_rotate", true);
    int width = maxPixelSize;
    if (picture) {
        const double longest = std::max(picture->width(), picture->height());
        const double scale = std::min(1.0, maxPixelSize / longest);
        width = std::max(1, int(std::lround(picture->width() * scale)));
        options->set("height", std::max(1, int(std::lround(picture->height() * scale))))
            ->set("size", VIPS_SIZE_FORCE);
    } else {
        options->set("height", maxPixelSize)->set("size", VIPS_SIZE_DOWN);
    }
    vips::VImage out = image.thumbnail_image(width, options).copy_memory();
    if (!profile.isEmpty())
        vips_image_set_blob_copy(out.get_image(), VIPS_META_ICC_NAME, profile.constData(), size_t(profile.size()));
    return out;
}

// The embedded thumbnail image, decoded to RGB the way libvips' loader does.
std::optional<vips::VImage> fromThumbnail(const Opened& file, int maxPixelSize)
{
    const heif_image_handle* handle = file.thumbnail.get();
    if (heif_image_handle_has_alpha_channel(handle) || heif_image_handle_get_luma_bits_per_pixel(handle) != 8)
        return std::nullopt;
    heif_image* raw = nullptr;
    if (!decodeImage(handle, heif_colorspace_RGB, heif_chroma_interleaved_RGB, false, &raw))
        return std::nullopt;
    const Owned<heif_image> image(raw);
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!data || width <= 0 || height <= 0 || stride < width * 3)
        return std::nullopt;
    // A small picture: its rows packed together.
    const size_t row = size_t(width) * 3;
    std::vector<uint8_t> packed(row * size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(packed.data() + row * size_t(y), data + size_t(stride) * size_t(y), row);
    try {
        const vips::VImage rgb
            = vips::VImage::new_from_memory(packed.data(), packed.size(), width, height, 3, VIPS_FORMAT_UCHAR)
                  .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        return fitted(rgb, maxPixelSize, profileOf(handle));
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

std::optional<vips::VImage> fromPlanes(const Opened& file, int maxPixelSize)
{
    // The planes are shrunk at least by half.
    heif_image* rawImage = nullptr;
    if (!decodeImage(file.primary.get(), heif_colorspace_YCbCr, heif_chroma_420, true, &rawImage))
        return std::nullopt;
    const Owned<heif_image> image(rawImage);

    // The colour description libheif's own conversion would use.
    int matrix = 2;
    bool fullRange = true;
    heif_color_profile_nclx* rawNclx = nullptr;
    if (heif_image_get_nclx_color_profile(image.get(), &rawNclx).code == heif_error_Ok && rawNclx) {
        const Owned<heif_color_profile_nclx> nclx(rawNclx);
        matrix = nclx->matrix_coefficients;
        fullRange = nclx->full_range_flag != 0;
    }
    const auto weights = lumaWeights(matrix);
    if (!weights)
        return std::nullopt;
    const auto [kr, kb] = *weights;
    const double kg = 1 - kr - kb;

    try {
        using vips::VImage;
        const VImage y = planeImage(image.get(), heif_channel_Y);
        const VImage cb = planeImage(image.get(), heif_channel_Cb);
        const VImage cr = planeImage(image.get(), heif_channel_Cr);
        // Box averages at a whole fraction of the chroma planes, at least as
        // large as asked for; colours are linear in the planes, so averaging
        // first and converting after gives the same picture.
        // No larger than the shorter side allows: a plane shrunk to nothing
        // is no picture.
        const int decoded = std::max(y.width(), y.height());
        const int factor = std::max(1, std::min(decoded / (2 * maxPixelSize), std::min(y.width(), y.height()) / 2));
        VImage ys = y.shrink(2.0 * factor, 2.0 * factor);
        VImage cbs = factor > 1 ? cb.shrink(factor, factor) : cb;
        VImage crs = factor > 1 ? cr.shrink(factor, factor) : cr;
        const int w = std::min({ys.width(), cbs.width(), crs.width()});
        const int h = std::min({ys.height(), cbs.height(), crs.height()});
        auto fit = [w, h](const VImage& plane) {
            return plane.width() == w && plane.height() == h ? plane : plane.crop(0, 0, w, h);
        };
        const VImage ycc = fit(ys).bandjoin(fit(cbs)).bandjoin(fit(crs)).cast(VIPS_FORMAT_FLOAT);
        const double lumaScale = fullRange ? 1.0 : 255.0 / 219.0;
        const double chromaScale = fullRange ? 1.0 : 255.0 / 224.0;
        const VImage centred = ycc.linear({lumaScale, chromaScale, chromaScale},
                                          {fullRange ? 0.0 : -16.0 * lumaScale, -128.0 * chromaScale,
                                           -128.0 * chromaScale});
        const VImage toRgb = VImage::new_matrixv(3, 3,                                   //
                                                 1.0, 0.0, 2 * (1 - kr),                 //
                                                 1.0, -2 * kb * (1 - kb) / kg, -2 * kr * (1 - kr) / kg, //
                                                 1.0, 2 * (1 - kb), 0.0);
        const VImage rgb = (centred.recomb(toRgb) + 0.5)
                               .cast(VIPS_FORMAT_UCHAR)
                               .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                               .copy_memory();
        return fitted(rgb, maxPixelSize, profileOf(file.primary.get()), QSize(y.width(), y.height()));
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

} // namespace

Plan plan(const ImageInput& input, int maxPixelSize)
{
    const auto file = open(input, maxPixelSize);
    if (!file)
        return {};
    const heif_image_handle* decoded = file->thumbnail ? file->thumbnail.get() : file->primary.get();
    return {file->way, QSize(heif_image_handle_get_width(decoded), heif_image_handle_get_height(decoded))};
}

std::optional<vips::VImage> decode(const ImageInput& input, int maxPixelSize)
{
    const auto file = open(input, maxPixelSize);
    if (!file)
        return std::nullopt;
    switch (file->way) {
    case Way::embeddedThumbnail: return fromThumbnail(*file, maxPixelSize);
    case Way::planes: return fromPlanes(*file, maxPixelSize);
    case Way::libvips: break;
    }
    return std::nullopt;
}

qint64 estimatedBytes(int width, int height)
{
    // The decoder's own pictures and tables, and the YCbCr copy libheif
    // hands over (measured: 64 MiB at the peak for 12 megapixels, all told).
    return qint64(width) * height * 5;
}

} // namespace HeifThumbnail
