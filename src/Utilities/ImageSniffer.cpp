/*
 * Tells an image's format from its leading bytes and decides whether its declared size may be
 * decoded. The sniffing function tries fixed signatures first, then the ISO media brands, and
 * leaves the loosest tests, BMP and SVG, for last; the first match wins. The extension is
 * consulted in a single place, for TIFF-structured data. The size check relies on the list of
 * formats that shrink on load to pick its pixel ceiling. Nothing here keeps state between calls.
 */
#include "Utilities/ImageSniffer.h"

#include "Services/RawImage.h"
#include "Utilities/InputLimits.h"

#include <cstring>

namespace ImageSniffer {

namespace {

// The length test comes first, so a head that is too short simply fails to match and memcmp never
// reads past its end.
bool at(const QByteArray& head, qsizetype offset, const char* bytes, qsizetype length)
{
    return head.size() >= offset + length && memcmp(head.constData() + offset, bytes, size_t(length)) == 0;
}

// N counts the literal's closing NUL, so N - 1 bytes are compared. Signatures that contain NUL
// bytes pass an explicit length and reach the overload above.
template <size_t N>
bool at(const QByteArray& head, qsizetype offset, const char (&bytes)[N])
{
    return at(head, offset, bytes, qsizetype(N - 1));
}

// ISO base media files: images by their brands, never videos.
bool isHeifBrand(const QByteArray& brand)
{
    static const char* const brands[]
        = {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis"};
    for (const char* b : brands)
        if (brand == b)
            return true;
    return false;
}

ImageFormat isoMediaFormat(const QByteArray& head)
{
    if (!at(head, 4, "ftyp") || head.size() < 16)
        return ImageFormat::Unknown;
    // Big-endian box length. Without the uchar casts a byte of 0x80 or more could be sign-extended
    // and spoil the sum.
    const quint32 boxSize = quint32(uchar(head[0])) << 24 | quint32(uchar(head[1])) << 16
                            | quint32(uchar(head[2])) << 8 | quint32(uchar(head[3]));
    const QByteArray major = head.mid(8, 4);
    if (major == "crx ")
        return ImageFormat::Raw;
    if (isHeifBrand(major))
        return ImageFormat::Heif;
    // A generic major brand: the compatible ones decide. A video container
    // lists no image brand, or also a video one.
    const qsizetype end = std::min<qsizetype>(head.size(), qsizetype(boxSize));
    bool image = false;
    // Bytes 12 to 15 hold the minor version, so the list starts at 16. A box of 24 bytes gives
    // brands at 16 and 20: "mif1" then "heic" ends as Heif, while "mif1" then "mp42" returns
    // Unknown despite the earlier match.
    for (qsizetype i = 16; i + 4 <= end; i += 4) {
        const QByteArray brand = head.mid(i, 4);
        if (brand == "crx ")
            return ImageFormat::Raw;
        if (brand == "isom" || brand == "mp41" || brand == "mp42" || brand == "qt  " || brand == "M4V ")
            return ImageFormat::Unknown;
        image = image || isHeifBrand(brand);
    }
    return image ? ImageFormat::Heif : ImageFormat::Unknown;
}

bool looksLikeSvg(const QByteArray& head)
{
    qsizetype i = at(head, 0, "\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    if (i >= head.size() || head[i] != '<')
        return false;
    // An XML prolog, comments or a doctype may come first; the root element
    // must show up within the head.
    return head.indexOf("<svg", i) >= 0;
}

bool looksLikeBmp(const QByteArray& head)
{
    if (!at(head, 0, "BM") || head.size() < 26)
        return false;
    // Two letters alone would match ordinary text, so the little-endian header length at offset 14
    // must also be a known one: bytes 28 00 00 00 give 40.
    const quint32 infoSize = quint32(uchar(head[14])) | quint32(uchar(head[15])) << 8 | quint32(uchar(head[16])) << 16
                             | quint32(uchar(head[17])) << 24;
    return infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 || infoSize == 108
           || infoSize == 124;
}

} // namespace

ImageFormat sniff(const QByteArray& head, const QString& extension)
{
    if (at(head, 0, "\xFF\xD8\xFF"))
        return ImageFormat::Jpeg;
    if (at(head, 0, "\x89PNG\r\n\x1A\n"))
        return ImageFormat::Png;
    if (at(head, 0, "GIF87a") || at(head, 0, "GIF89a"))
        return ImageFormat::Gif;
    if (at(head, 0, "RIFF") && at(head, 8, "WEBP"))
        return ImageFormat::WebP;
    // Camera formats with signatures of their own.
    if (at(head, 0, "FUJIFILMCCD-RAW") || at(head, 0, "IIRO") || at(head, 0, "IIRS") || at(head, 0, "MMOR")
        || at(head, 0, "IIU\0", 4))
        return ImageFormat::Raw;
    if (at(head, 0, "II*\0", 4) || at(head, 0, "MM\0*", 4) || at(head, 0, "II+\0", 4) || at(head, 0, "MM\0+", 4)) {
        // "CR" at offset 8 settles it as RAW whatever the extension; otherwise the extension
        // decides.
        if (at(head, 8, "CR") || RawImage::isRawFormat(extension))
            return ImageFormat::Raw;
        return ImageFormat::Tiff;
    }
    if (const ImageFormat iso = isoMediaFormat(head); iso != ImageFormat::Unknown)
        return iso;
    if (at(head, 0, "\xFF\x0A") || at(head, 0, "\0\0\0\x0CJXL \r\n\x87\n", 12))
        return ImageFormat::Jxl;
    if (looksLikeBmp(head))
        return ImageFormat::Bmp;
    if (looksLikeSvg(head))
        return ImageFormat::Svg;
    return ImageFormat::Unknown;
}

const char* nameOf(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Jpeg: return "jpeg";
    case ImageFormat::Png: return "png";
    case ImageFormat::Gif: return "gif";
    case ImageFormat::WebP: return "webp";
    case ImageFormat::Tiff: return "tiff";
    case ImageFormat::Heif: return "heif";
    case ImageFormat::Bmp: return "bmp";
    case ImageFormat::Svg: return "svg";
    case ImageFormat::Jxl: return "jxl";
    case ImageFormat::Raw: return "raw";
    case ImageFormat::Unknown: break;
    }
    return "unknown";
}

// A format added here also gets the higher ceiling in `withinCeiling` for reduced decodes.
bool shrinksOnLoad(ImageFormat format)
{
    return format == ImageFormat::Jpeg || format == ImageFormat::WebP || format == ImageFormat::Svg
           || format == ImageFormat::Raw;
}

bool withinCeiling(QSize size, ImageFormat format, bool reduced)
{
    // 64-bit, because two sides at the limit multiply to 2^34. For example, 20000 x 20000 is 400
    // million pixels: refused for a full decode, accepted for a reduced JPEG, refused for a
    // reduced PNG.
    const std::int64_t w = size.width(), h = size.height();
    if (w < 1 || h < 1 || w > InputLimits::kMaxSide || h > InputLimits::kMaxSide)
        return false;
    const std::int64_t ceiling = reduced && shrinksOnLoad(format) ? InputLimits::kMaxShrinkOnLoadPixels
                                                                  : InputLimits::kMaxDecodePixels;
    return w * h <= ceiling;
}

} // namespace ImageSniffer
