/*
 * Turns a picture file into an upright libvips image held in memory, along with its metadata and
 * permission bits. Both decoding entry points take the same path: open the file once, read its
 * header, settle the size and access, build a vips pipeline on the open descriptor, attach the
 * cancellation check, then let copy_memory compute the pixels. The bounded one shrinks while
 * loading and also takes camera RAW, whose pixels arrive as a QImage; the other works at full size
 * and can keep just one region. Both catch vips errors and return them as text, whereas the
 * conversion helpers let them through to the caller.
 */
#include "Editing/FullSizeDecoder.h"

#include "Services/BatchFailureReason.h"
#include "Services/RawImage.h"
#include "Utilities/ImageInput.h"
#include "Utilities/Localization.h"
#include "Utilities/VipsDecoder.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace FullSizeDecoder {

namespace {

QString unreadable()
{
    return Localization::text("无法读取图片");
}

QString undecodable()
{
    return Localization::text("解码失败");
}

// Copies a binary header field out of the image. A missing field gives an empty array, because
// get_blob would throw for it; the QByteArray holds its own bytes, so it stays valid after the
// image is gone.
QByteArray blob(const vips::VImage& image, const char* field)
{
    if (image.get_typeof(field) == 0)
        return {};
    size_t length = 0;
    const void* data = image.get_blob(field, &length);
    return QByteArray(static_cast<const char*>(data), qsizetype(length));
}

// BMP pixels through Qt's reader on the opened file (its header size was
// checked against the ceiling already).
vips::VImage loadBmp(const ImageInput& input)
{
    // DontCloseHandle leaves the descriptor open when this QFile is destroyed; it belongs to the
    // ImageInput, and decode and decodeBounded still read metadata through it afterwards.
    QFile file;
    if (!file.open(input.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw vips::VError("cannot read");
    QImageReader reader(&file, "bmp");
    QImage image = reader.read();
    // Thrown as a VError so that a Qt failure ends in the same catch blocks as a libvips one.
    if (image.isNull())
        throw vips::VError("cannot decode");
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int bands = image.hasAlphaChannel() ? 4 : 3;
    std::vector<uchar> packed(size_t(image.width()) * size_t(image.height()) * size_t(bands));
    // QImage pads each scan line to a multiple of four bytes while vips expects rows without gaps:
    // an RGB row of 5 pixels is 15 bytes here but 16 in the QImage. Copying the whole buffer at
    // once would therefore skew the picture.
    const size_t row = size_t(image.width()) * size_t(bands);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(packed.data() + size_t(y) * row, image.constScanLine(y), row);
    // new_from_memory only borrows the vector's bytes. copy_memory gives the result its own pixels
    // before packed is destroyed on return.
    return vips::VImage::new_from_memory(packed.data(), packed.size(), image.width(), image.height(), bands,
                                         VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

// The formats edits write back. Unlike a viewer, an edit must not go on with
// a file that ends early: the grey rest would be saved over the original.
vips::VImage load(const ImageInput& input, VipsAccess access)
{
    vips::VSource source = vips::VSource::new_from_descriptor(input.descriptor());
    // A vips call takes over its option set and frees it, so the set is built only in the branch
    // that passes it on; the BMP and default branches create none.
    auto options = [access] {
        return vips::VImage::option()->set("access", access)->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
    };
    switch (input.format()) {
    case ImageFormat::Jpeg: return vips::VImage::jpegload_source(source, options());
    case ImageFormat::Png: return vips::VImage::pngload_source(source, options());
    case ImageFormat::WebP: return vips::VImage::webpload_source(source, options());
    case ImageFormat::Tiff: return vips::VImage::tiffload_source(source, options());
    case ImageFormat::Heif: return vips::VImage::heifload_source(source, options());
    // The access mode does not matter here, since loadBmp returns pixels that are already in
    // memory.
    case ImageFormat::Bmp: return loadBmp(input);
    default: break;
    }
    throw vips::VError("not an editable format");
}

// Keep this list equal to the cases in load(). A format accepted here alone would get past the
// opening check and then be reported as a failed decode instead of an unreadable file.
bool isEditable(ImageFormat format)
{
    return format == ImageFormat::Jpeg || format == ImageFormat::Png || format == ImageFormat::WebP
        || format == ImageFormat::Tiff || format == ImageFormat::Heif || format == ImageFormat::Bmp;
}

} // namespace

vips::VImage fromQImage(const QImage& source)
{
    // Both target formats store bytes in the order R, G, B, A on any machine, which is the band
    // order vips uses, and RGBA8888 holds straight alpha, so premultiplied sources are divided out
    // here.
    const QImage image =
        source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int bands = image.hasAlphaChannel() ? 4 : 3;
    // The factors are widened to size_t before multiplying, so a large picture does not overflow
    // int. Rows are then packed without the QImage's padding.
    std::vector<uchar> packed(size_t(image.width()) * size_t(image.height()) * size_t(bands));
    const size_t row = size_t(image.width()) * size_t(bands);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(packed.data() + size_t(y) * row, image.constScanLine(y), row);
    return vips::VImage::new_from_memory(packed.data(), packed.size(), image.width(), image.height(), bands,
                                         VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

namespace {

// Only unsigned 16-bit samples count; other formats, float included, take the thumbnail route.
bool isSixteenBits(const vips::VImage& image)
{
    return image.format() == VIPS_FORMAT_USHORT;
}

// Scaled down on the long side, keeping a 16-bit picture's 16 bits (the
// thumbnail operations give 8); already upright.
vips::VImage scaledDownKeepingDepth(const vips::VImage& upright, int longSide)
{
    const int longest = std::max(upright.width(), upright.height());
    if (longest <= longSide)
        return upright;
    // Each side is rounded to a whole number of at least 1, and the two resize factors are then
    // derived from the rounded sides so the output lands on exactly that size. For 10000 x 3 and a
    // long side of 1000 the scale is 0.1: the width becomes 1000, and the height 0.3 rounds to 0
    // and is raised to 1.
    const double scale = double(longSide) / longest;
    const int width = std::max(1, int(std::lround(upright.width() * scale)));
    const int height = std::max(1, int(std::lround(upright.height() * scale)));
    return upright.resize(double(width) / upright.width(), vips::VImage::option()
                                                              ->set("vscale", double(height) / upright.height())
                                                              ->set("kernel", VIPS_KERNEL_LANCZOS3));
}

// The 16-bit route needs an explicit autorot because resize ignores orientation; thumbnail_image
// applies it by itself. The equal width and height form a square box, so the limit holds for the
// long side whichever way the picture is turned.
vips::VImage scaledDown(const vips::VImage& image, int longSide)
{
    if (isSixteenBits(image))
        return scaledDownKeepingDepth(image.autorot(), longSide);
    return image.thumbnail_image(longSide, vips::VImage::option()->set("height", longSide)->set("size", VIPS_SIZE_DOWN));
}

// The picture through the shrink-on-load path, upright.
vips::VImage loadBounded(const ImageInput& input, int longSide)
{
    switch (input.format()) {
    case ImageFormat::Bmp: return scaledDown(loadBmp(input), longSide);
    case ImageFormat::Heif: {
        // The primary image: the generic path would take an embedded
        // thumbnail whenever it is large enough.
        vips::VSource source = vips::VSource::new_from_descriptor(input.descriptor());
        const vips::VImage image = vips::VImage::heifload_source(
            source, vips::VImage::option()->set("thumbnail", false)->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
        return scaledDown(image, longSide);
    }
    case ImageFormat::Png:
    case ImageFormat::Tiff: {
        // Formats that hold 16 bits and have no shrink-on-load to lose.
        vips::VSource source = vips::VSource::new_from_descriptor(input.descriptor());
        const auto options = [] { return vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_TRUNCATED); };
        const vips::VImage image = input.format() == ImageFormat::Png ? vips::VImage::pngload_source(source, options())
                                                                       : vips::VImage::tiffload_source(source, options());
        // An 8-bit picture leaves the switch and is loaded again from a new source by
        // thumbnail_source below.
        if (isSixteenBits(image))
            return scaledDownKeepingDepth(image.autorot(), longSide);
        break;
    }
    default: break;
    }
    vips::VSource source = vips::VSource::new_from_descriptor(input.descriptor());
    // option_string carries the truncation rule to whichever loader thumbnail_source picks, so a
    // file that ends early fails here as it does in the branches above.
    return vips::VImage::thumbnail_source(source, longSide,
                                          vips::VImage::option()
                                              ->set("height", longSide)
                                              ->set("size", VIPS_SIZE_DOWN)
                                              ->set("option_string", "fail_on=truncated"));
}

} // namespace

std::variant<DecodedPicture, QString> decodeBounded(const QString& path, std::optional<int> maxLongSide,
                                                    const CancellationToken& token)
{
    const std::optional<ImageInput> input = ImageInput::open(path);
    if (!input || input->format() == ImageFormat::Unknown)
        return unreadable();
    const std::optional<VipsDecoder::Header> header = VipsDecoder::readHeader(*input, true);
    if (!header)
        return undecodable();
    const int sourceLong = std::max(header->size.width(), header->size.height());
    // With a source 4000 pixels long, a request for 9000 becomes 4000, a request for 0 becomes 1,
    // and no request means 4000. From here on longSide never exceeds the source, so nothing is
    // enlarged.
    const int longSide = maxLongSide ? std::clamp(*maxLongSide, 1, sourceLong) : sourceLong;
    // A full decode keeps the full-decode ceiling.
    if (!ImageSniffer::withinCeiling(header->size, input->format(), longSide < sourceLong))
        return undecodable();
    // Asked of the open descriptor, not the path, so the bits belong to the file being decoded
    // even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(input->descriptor(), &st) != 0)
        return unreadable();

    DecodedPicture out;
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644
    // becomes 0644.
    out.mode = st.st_mode & 07777;
    try {
        vips::VImage image;
        if (input->format() == ImageFormat::Raw) {
            const auto cancelled = [token] { return token.isCancelled(); };
            std::optional<QImage> picture = RawImage::preview(*input, longSide);
            // For a request of 2000, an embedded preview 2400 long is used as it is, while one of
            // 1600 is dropped and the sensor data developed instead.
            const int wanted = std::min(longSide, sourceLong);
            if (!picture || std::max(picture->width(), picture->height()) < wanted)
                picture = RawImage::develop(*input, longSide, cancelled);
            if (!picture)
                return undecodable();
            image = fromQImage(*picture);
            // An image made from a QImage carries no EXIF, XMP or IPTC fields to hand over, so
            // only the descriptor is given.
            out.metadata = EditMetadata::read(input->descriptor());
        } else {
            image = loadBounded(*input, longSide);
            out.metadata = EditMetadata::read(input->descriptor(), blob(image, VIPS_META_EXIF_NAME),
                                              blob(image, VIPS_META_XMP_NAME), blob(image, VIPS_META_IPTC_NAME));
        }
        // Must come before copy_memory, which is where the pending pixels are computed and a
        // cancel can still save work.
        VipsDecoder::stopWhenCancelled(image, [token] { return token.isCancelled(); });
        out.image = image.copy_memory();
        const QByteArray profile = blob(out.image, VIPS_META_ICC_NAME);
        if (!profile.isEmpty())
            vips_image_set_blob_copy(out.image.get_image(), VIPS_META_ICC_NAME, profile.constData(), size_t(profile.size()));
    } catch (const vips::VError& e) {
        // The library's error text is shared by the whole process and accumulates, so it is
        // emptied here; the exception keeps its own copy for the lookup below.
        vips_error_clear();
        // Checked before the text is looked up, because a stopped pipeline also surfaces as a
        // VError.
        if (token.isCancelled())
            return undecodable();
        // No memory left, or a layout the loader does not take: said so,
        // never taken for a damaged file.
        return BatchFailureReason::fromLibraryText(QString::fromUtf8(e.what())).value_or(undecodable());
    }
    // A cancel can arrive after the last pixel without raising an error; the finished picture is
    // then discarded.
    if (token.isCancelled())
        return undecodable();
    return out;
}

std::variant<DecodedPicture, QString> decode(const QString& path, const CancellationToken& token, const Region& region)
{
    // Opened by us, regular files only, told by content.
    const std::optional<ImageInput> input = ImageInput::open(path);
    if (!input || !isEditable(input->format()))
        return unreadable();
    const std::optional<VipsDecoder::Header> header = VipsDecoder::readHeader(*input, false);
    if (!header)
        return undecodable(); // over the ceiling, or a header that does not parse
    // When turning the picture upright keeps its rows in order (none, or a
    // mirror), the rows are decoded once, straight into the picture, and no
    // further down than the region reaches; other turns need the whole
    // picture decoded first.
    const bool rowsInOrder = !header->orientation || *header->orientation <= 2;
    struct stat st {};
    if (::fstat(input->descriptor(), &st) != 0)
        return unreadable();

    DecodedPicture out;
    out.mode = st.st_mode & 07777;
    try {
        const vips::VImage image = load(*input, rowsInOrder ? VIPS_ACCESS_SEQUENTIAL : VIPS_ACCESS_RANDOM);
        out.metadata = EditMetadata::read(input->descriptor(), blob(image, VIPS_META_EXIF_NAME),
                                          blob(image, VIPS_META_XMP_NAME), blob(image, VIPS_META_IPTC_NAME));
        vips::VImage upright = image.autorot();
        // An empty function tests false and keeps the whole picture. Otherwise it is asked before
        // copy_memory runs, and its refusal text goes back to the caller unchanged.
        if (region) {
            const auto kept = region(QSize(upright.width(), upright.height()));
            if (const auto* refusal = std::get_if<QString>(&kept))
                return *refusal;
            const QRect r = std::get<QRect>(kept);
            // A rectangle reaching outside the picture makes crop throw, which ends as a failed
            // decode.
            upright = upright.crop(r.x(), r.y(), r.width(), r.height());
        }
        VipsDecoder::stopWhenCancelled(upright, [token] { return token.isCancelled(); });
        out.image = upright.copy_memory();
        // The HEIF loader's profile lives only as long as the loader: keep a copy.
        const QByteArray profile = blob(out.image, VIPS_META_ICC_NAME);
        // The bytes come from the separate copy in profile because setting the field releases the
        // value it replaces.
        if (!profile.isEmpty())
            vips_image_set_blob_copy(out.image.get_image(), VIPS_META_ICC_NAME, profile.constData(), size_t(profile.size()));
    } catch (const vips::VError&) {
        vips_error_clear();
        return undecodable();
    }
    if (token.isCancelled())
        return undecodable();
    return out;
}

vips::VImage toRgb(const vips::VImage& input)
{
    vips::VImage image = input;
    const VipsInterpretation kind = image.interpretation();
    const bool sixteen = image.format() == VIPS_FORMAT_USHORT;
    // An embedded profile says what the ink values mean, so it drives the conversion, and 16-bit
    // input stays at 16 bits.
    if (kind == VIPS_INTERPRETATION_CMYK && image.get_typeof(VIPS_META_ICC_NAME) != 0) {
        image = image.icc_transform("srgb", vips::VImage::option()->set("embedded", true)->set(
                                                "depth", sixteen ? 16 : 8));
    } else if (kind == VIPS_INTERPRETATION_CMYK) {
        // Without an embedded profile, libvips' built-in CMYK profile stands in as the source.
        image = image.icc_transform("srgb", vips::VImage::option()->set("input_profile", "cmyk"));
    } else if (!((kind == VIPS_INTERPRETATION_sRGB || kind == VIPS_INTERPRETATION_RGB16) && image.bands() >= 3)) {
        // Reached by grey and Lab, among others. 16-bit grey becomes RGB16 and 8-bit grey becomes
        // sRGB; an alpha band is carried along, so grey with alpha ends with four bands.
        image = image.colourspace(sixteen ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
        // A grey profile no longer describes these pixels.
        image.remove(VIPS_META_ICC_NAME);
    }
    // The cast clips without rescaling: a float sample of 300 becomes 255.
    if (image.format() != VIPS_FORMAT_UCHAR && image.format() != VIPS_FORMAT_USHORT)
        image = image.cast(VIPS_FORMAT_UCHAR);
    // Bands beyond the fourth are dropped, so a six-band picture keeps its first three colours and
    // the band after them.
    if (image.bands() > 4)
        image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    return image;
}

} // namespace FullSizeDecoder
