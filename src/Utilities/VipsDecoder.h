#pragma once

#include "Utilities/ImageInput.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace vips {
class VImage;
}

class CancellationToken;

// Bounded decoding through libvips: the loader is chosen by content, the
// header is checked against the pixel ceiling before any pixel is read, the
// file reaches libvips as a descriptor (never a name it could parse), and
// cancellation stops the pixel work. Shrink-on-load, orientation applied,
// embedded colour profile converted to sRGB, never enlarged. Every failure
// (missing, truncated, corrupt, refused or cancelled) gives nothing rather
// than a partial image. Callable from any thread.
namespace VipsDecoder {

using CancelCheck = std::function<bool()>;

// How a decode lays out its pixels.
enum class PixelLayout {
    // RGB888, or RGBA8888 when the image has alpha; rows are copied.
    Bytes,
    // Format_RGB32, or Format_ARGB32_Premultiplied when the image has alpha:
    // what QPainter draws without converting. libvips writes its strips
    // straight into the image's rows (no buffer in between, no row copy).
    Rgb32,
};

struct Header {
    QSize size;                     // as stored, orientation not applied
    std::optional<int> orientation; // EXIF orientation when the file has one
};

// The size and orientation from the header alone, when within the ceiling for
// a full decode or, with `reduced`, for a reduced one. GIFs whose frames reach
// outside their canvas are refused. Camera RAW files give their sensor size.
std::optional<Header> readHeader(const ImageInput& input, bool reduced);

// libvips's own text (English, for developers) when the header of `input`
// does not load as its format; nothing when it loads.
std::optional<QString> headerFailure(const ImageInput& input);

// The first image of the file as a lazy libvips image at full size (nothing
// decoded yet), as stored (orientation not applied), when within the ceiling
// for full decodes. Camera RAW files are not opened here. With `isCancelled`,
// computing the image's pixels stops once it answers true.
std::optional<vips::VImage> openImage(const QString& path, const CancelCheck& isCancelled = {});
std::optional<vips::VImage> openImage(const QString& path, const CancellationToken& token);

// Every page of a GIF, WebP or TIFF (an animation, a multi-page file) as one
// lazy image, the pages stacked, with "page-height" set, when the pages share
// one size and together stay within `maxPixels`. Other formats: nothing.
std::optional<vips::VImage> openPages(const QString& path, qint64 maxPixels, const CancelCheck& isCancelled = {});

// Longer side at most `maxPixelSize` pixels.
std::optional<QImage> decodeFile(const QString& path, int maxPixelSize, const CancelCheck& isCancelled = {},
                                 PixelLayout layout = PixelLayout::Bytes);
std::optional<QImage> decode(const ImageInput& input, int maxPixelSize, const CancelCheck& isCancelled = {},
                             PixelLayout layout = PixelLayout::Bytes);
std::optional<QImage> decodeBuffer(const QByteArray& bytes, int maxPixelSize, bool applyOrientation = true);

// Bytes a decode of `input` to `maxPixelSize` is expected to hold at its
// peak, from its header size `size` (for budgets that keep parallel decodes
// bounded). Of a HEIF file it reads the structure (HeifThumbnail::plan).
qint64 estimatedDecodeBytes(const ImageInput& input, QSize size, int maxPixelSize);

// Makes computing `image`'s pixels stop once `isCancelled` answers true
// (checked as the work progresses, from libvips' worker threads).
void stopWhenCancelled(const vips::VImage& image, const CancelCheck& isCancelled);

// An 8-bit sRGB QImage of a vips image in `layout`; nothing when computing
// its pixels fails or is cancelled.
std::optional<QImage> toQImage(const vips::VImage& image, const CancelCheck& isCancelled = {},
                               PixelLayout layout = PixelLayout::Bytes);

} // namespace VipsDecoder
