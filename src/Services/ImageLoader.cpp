#include "Services/ImageLoader.h"

namespace ImageLoader {

std::optional<QImage> loadFullImage(const QString& path, int maxPixelSize, const CancelCheck& isCancelled,
                                    PixelLayout layout)
{
    // The decoder tells the format by content: camera RAW files give their
    // embedded preview, a JPEG named like a RAW file decodes as a JPEG.
    return VipsDecoder::decodeFile(path, maxPixelSize, isCancelled, layout);
}

} // namespace ImageLoader
