#include "Models/PhotoCoordinate.h"

#include <cmath>

std::optional<PhotoCoordinate> PhotoCoordinate::make(double latitude, double longitude)
{
    if (!std::isfinite(latitude) || latitude < -90.0 || latitude > 90.0)
        return std::nullopt;
    if (!std::isfinite(longitude) || longitude < -180.0 || longitude > 180.0)
        return std::nullopt;
    // -0.0 compares equal to 0.0; store it as +0.0 so it never shows as "-0".
    return PhotoCoordinate(latitude == 0.0 ? 0.0 : latitude, longitude == 0.0 ? 0.0 : longitude);
}
