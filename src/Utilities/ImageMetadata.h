#pragma once

#include "Models/PhotoCoordinate.h"

#include <QLatin1String>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <optional>

// Facts about an image file read from its headers and metadata alone: no
// pixels are decoded. Stateless; callable from any thread. Every failure
// (missing, unreadable, not an image, malformed values) gives nothing.
namespace ImageMetadata {

// Keys of the GPS property map given to `gpsCoordinateFrom`. Latitude and
// longitude are unsigned magnitudes in degrees; the references are "N"/"S"
// and "E"/"W".
inline constexpr QLatin1String GpsLatitudeKey{"Latitude"};
inline constexpr QLatin1String GpsLatitudeRefKey{"LatitudeRef"};
inline constexpr QLatin1String GpsLongitudeKey{"Longitude"};
inline constexpr QLatin1String GpsLongitudeRefKey{"LongitudeRef"};

// Width and height as stored in the file, orientation not applied.
std::optional<QSize> pixelSizeOf(const QString& path);

// The size as displayed: width and height swapped for the EXIF orientations
// that turn the image by a quarter turn (5 to 8).
std::optional<QSizeF> orientedPixelSizeOf(const QString& path);

// The capture location from the file's EXIF GPS tags.
std::optional<PhotoCoordinate> gpsCoordinateOf(const QString& path);

// The capture location from a GPS property map: magnitudes must be numbers
// (not Booleans), finite and not negative; references must be exactly "N" or
// "S" and "E" or "W".
std::optional<PhotoCoordinate> gpsCoordinateFrom(const QVariantMap& gps);

} // namespace ImageMetadata
