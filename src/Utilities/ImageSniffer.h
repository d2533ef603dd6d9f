#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>

// The image formats the application decodes, told by content. Anything else
// (text, matrices, CSV, raw pixel dumps, FITS, documents) is no image, whatever
// its name says.
enum class ImageFormat {
    Unknown,
    Jpeg,
    Png,
    Gif,
    WebP,
    Tiff,
    Heif, // HEIC, HEIF and AVIF
    Bmp,
    Svg,
    Jxl,
    Raw, // camera RAW through LibRaw
};

namespace ImageSniffer {

// How many leading bytes `sniff` looks at.
inline constexpr int kHeadBytes = 1024;

// The format of a file from its first bytes. The lower-case extension only
// chooses among what the content allows: a TIFF-structured file named like a
// camera RAW is read as RAW, the same bytes named .tif as TIFF; a JPEG named
// .cr2 is a JPEG.
ImageFormat sniff(const QByteArray& head, const QString& extension);

const char* nameOf(ImageFormat format);

// Formats whose decoder can produce a reduced image without holding the full
// one (scaled JPEG/WebP decodes, SVG rendered at the target size, a RAW's
// embedded preview).
bool shrinksOnLoad(ImageFormat format);

// Whether a header's size may be decoded: both sides positive and within the
// longest accepted side, and the pixel count within the ceiling for a full
// decode, or for a reduced one (`reduced`) of a format that shrinks on load.
bool withinCeiling(QSize size, ImageFormat format, bool reduced);

} // namespace ImageSniffer
