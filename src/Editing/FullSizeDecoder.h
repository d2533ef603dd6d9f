#pragma once

#include "Editing/EditMetadata.h"
#include "Utilities/Cancellation.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>
#include <variant>
#include <vips/vips8>

// The picture an edit starts from: the source's first frame at full size,
// turned upright by its stored orientation, never resampled, in memory.
struct DecodedPicture {
    vips::VImage image;
    EditMetadata metadata;
    mode_t mode = 0644; // the source's permission bits, for derived files
};

namespace FullSizeDecoder {

// Opens the file through the shared image opener (regular files only, never
// blocking on a FIFO or device, told by content), checks the header against
// the pixel ceiling and decodes; a file that ends early fails. Fails with "无法读取图片" when the file cannot
// be opened as an image, "解码失败" when no picture comes out (truncated,
// over the ceiling, cancelled).
//
// With `region`, only that part of the upright picture (given its size, it
// answers the rectangle to keep, inside the picture, or the reason to stop)
// is decoded and kept.
using Region = std::function<std::variant<QRect, QString>(QSize upright)>;
std::variant<DecodedPicture, QString> decode(const QString& path,
                                             const CancellationToken& token = CancellationToken::never(),
                                             const Region& region = {});

// The first picture (HEIF: its primary image, never its thumbnail) of any
// format the sniffer knows, upright, scaled down on load to at most
// `maxLongSide` on its long side and never enlarged; without it, at full
// size. Same opener, ceiling, metadata, permission bits and strictness as
// `decode`, except that a decode the library ends for want of memory or for
// a layout it does not take fails with that reason (BatchFailureReason). Camera RAW files give their embedded preview when it is large
// enough, else a development of their sensor data.
std::variant<DecodedPicture, QString> decodeBounded(const QString& path, std::optional<int> maxLongSide,
                                                    const CancellationToken& token = CancellationToken::never());

// A QImage's pixels as an 8-bit sRGB vips image owning its memory.
vips::VImage fromQImage(const QImage& image);

// The picture as three or four sRGB bands at 8 or 16 bits: RGB sources keep
// their values and profile, others (grey, CMYK, Lab) are converted. Throws
// vips::VError.
vips::VImage toRgb(const vips::VImage& image);

} // namespace FullSizeDecoder
