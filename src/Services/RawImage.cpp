/*
 * Turns camera RAW files into sizes, upright images or a named reason for failure, all through
 * LibRaw. Each reading call opens a LibRaw object of its own on the input's descriptor and drops
 * it on return, so calls share only name sets that stay constant once built. preview() tries the
 * picture embedded in the file and falls back to the sensor data; develop() goes to the sensor
 * data directly. Both copy LibRaw's bitmap into a QImage, shrink it and turn it upright last.
 * LibRaw needs its steps in order: open, set params, unpack, process, make the image.
 */
#include "Services/RawImage.h"

#include "Utilities/ImageInput.h"
#include "Utilities/InputLimits.h"
#include "Utilities/VipsDecoder.h"

#include <QFile>
#include <QSet>
#include <QTransform>

#include <libraw/libraw.h>

#include <algorithm>
#include <memory>


namespace RawImage {

namespace {

// LibRaw's 5, a quarter turn counter-clockwise, is EXIF 8; 3 and 6 mean the same in both. Any
// other value, 0 included, counts as upright.
int orientationFromFlip(int flip)
{
    switch (flip) {
    case 3: return 3;
    case 5: return 8;
    case 6: return 6;
    default: return 1;
    }
}

// LibRaw reads our own open file, never the user's name for it.
std::unique_ptr<LibRaw> openRaw(const ImageInput& input)
{
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    // Opening parses the metadata only; pixels stay unread until unpack() or unpack_thumb().
    if (raw->open_file(input.file().descriptorPath().constData()) != LIBRAW_SUCCESS)
        return nullptr;
    return raw;
}

// The 64-bit parameters keep the product from overflowing an int: 70000 x 70000 is 4.9 billion. An
// empty side is refused as well.
bool withinDecodeCeiling(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= InputLimits::kMaxSide && height <= InputLimits::kMaxSide
           && width * height <= InputLimits::kMaxDecodePixels;
}

// LibRaw allocates these images itself, so they must go back through its own release call, not
// delete.
struct ProcessedImageDeleter {
    void operator()(libraw_processed_image_t* p) const { LibRaw::dcraw_clear_mem(p); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, ProcessedImageDeleter>;

std::optional<QImage> fromBitmap(const libraw_processed_image_t* p)
{
    if (p->type != LIBRAW_IMAGE_BITMAP || p->bits != 8 || (p->colors != 3 && p->colors != 1))
        return std::nullopt;
    const size_t rowBytes = size_t(p->width) * size_t(p->colors);
    // LibRaw packs rows without padding: 101 RGB pixels take 303 bytes. A buffer shorter than all
    // rows together would be read past its end by the copy below.
    if (size_t(p->data_size) < rowBytes * p->height)
        return std::nullopt;
    QImage image(p->width, p->height, p->colors == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull())
        return std::nullopt;
    // Copied row by row because QImage aligns scan lines to 4 bytes: the 303-byte row takes 304
    // there, and one single copy would skew the picture.
    for (int y = 0; y < p->height; ++y)
        memcpy(image.scanLine(y), p->data + size_t(y) * rowBytes, rowBytes);
    return image;
}

// Only ever shrinks: 6000 x 4000 bounded to 300 gives 300 x 200, while a smaller image comes back
// as it is.
QImage boundedTo(const QImage& image, int maxPixelSize)
{
    if (image.width() <= maxPixelSize && image.height() <= maxPixelSize)
        return image;
    return image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// The match is exact, so the caller must pass the extension in lower case and without its dot.
bool isRawFormat(const QString& format)
{
    static const QSet<QString> formats = {
        QStringLiteral("raw"), QStringLiteral("cr2"), QStringLiteral("cr3"), QStringLiteral("nef"),
        QStringLiteral("arw"), QStringLiteral("dng"), QStringLiteral("orf"), QStringLiteral("rw2"),
        QStringLiteral("raf"), QStringLiteral("srw"), QStringLiteral("pef"),
    };
    return formats.contains(format);
}

std::optional<Info> info(const QString& path)
{
    const auto input = ImageInput::open(path);
    // The overload below makes no format check of its own.
    if (!input || input->format() != ImageFormat::Raw)
        return std::nullopt;
    return info(*input);
}

std::optional<Info> info(const ImageInput& input)
{
    auto raw = openRaw(input);
    if (!raw)
        return std::nullopt;
    const auto& sizes = raw->imgdata.sizes;
    if (sizes.width == 0 || sizes.height == 0)
        return std::nullopt;
    return Info{QSize(sizes.width, sizes.height), orientationFromFlip(sizes.flip)};
}

namespace {

// Whether LibRaw's own list names the camera.
bool isKnownCamera(const QString& camera)
{
    // Built once on first use, which C++ makes thread-safe, and only read afterwards. LibRaw's
    // list ends with a null pointer.
    static const QSet<QString> known = [] {
        QSet<QString> names;
        const char** list = LibRaw::cameraList();
        for (int i = 0; list && list[i]; ++i)
            names.insert(QString::fromUtf8(list[i]).toLower());
        return names;
    }();
    return known.contains(camera.toLower());
}

// Nothing stands for two cases here, success and an unsupported file that names no camera;
// failure() has to tell them apart itself.
std::optional<Failure> failureOf(int code, const LibRaw& raw)
{
    switch (code) {
    case LIBRAW_SUCCESS: return std::nullopt;
    case LIBRAW_FILE_UNSUPPORTED: {
        // LibRaw names the camera it read from the file; a file that names
        // none is no camera file it could tell. A DNG, or a camera on its
        // list, is one it reads: that file is cut short or damaged.
        const QString make = QString::fromUtf8(raw.imgdata.idata.make).trimmed();
        const QString model = QString::fromUtf8(raw.imgdata.idata.model).trimmed();
        if (make.isEmpty() && model.isEmpty())
            return std::nullopt;
        // Some models repeat the make: "Canon" with "Canon EOS R5" stays "Canon EOS R5", while
        // "Nikon" with "D850" becomes "Nikon D850". An empty make is a prefix of any model, so the
        // model then stands alone.
        const QString camera = model.startsWith(make, Qt::CaseInsensitive) ? model : (make + QLatin1Char(' ') + model).trimmed();
        if (raw.imgdata.idata.dng_version != 0 || isKnownCamera(camera))
            return Failure{Failure::Kind::damaged, {}};
        return Failure{Failure::Kind::unsupportedCamera, camera};
    }
    case LIBRAW_UNSUFFICIENT_MEMORY: return Failure{Failure::Kind::outOfMemory, {}};
    case LIBRAW_TOO_BIG: return Failure{Failure::Kind::tooLarge, {}};
    default: return Failure{Failure::Kind::damaged, {}};
    }
}

} // namespace

std::optional<Failure> failure(const ImageInput& input)
{
    // Opened here and not through openRaw(), which would drop the return code that failureOf()
    // needs.
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    if (auto opened = failureOf(raw->open_file(input.file().descriptorPath().constData()), *raw))
        return opened;
    // The open may have failed without a Failure, for a file that names no camera. With no make
    // and no raw width there is no sensor image to unpack.
    if (raw->imgdata.idata.make[0] == 0 && raw->imgdata.sizes.raw_width == 0)
        return std::nullopt;
    if (!withinDecodeCeiling(raw->imgdata.sizes.raw_width, raw->imgdata.sizes.raw_height))
        return Failure{Failure::Kind::tooLarge, {}};
    return failureOf(raw->unpack(), *raw);
}

QImage applyOrientation(const QImage& image, int orientation)
{
    QTransform t;
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: t.rotate(180); break;
    case 4: return image.mirrored(false, true);
    // Pixel (x, y) must land at (y, x): mirroring takes it to (W-1-x, y), and the 270 degree turn
    // takes that to (y, x). Case 7 is the flip across the other diagonal, hence the 90 degree
    // turn.
    case 5: return image.mirrored(true, false).transformed(QTransform().rotate(270));
    case 6: t.rotate(90); break;
    case 7: return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8: t.rotate(270); break;
    default: return image;
    }
    return image.transformed(t);
}

std::optional<QImage> preview(const ImageInput& input, int maxPixelSize)
{
    if (maxPixelSize < 1)
        return std::nullopt;
    auto raw = openRaw(input);
    if (!raw)
        return std::nullopt;
    // Copied before user_flip is set below, so the final turn does not depend on what processing
    // leaves in sizes.flip.
    const int orientation = orientationFromFlip(raw->imgdata.sizes.flip);

    std::optional<QImage> image;
    if (raw->unpack_thumb() == LIBRAW_SUCCESS) {
        int error = 0;
        ProcessedImage thumb(raw->dcraw_make_mem_thumb(&error));
        if (thumb && thumb->type == LIBRAW_IMAGE_JPEG) {
            // fromRawData() borrows the bytes without copying, so thumb must stay alive until the
            // decode returns.
            const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(thumb->data),
                                                             qsizetype(thumb->data_size));
            image = VipsDecoder::decodeBuffer(bytes, maxPixelSize, false);
        } else if (thumb && withinDecodeCeiling(thumb->width, thumb->height)) {
            if (auto bitmap = fromBitmap(thumb.get()))
                image = boundedTo(*bitmap, maxPixelSize);
        }
    }
    // Also reached when there was a thumbnail but it could not be decoded or was over the ceiling.
    if (!image) {
        // No embedded preview: develop the sensor data at half size.
        const auto& sizes = raw->imgdata.sizes;
        if (!withinDecodeCeiling(sizes.raw_width, sizes.raw_height))
            return std::nullopt;
        raw->imgdata.params.half_size = 1;
        raw->imgdata.params.use_camera_wb = 1;
        raw->imgdata.params.user_flip = 0; // orientation is applied below
        if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
            return std::nullopt;
        int error = 0;
        ProcessedImage developed(raw->dcraw_make_mem_image(&error));
        if (!developed)
            return std::nullopt;
        auto bitmap = fromBitmap(developed.get());
        if (!bitmap)
            return std::nullopt;
        image = boundedTo(*bitmap, maxPixelSize);
    }
    // The box is square, so turning after shrinking cannot push a side over the limit, and fewer
    // pixels have to be moved.
    return applyOrientation(*image, orientation);
}

std::optional<QImage> develop(const ImageInput& input, int maxPixelSize, const std::function<bool()>& isCancelled)
{
    if (maxPixelSize < 1)
        return std::nullopt;
    auto raw = openRaw(input);
    if (!raw)
        return std::nullopt;
    const auto& sizes = raw->imgdata.sizes;
    if (!withinDecodeCeiling(sizes.raw_width, sizes.raw_height))
        return std::nullopt;
    const int orientation = orientationFromFlip(sizes.flip);
    const int longSide = std::max<int>(sizes.width, sizes.height);
    // With maxPixelSize 3000, a long side of 6000 is halved, but one of 5998 is developed in full:
    // its half, 2999, would fall short, and boundedTo() never enlarges.
    raw->imgdata.params.half_size = longSide / 2 >= maxPixelSize ? 1 : 0;
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.user_flip = 0; // orientation is applied below
    // LibRaw asks between its stages; a non-zero answer stops it.
    if (isCancelled) {
        // LibRaw keeps a bare pointer to isCancelled. That holds because raw is local and gone
        // before the caller's function can be. The const_cast only satisfies the void* parameter;
        // the handler casts back to const.
        raw->set_progress_handler(
            [](void* data, enum LibRaw_progress, int, int) -> int {
                return (*static_cast<const std::function<bool()>*>(data))() ? 1 : 0;
            },
            const_cast<std::function<bool()>*>(&isCancelled));
    }
    // A cancel ends up here as well, as a return code other than success.
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
        return std::nullopt;
    int error = 0;
    ProcessedImage developed(raw->dcraw_make_mem_image(&error));
    if (!developed)
        return std::nullopt;
    auto bitmap = fromBitmap(developed.get());
    if (!bitmap)
        return std::nullopt;
    return applyOrientation(boundedTo(*bitmap, maxPixelSize), orientation);
}

} // namespace RawImage
