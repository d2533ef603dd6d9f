#include "Utilities/VipsDecoder.h"

#include "Utilities/VipsRuntime.h"

#include <QFile>

#include <vips/vips8>

#include <memory>

namespace VipsDecoder {

namespace {

vips::VOption* boundedOptions(int maxPixelSize, bool applyOrientation)
{
    return vips::VImage::option()
        ->set("height", maxPixelSize)
        ->set("size", VIPS_SIZE_DOWN)
        ->set("no_rotate", !applyOrientation)
        ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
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

} // namespace

std::optional<QImage> toQImage(const vips::VImage& input)
{
    try {
        vips::VImage image = input;
        if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
            image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        if (image.format() != VIPS_FORMAT_UCHAR)
            image = image.cast(VIPS_FORMAT_UCHAR);
        if (image.bands() > 4)
            image = image.extract_band(0, vips::VImage::option()->set("n", 4));
        if (image.bands() == 2 || image.bands() == 1)
            image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        const int bands = image.bands();
        if (bands != 3 && bands != 4)
            return std::nullopt;

        size_t size = 0;
        void* data = image.write_to_memory(&size);
        if (!data)
            return std::nullopt;
        const int w = image.width();
        const int h = image.height();
        QImage out(w, h, bands == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        if (out.isNull() || size < size_t(w) * size_t(h) * size_t(bands)) {
            g_free(data);
            return std::nullopt;
        }
        const auto* src = static_cast<const uchar*>(data);
        const size_t rowBytes = size_t(w) * size_t(bands);
        for (int y = 0; y < h; ++y)
            memcpy(out.scanLine(y), src + size_t(y) * rowBytes, rowBytes);
        g_free(data);
        return out;
    } catch (const vips::VError&) {
        return std::nullopt;
    }
}

std::optional<QImage> decodeFile(const QString& path, int maxPixelSize)
{
    if (maxPixelSize < 1 || !VipsRuntime::ensureInitialized())
        return std::nullopt;
    try {
        const QByteArray name = QFile::encodeName(path);
        vips::VImage image
            = vips::VImage::thumbnail(name.constData(), maxPixelSize, boundedOptions(maxPixelSize, true));
        return toQImage(withSrgbPixels(image));
    } catch (const vips::VError&) {
        return std::nullopt;
    }
}

std::optional<QImage> decodeBuffer(const QByteArray& bytes, int maxPixelSize, bool applyOrientation)
{
    if (maxPixelSize < 1 || bytes.isEmpty() || !VipsRuntime::ensureInitialized())
        return std::nullopt;
    try {
        // The blob does not copy: `bytes` outlives the image within this scope.
        std::unique_ptr<VipsBlob, void (*)(VipsBlob*)> blob(
            vips_blob_new(nullptr, bytes.constData(), size_t(bytes.size())),
            [](VipsBlob* b) { vips_area_unref(VIPS_AREA(b)); });
        vips::VImage image = vips::VImage::thumbnail_buffer(blob.get(), maxPixelSize,
                                                            boundedOptions(maxPixelSize, applyOrientation));
        return toQImage(withSrgbPixels(image));
    } catch (const vips::VError&) {
        return std::nullopt;
    }
}

} // namespace VipsDecoder
