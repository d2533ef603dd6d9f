#pragma once

#include <QByteArray>
#include <QString>

#include <vips/vips8>

#include <map>
#include <string>

// Pictures with known pixels and metadata for the editing tests.
namespace EditFixtures {

// A `width` × `height` stored picture, mid grey with a red block in its stored
// top-left corner (a tenth of each side), so turns can be followed.
vips::VImage markedPicture(int width, int height, int bands = 3);

// A JPEG of `markedPicture` with orientation 6 (shown turned a quarter
// clockwise), GPS, capture dates, maker-independent EXIF with pixel
// dimensions, an sRGB profile and an IFD1 thumbnail.
void writeTurnedGeotaggedJpeg(const QString& path, int width, int height);

// Writes `image` with libvips, choosing the saver by the name.
void save(const vips::VImage& image, const QString& path);

// Exif and XMP values of a file ("<missing>" for a key not there).
std::map<std::string, std::string> metadataOf(const QString& path);
bool hasExifThumbnail(const QString& path);

// The libvips loader that claims the file's content ("" when none does).
std::string loaderOf(const QString& path);

// The decoded pixels of a file through libvips, with its embedded profile.
vips::VImage load(const QString& path);

// Red at (x, y) by more than 150 over the other bands.
bool isRed(const vips::VImage& image, int x, int y);

QByteArray srgbProfile();

} // namespace EditFixtures
