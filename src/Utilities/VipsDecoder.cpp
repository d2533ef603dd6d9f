#include "Utilities/VipsDecoder.h"

#include "Services/RawImage.h"
#include "Utilities/Cancellation.h"
#include "Utilities/GifStructure.h"
#include "Utilities/HeifThumbnail.h"
#include "Utilities/InputLimits.h"
#include "Utilities/VipsRuntime.h"

#include <vips/vips8>

#include <cstring>
#include <memory>

namespace VipsDecoder {

namespace {


using BlobPtr = std::unique_ptr<VipsBlob, void (*)(VipsBlob*)>;

BlobPtr blobOf(const QByteArray& bytes)
{
    // The data is copied and owned by the blob, so images made from it may
    // outlive `bytes`.
    return BlobPtr(vips_blob_copy(bytes.constData(), size_t(bytes.size())),
                   [](VipsBlob* b) { vips_area_unref(VIPS_AREA(b)); });
}

vips::VSource sourceOf(const ImageInput& input)
{
    // libvips keeps its own duplicate of the descriptor for as long as the
    // image needs it.
    return vips::VSource::new_from_descriptor(input.descriptor());
}

qint32 le32(const QByteArray& b, int at)
{
    return qint32(quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
                  | quint32(uchar(b[at + 3])) << 24);
}

// BMP sizes from the info header; the height is negative for top-down rows.
std::optional<QSize> bmpSize(const ReadOnlyFile& file)
{
    const QByteArray b = file.readAt(0, 26);
    if (b.size() < 26)
        return std::nullopt;
    const qint32 infoSize = le32(b, 14);
    if (infoSize == 12)
        return QSize(uchar(b[18]) | uchar(b[19]) << 8, uchar(b[20]) | uchar(b[21]) << 8);
    const qint64 w = le32(b, 18), h = le32(b, 22);
    if (w <= 0 || h == 0 || h == INT32_MIN || w > InputLimits::kMaxSide || std::abs(h) > InputLimits::kMaxSide)
        return std::nullopt;
    return QSize(int(w), int(std::abs(h)));
}

// ImageMagick reads BMP only from memory or a name: the file's bytes, when
// no more than its header's pixels need (4 bytes each, plus a palette).
std::optional<QByteArray> bmpBytes(const ImageInput& input)
{
    const auto size = bmpSize(input.file());
    if (!size)
        return std::nullopt;
    return input.readAll(qint64(size->width()) * size->height() * 4 + 64 * 1024);
}

// The format's own loader on the opened file; lazy, so only the header is
// read until pixels are asked for. Throws vips::VError on failure.
vips::VImage load(const ImageInput& input, ImageFormat format, vips::VOption* options)
{
    switch (format) {
    case ImageFormat::Jpeg: return vips::VImage::jpegload_source(sourceOf(input), options);
    case ImageFormat::Png: return vips::VImage::pngload_source(sourceOf(input), options);
    case ImageFormat::Gif: return vips::VImage::gifload_source(sourceOf(input), options);
    case ImageFormat::WebP: return vips::VImage::webpload_source(sourceOf(input), options);
    case ImageFormat::Tiff: return vips::VImage::tiffload_source(sourceOf(input), options);
    case ImageFormat::Heif: return vips::VImage::heifload_source(sourceOf(input), options);
    case ImageFormat::Svg: return vips::VImage::svgload_source(sourceOf(input), options);
    case ImageFormat::Jxl: return vips::VImage::jxlload_source(sourceOf(input), options);
    case ImageFormat::Bmp: {
        const auto bytes = bmpBytes(input);
        if (!bytes)
            break;
        return vips::VImage::magickload_buffer(blobOf(*bytes).get(), options);
    }
    case ImageFormat::Raw:
    case ImageFormat::Unknown: break;
    }
    delete options;
    throw vips::VError("no loader for this file");
}

// thumbnail() converts only CMYK to sRGB; pixels of an image with an
// embedded RGB or grey profile still need converting.
vips::VImage withSrgbPixels(const vips::VImage& image)
{
    if (image.get_typeof(VIPS_META_ICC_NAME) == 0)
        return image;
    try {
        return image.icc_transform("srgb", vips::VImage::option()->set("embedded", true));
    } catch (const vips::VError&) {
        return image; // a profile lcms cannot use: keep the pixels as stored
    }
}

vips::VOption* boundedOptions(int maxPixelSize, bool applyOrientation)
{
    return vips::VImage::option()
        ->set("height", maxPixelSize)
        ->set("size", VIPS_SIZE_DOWN)
        ->set("no_rotate", !applyOrientation)
        ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
}

// The JPEG shrink-on-load factor for a decode bounded by `maxPixelSize`
// when it is larger than the one libvips picks itself, else 1. Never more
// than the shorter side: libvips sizes the shrunk image by whole blocks, and
// one with no column or row left aborts the process.
int jpegShrinkFor(QSize size, int maxPixelSize)
{
    const qint64 longest = std::max(size.width(), size.height());
    const qint64 shortest = std::min(size.width(), size.height());
    if (maxPixelSize < 1 || longest <= maxPixelSize || shortest < 1)
        return 1;
    int shrink = 1;
    while (shrink < 8 && shrink * 2 <= shortest && (longest + shrink * 2 - 1) / (shrink * 2) >= maxPixelSize)
        shrink *= 2;
    // libvips's own choice: a factor of two left for the final resize.
    const double factor = double(longest) / maxPixelSize;
    const int own = factor >= 16 ? 8 : factor >= 8 ? 4 : factor >= 4 ? 2 : 1;
    return shrink > own ? shrink : 1;
}

struct CancelData {
    CancelCheck isCancelled;
};

void onEval(VipsImage* image, VipsProgress*, gpointer data)
{
    if (static_cast<CancelData*>(data)->isCancelled())
        vips_image_set_kill(image, TRUE);
}

bool longerThan(QSize size, int maxPixelSize)
{
    return size.width() > maxPixelSize || size.height() > maxPixelSize;
}

} // namespace

void stopWhenCancelled(const vips::VImage& image, const CancelCheck& isCancelled)
{
    if (!isCancelled)
        return;
    VipsImage* im = image.get_image();
    vips_image_set_progress(im, TRUE);
    g_signal_connect_data(
        im, "eval", G_CALLBACK(onEval), new CancelData{isCancelled},
        [](gpointer data, GClosure*) { delete static_cast<CancelData*>(data); }, GConnectFlags(0));
}

namespace {

// 8-bit sRGB with 3 or 4 bands; nothing for anything else.
std::optional<vips::VImage> asSrgbBytes(vips::VImage image)
{
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    if (image.bands() > 4)
        image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    if (image.bands() == 2 || image.bands() == 1)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.bands() != 3 && image.bands() != 4)
        return std::nullopt;
    return image;
}

// Where vips_sink_disc writes its strips: the rows of a 32-bit image.
struct Rgb32Rows {
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    int bands = 3;
};

// Each strip as 0xAARRGGBB pixels, alpha opaque for three bands and colours
// premultiplied (rounded) for four, while the strip is still in the cache.
int writeRgb32Rows(VipsRegion* region, VipsRect* area, void* a)
{
    const auto* rows = static_cast<const Rgb32Rows*>(a);
    for (int y = 0; y < area->height; ++y) {
        const auto* in = reinterpret_cast<const uchar*>(VIPS_REGION_ADDR(region, area->left, area->top + y));
        auto* out = reinterpret_cast<quint32*>(rows->bits + qsizetype(area->top + y) * rows->bytesPerLine) + area->left;
        if (rows->bands == 3) {
            for (int x = 0; x < area->width; ++x, in += 3)
                out[x] = 0xFF000000u | quint32(in[0]) << 16 | quint32(in[1]) << 8 | quint32(in[2]);
        } else {
            for (int x = 0; x < area->width; ++x, in += 4) {
                const quint32 alpha = in[3];
                auto times = [alpha](quint32 c) { return (c * alpha + 127) / 255; };
                out[x] = alpha << 24 | times(in[0]) << 16 | times(in[1]) << 8 | times(in[2]);
            }
        }
    }
    return 0;
}

} // namespace

std::optional<QImage> toQImage(const vips::VImage& input, const CancelCheck& isCancelled, PixelLayout layout)
{
    try {
        std::optional<vips::VImage> bytes = asSrgbBytes(input);
        if (!bytes)
            return std::nullopt;
        vips::VImage image = *bytes;
        const int bands = image.bands();
        if (isCancelled && isCancelled())
            return std::nullopt;
        stopWhenCancelled(image, isCancelled);
        const int w = image.width();
        const int h = image.height();

        if (layout == PixelLayout::Rgb32) {
            // libvips hands its strips in order to our writer, which lays
            // them straight into the image's own rows: no full-size buffer in
            // between, and no band shuffling operations (measured at half
            // the decode's own time on 24-megapixel JPEGs).
            QImage out(w, h, bands == 4 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            if (out.isNull())
                return std::nullopt;
            Rgb32Rows rows{out.bits(), out.bytesPerLine(), bands};
            if (vips_sink_disc(image.get_image(), writeRgb32Rows, &rows) != 0) {
                vips_error_clear();
                return std::nullopt;
            }
            return out;
        }

        size_t size = 0;
        void* data = image.write_to_memory(&size);
        if (!data)
            return std::nullopt;
        const size_t rowBytes = size_t(w) * size_t(bands);
        QImage out(w, h, bands == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        if (out.isNull() || size < rowBytes * size_t(h)) {
            g_free(data);
            return std::nullopt;
        }
        const auto* src = static_cast<const uchar*>(data);
        for (int y = 0; y < h; ++y)
            memcpy(out.scanLine(y), src + size_t(y) * rowBytes, rowBytes);
        g_free(data);
        return out;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

// What `input` is read as when it is not the camera RAW it looked like.
ImageFormat fallbackFormat(const ImageInput& input)
{
    return input.format() == ImageFormat::Raw && input.isTiffStructured() ? ImageFormat::Tiff : ImageFormat::Unknown;
}

std::optional<Header> headerAs(const ImageInput& input, ImageFormat format, bool reduced)
{
    if (format == ImageFormat::Gif && !GifStructure::canvasIfFramesFit(input.file()))
        return std::nullopt;
    if (format == ImageFormat::Bmp) {
        const auto size = bmpSize(input.file());
        if (!size || !ImageSniffer::withinCeiling(*size, format, reduced))
            return std::nullopt;
    }
    if (!VipsRuntime::ensureInitialized())
        return std::nullopt;
    try {
        const vips::VImage image
            = load(input, format, vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        Header header{QSize(image.width(), image.height()), std::nullopt};
        if (!ImageSniffer::withinCeiling(header.size, format, reduced))
            return std::nullopt;
        if (image.get_typeof(VIPS_META_ORIENTATION) == G_TYPE_INT)
            header.orientation = image.get_int(VIPS_META_ORIENTATION);
        return header;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

std::optional<Header> readHeader(const ImageInput& input, bool reduced)
{
    if (input.format() != ImageFormat::Raw)
        return headerAs(input, input.format(), reduced);
    if (const auto raw = RawImage::info(input)) {
        if (!ImageSniffer::withinCeiling(raw->pixelSize, ImageFormat::Raw, reduced))
            return std::nullopt;
        return Header{raw->pixelSize, raw->orientation};
    }
    // Not a camera RAW after all (a TIFF named .dng, say).
    return headerAs(input, fallbackFormat(input), reduced);
}

std::optional<QString> headerFailure(const ImageInput& input)
{
    if (!VipsRuntime::ensureInitialized())
        return QStringLiteral("libvips did not start");
    const ImageFormat format = input.format() == ImageFormat::Raw ? fallbackFormat(input) : input.format();
    vips_error_clear();
    try {
        load(input, format, vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        return std::nullopt;
    } catch (const vips::VError& e) {
        vips_error_clear();
        return QString::fromUtf8(e.what()).trimmed();
    }
}

std::optional<vips::VImage> openImage(const QString& path, const CancelCheck& isCancelled)
{
    const auto input = ImageInput::open(path);
    if (!input)
        return std::nullopt;
    const ImageFormat format = input->format() == ImageFormat::Raw ? fallbackFormat(*input) : input->format();
    if (!headerAs(*input, format, false))
        return std::nullopt;
    try {
        vips::VImage image = load(*input, format, vips::VImage::option());
        stopWhenCancelled(image, isCancelled);
        return image;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

std::optional<vips::VImage> openPages(const QString& path, qint64 maxPixels, const CancelCheck& isCancelled)
{
    const auto input = ImageInput::open(path);
    if (!input)
        return std::nullopt;
    const ImageFormat format = input->format();
    if (format != ImageFormat::Gif && format != ImageFormat::WebP && format != ImageFormat::Tiff)
        return std::nullopt;
    const auto header = headerAs(*input, format, false);
    if (!header)
        return std::nullopt;
    try {
        // Pages of different sizes fail to load together: nothing then.
        vips::VImage image = load(*input, format, vips::VImage::option()->set("n", -1));
        const int pageHeight = image.get_typeof(VIPS_META_PAGE_HEIGHT) != 0 ? image.get_int(VIPS_META_PAGE_HEIGHT)
                                                                            : image.height();
        if (pageHeight < 1 || image.height() % pageHeight != 0
            || qint64(image.width()) * image.height() > maxPixels)
            return std::nullopt;
        stopWhenCancelled(image, isCancelled);
        return image;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

std::optional<vips::VImage> openImage(const QString& path, const CancellationToken& token)
{
    return openImage(path, [token] { return token.isCancelled(); });
}

std::optional<QImage> decode(const ImageInput& input, int maxPixelSize, const CancelCheck& isCancelled,
                             PixelLayout layout)
{
    if (maxPixelSize < 1)
        return std::nullopt;
    ImageFormat format = input.format();
    if (format == ImageFormat::Raw) {
        if (auto image = RawImage::preview(input, maxPixelSize)) {
            if (layout == PixelLayout::Rgb32)
                image->convertTo(image->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
            return image;
        }
        format = fallbackFormat(input);
    }
    const auto header = headerAs(input, format, true);
    if (!header || !ImageSniffer::withinCeiling(header->size, format, longerThan(header->size, maxPixelSize)))
        return std::nullopt;
    if (isCancelled && isCancelled())
        return std::nullopt;
    try {
        vips::VImage image;
        if (format == ImageFormat::Bmp) {
            const auto bytes = bmpBytes(input);
            if (!bytes)
                return std::nullopt;
            image = vips::VImage::thumbnail_buffer(blobOf(*bytes).get(), maxPixelSize,
                                                   boundedOptions(maxPixelSize, true));
        } else if (auto small = format == ImageFormat::Heif ? HeifThumbnail::decode(input, maxPixelSize)
                                                              : std::optional<vips::VImage>()) {
            // Through libheif directly: the planes shrunk before their colours
            // are converted, or the embedded thumbnail image.
            image = *small;
        } else if (const int shrink = format == ImageFormat::Jpeg ? jpegShrinkFor(header->size, maxPixelSize) : 1;
                   shrink > 1) {
            // The largest DCT shrink that still covers the target: libvips
            // keeps a factor of two in reserve for its resize, which makes a
            // screen-sized decode of a large photo a full decode.
            const vips::VImage shrunk = vips::VImage::jpegload_source(
                sourceOf(input), vips::VImage::option()
                                     ->set("shrink", shrink)
                                     ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                     ->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
            image = shrunk.thumbnail_image(maxPixelSize, boundedOptions(maxPixelSize, true));
        } else {
            // SVG renders at the target size here, never at its canvas size.
            // thumbnail_source does not hand fail_on to the loader by itself.
            // A HEIF file's embedded thumbnail image stands in for the picture
            // when it is larger than asked for (libvips looks for one itself).
            image = vips::VImage::thumbnail_source(
                sourceOf(input), maxPixelSize,
                boundedOptions(maxPixelSize, true)->set("option_string", "fail_on=truncated"));
        }
        return toQImage(withSrgbPixels(image), isCancelled, layout);
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

std::optional<QImage> decodeFile(const QString& path, int maxPixelSize, const CancelCheck& isCancelled,
                                 PixelLayout layout)
{
    if (maxPixelSize < 1 || !VipsRuntime::ensureInitialized())
        return std::nullopt;
    const auto input = ImageInput::open(path);
    if (!input)
        return std::nullopt;
    return decode(*input, maxPixelSize, isCancelled, layout);
}

std::optional<QImage> decodeBuffer(const QByteArray& bytes, int maxPixelSize, bool applyOrientation)
{
    if (maxPixelSize < 1 || bytes.isEmpty() || !VipsRuntime::ensureInitialized())
        return std::nullopt;
    const ImageFormat format = ImageSniffer::sniff(bytes.left(ImageSniffer::kHeadBytes), QString());
    if (format != ImageFormat::Jpeg && format != ImageFormat::Png && format != ImageFormat::Tiff
        && format != ImageFormat::WebP)
        return std::nullopt;
    try {
        const BlobPtr blob = blobOf(bytes);
        const vips::VImage header = vips::VImage::new_from_buffer(
            bytes.constData(), size_t(bytes.size()), "", vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        const QSize size(header.width(), header.height());
        if (!ImageSniffer::withinCeiling(size, format, longerThan(size, maxPixelSize)))
            return std::nullopt;
        vips::VImage image
            = vips::VImage::thumbnail_buffer(blob.get(), maxPixelSize, boundedOptions(maxPixelSize, applyOrientation));
        return toQImage(withSrgbPixels(image));
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

qint64 estimatedDecodeBytes(const ImageInput& input, QSize size, int maxPixelSize)
{
    const ImageFormat format = input.format();
    bool fromPlanes = false;
    if (format == ImageFormat::Heif) {
        // The embedded thumbnail image's size when it stands in.
        const HeifThumbnail::Plan plan = HeifThumbnail::plan(input, maxPixelSize);
        if (plan.way == HeifThumbnail::Way::embeddedThumbnail)
            size = plan.decoded;
        fromPlanes = plan.way == HeifThumbnail::Way::planes;
    }
    const qint64 w = std::max(1, size.width()), h = std::max(1, size.height());
    const qint64 longest = std::max(w, h);
    const qint64 target = std::min<qint64>(longest, std::max(1, maxPixelSize));
    const qint64 out = (w * target / longest + 1) * (h * target / longest + 1) * 4;
    constexpr qint64 kOverhead = 4 * 1024 * 1024;
    switch (format) {
    case ImageFormat::Jpeg: {
        // libjpeg scales by 1/2, 1/4 or 1/8 while decoding.
        qint64 shrink = 1;
        while (shrink < 8 && longest / (shrink * 2) >= target)
            shrink *= 2;
        return (w / shrink + 1) * (h / shrink + 1) * 3 + out + kOverhead;
    }
    case ImageFormat::WebP:
    case ImageFormat::Svg: return out * 2 + kOverhead;
    case ImageFormat::Raw: return 48 * 1024 * 1024; // the embedded preview, whatever the sensor size
    case ImageFormat::Png:
        // Rows stream through the shrink (measured: 18 MB for 24 MP).
        return w * h * 3 / 4 + out + kOverhead;
    case ImageFormat::Heif:
        if (fromPlanes)
            return HeifThumbnail::estimatedBytes(int(w), int(h)) + out + kOverhead;
        // libheif decodes the whole picture: the decoder's planes and
        // pictures plus interleaved RGB (measured: 78 MB for 12 MP).
        return w * h * 13 / 2 + out + kOverhead;
    case ImageFormat::Gif:
        // The canvas, and the frame composed onto it.
        return w * h * 8 + out + kOverhead;
    case ImageFormat::Tiff:
    case ImageFormat::Bmp:
    case ImageFormat::Jxl:
    case ImageFormat::Unknown: break;
    }
    return w * h * 4 + out + kOverhead;
}

} // namespace VipsDecoder
