#include "Services/ImageLoader.h"

#include "Services/RawImage.h"
#include "Utilities/VipsDecoder.h"

#include <QFileInfo>

namespace ImageLoader {

std::optional<QImage> loadFullImage(const QString& path, int maxPixelSize)
{
    if (maxPixelSize < 1)
        return std::nullopt;
    if (RawImage::isRawFormat(QFileInfo(path).suffix().toLower())) {
        if (auto image = RawImage::preview(path, maxPixelSize))
            return image;
        // Not a camera RAW after all (a misnamed JPEG, say): libvips sniffs it.
    }
    return VipsDecoder::decodeFile(path, maxPixelSize);
}

} // namespace ImageLoader
