#pragma once

#include "Editing/EditMetadata.h"
#include "Utilities/Cancellation.h"

#include <QRect>
#include <QString>

#include <functional>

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

// The picture as three or four sRGB bands at 8 or 16 bits: RGB sources keep
// their values and profile, others (grey, CMYK, Lab) are converted. Throws
// vips::VError.
vips::VImage toRgb(const vips::VImage& image);

} // namespace FullSizeDecoder
