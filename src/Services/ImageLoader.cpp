#include "Services/ImageLoader.h"

#include "Utilities/VipsDecoder.h"

namespace ImageLoader {

std::optional<QImage> loadFullImage(const QString& path, int maxPixelSize)
{
    // The decoder tells the format by content: camera RAW files give their
    // embedded preview, a JPEG named like a RAW file decodes as a JPEG.
    return VipsDecoder::decodeFile(path, maxPixelSize);
}

} // namespace ImageLoader
