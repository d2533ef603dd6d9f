/*
 * Scales a picture to an area with its aspect kept, centres it there, then widens any side that
 * falls below one device pixel.
 */
#include "App/Viewer/PictureFit.h"

#include <algorithm>
#include <cmath>

namespace PictureFit {

QRectF atLeastOneDevicePixel(const QRectF& rect, double devicePixelRatio)
{
    const double pixel = 1 / (std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1);
    const double width = std::max(rect.width(), pixel);
    const double height = std::max(rect.height(), pixel);
    const QPointF centre = rect.center();
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

QRectF letterboxed(QSizeF picture, const QRectF& area, double devicePixelRatio, bool fill)
{
    // isEmpty is false for NaN sides, hence the separate tests for finite ones.
    if (picture.isEmpty() || area.isEmpty() || !std::isfinite(picture.width()) || !std::isfinite(picture.height()))
        return {};
    const QSizeF size = picture.scaled(area.size(), fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF fitted(QPointF(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2),
                        size);
    // A 3 × 20000 picture in 300 × 200 fits as 0.03 × 200; at ratio 2 it becomes 0.5 × 200 about
    // the same centre.
    return atLeastOneDevicePixel(fitted, devicePixelRatio);
}

} // namespace PictureFit
