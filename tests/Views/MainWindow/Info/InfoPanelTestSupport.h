#pragma once

#include "App/State/AppStateTestSupport.h"

#include <QFile>
#include <QImage>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <optional>

namespace InfoFixtures {

// A small JPEG, with the capture place written by exiv2 when given
// (degrees, minutes and seconds as rationals, references as letters).
inline bool writeJpeg(const QString& path, std::optional<std::pair<double, double>> place = std::nullopt,
                      QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    if (!image.save(path, "JPEG"))
        return false;
    if (!place)
        return true;
    auto dms = [](double value) {
        const double a = std::abs(value);
        const int degrees = int(a);
        const int minutes = int((a - degrees) * 60);
        const long long micro = std::llround(((a - degrees) * 60 - minutes) * 60 * 1000000);
        return std::to_string(degrees) + "/1 " + std::to_string(minutes) + "/1 " + std::to_string(micro) + "/1000000";
    };
    auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    file->readMetadata();
    Exiv2::ExifData exif = file->exifData();
    exif["Exif.GPSInfo.GPSLatitude"].setValue(dms(place->first));
    exif["Exif.GPSInfo.GPSLatitudeRef"] = place->first < 0 ? "S" : "N";
    exif["Exif.GPSInfo.GPSLongitude"].setValue(dms(place->second));
    exif["Exif.GPSInfo.GPSLongitudeRef"] = place->second < 0 ? "W" : "E";
    file->setExifData(exif);
    file->writeMetadata();
    return true;
}

// The first `keep` bytes of a JPEG: a header with no image behind it.
inline bool writeTruncatedJpeg(const QString& path, qsizetype keep = 40)
{
    if (!writeJpeg(path, std::make_pair(10.0, 20.0)))
        return false;
    QFile file(path);
    return file.resize(keep);
}

} // namespace InfoFixtures
