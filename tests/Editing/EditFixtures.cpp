/*
 * Builds pictures with known pixels and tags, writes them to disk, and reads back what a written
 * file holds. Pixels come from markedPicture, which is also the function here that brings libvips
 * up. writeTurnedGeotaggedJpeg saves them with libvips, then reopens the same path in Exiv2 to add
 * the tags. Reading goes through exifOf, which asks loaderOf for the format and then uses libvips
 * for HEIF and Exiv2 for the rest; metadataOf and hasExifThumbnail build on it.
 */
#include "Editing/EditFixtures.h"

#include "Utilities/VipsRuntime.h"

#include <QFile>

#include <cstring>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

namespace EditFixtures {

vips::VImage markedPicture(int width, int height, int bands)
{
    VipsRuntime::ensureInitialized();
    // One value per band, so the addition keeps the band count. A fourth band is alpha and gets
    // 255, since 128 would make the picture half transparent.
    std::vector<double> grey(size_t(bands), 128);
    if (bands == 4)
        grey[3] = 255;
    // Adding constants to a black image gives floating-point pixels, so the cast brings them back
    // to 8 bits.
    vips::VImage image = (vips::VImage::black(width, height, vips::VImage::option()->set("bands", bands)) + grey)
                             .cast(VIPS_FORMAT_UCHAR);
    std::vector<double> red{230, 10, 10};
    if (bands == 4)
        red.push_back(255);
    // 120 × 80 gives a 12 × 8 block. For 16 × 8 the height divides to 0, and the lower bound of 1
    // keeps the block a valid image.
    const int bw = std::max(1, width / 10);
    const int bh = std::max(1, height / 10);
    vips::VImage block = (vips::VImage::black(bw, bh, vips::VImage::option()->set("bands", bands)) + red)
                             .cast(VIPS_FORMAT_UCHAR);
    image = image.insert(block, 0, 0);
    // The first copy changes just the colour space tag. copy_memory then computes the pipeline
    // once, so later reads take finished pixels.
    return image.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)).copy_memory();
}

QByteArray srgbProfile()
{
    VipsBlob* blob = nullptr;
    if (vips_profile_load("srgb", &blob, nullptr) != 0 || !blob)
        return {};
    size_t length = 0;
    const void* data = vips_blob_get(blob, &length);
    // QByteArray copies the bytes here, so the blob can be released right after.
    QByteArray bytes(static_cast<const char*>(data), qsizetype(length));
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

void save(const vips::VImage& image, const QString& path)
{
    image.write_to_file(path.toUtf8().constData());
}

void writeTurnedGeotaggedJpeg(const QString& path, int width, int height)
{
    vips::VImage image = markedPicture(width, height);
    const QByteArray profile = srgbProfile();
    // A failed ASSERT returns from this function but not from the calling test, which goes on
    // without the file.
    ASSERT_FALSE(profile.isEmpty());
    // With a null free callback libvips borrows the bytes instead of owning them, so profile has
    // to stay alive until the save is done.
    image.set(VIPS_META_ICC_NAME, nullptr, const_cast<char*>(profile.constData()), size_t(profile.size()));
    save(image, path);

    auto file = Exiv2::ImageFactory::open(path.toStdString());
    file->readMetadata();
    // Starts from an empty set, so setExifData replaces whatever EXIF the saver wrote instead of
    // merging with it.
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.Make"] = "LumvexCam";
    exif["Exif.Image.DateTime"] = "2024:05:01 10:00:00";
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 09:30:15";
    // These are the stored sides. With orientation 6 a 120 × 80 file is shown as 80 × 120.
    exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "31/1 14/1 0/1";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif["Exif.GPSInfo.GPSLongitude"] = "121/1 28/1 0/1";
    // An IFD1 preview of another picture: a reader that trusted it would
    // show something stale.
    vips::VImage thumb = markedPicture(16, 8);
    void* buffer = nullptr;
    size_t length = 0;
    thumb.write_to_buffer(".jpg", &buffer, &length);
    // Adds the thumbnail's tags to exif itself, so it has to come before setExifData hands exif to
    // the file.
    Exiv2::ExifThumb(exif).setJpegThumbnail(static_cast<const Exiv2::byte*>(buffer), long(length));
    g_free(buffer);
    file->setExifData(exif);
    Exiv2::XmpData xmp;
    xmp["Xmp.tiff.Orientation"] = "6";
    xmp["Xmp.xmp.CreateDate"] = "2024-05-01T09:30:15";
    file->setXmpData(xmp);
    // The tags set above reach the disk here.
    file->writeMetadata();
}

namespace {

// HEIF files: the EXIF block as libvips finds it.
Exiv2::ExifData heifExif(const QString& path)
{
    Exiv2::ExifData exif;
    const vips::VImage image = load(path);
    if (image.get_typeof(VIPS_META_EXIF_NAME) == 0)
        return exif;
    size_t length = 0;
    const auto* data = static_cast<const Exiv2::byte*>(image.get_blob(VIPS_META_EXIF_NAME, &length));
    // The block may start with the six-byte EXIF marker, but the decoder expects the TIFF header
    // first. A block of six bytes or fewer is passed on whole.
    const size_t skip = length > 6 && std::memcmp(data, "Exif\0\0", 6) == 0 ? 6 : 0;
    Exiv2::ExifParser::decode(exif, data + skip, uint32_t(length - skip));
    return exif;
}

bool isHeif(const QString& path)
{
    return loaderOf(path).find("Heif") != std::string::npos;
}

// The EXIF of a written file, and its XMP when asked (HEIF carries EXIF only).
Exiv2::ExifData exifOf(const QString& path, Exiv2::XmpData* xmp = nullptr)
{
    // Leaves xmp untouched, so metadataOf reports both XMP keys as missing for HEIF.
    if (isHeif(path))
        return heifExif(path);
    auto file = Exiv2::ImageFactory::open(path.toStdString());
    file->readMetadata();
    if (xmp)
        *xmp = file->xmpData();
    return file->exifData();
}

} // namespace

std::map<std::string, std::string> metadataOf(const QString& path)
{
    std::map<std::string, std::string> out;
    Exiv2::XmpData xmp;
    const Exiv2::ExifData exif = exifOf(path, &xmp);
    for (const char* key : {"Exif.Image.Orientation", "Exif.Photo.DateTimeOriginal", "Exif.Image.DateTime",
                            "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLongitudeRef", "Exif.Photo.PixelXDimension",
                            "Exif.Photo.PixelYDimension", "Exif.Image.Make"}) {
        auto it = exif.findKey(Exiv2::ExifKey(key));
        out[key] = it == exif.end() ? "<missing>" : it->toString();
    }
    for (const char* key : {"Xmp.tiff.Orientation", "Xmp.xmp.CreateDate"}) {
        auto it = xmp.findKey(Exiv2::XmpKey(key));
        out[key] = it == xmp.end() ? "<missing>" : it->toString();
    }
    return out;
}

bool hasExifThumbnail(const QString& path)
{
    const Exiv2::ExifData exif = exifOf(path);
    for (const auto& datum : exif)
        if (datum.groupName() == "Thumbnail")
            return true;
    return false;
}

std::string loaderOf(const QString& path)
{
    const char* name = vips_foreign_find_load(path.toUtf8().constData());
    // A failed search leaves its message in libvips's error buffer, where a later error would
    // carry it along.
    vips_error_clear();
    return name ? name : "";
}

vips::VImage load(const QString& path)
{
    return vips::VImage::new_from_file(path.toUtf8().constData());
}

bool isRed(const vips::VImage& image, int x, int y)
{
    const std::vector<double> p = const_cast<vips::VImage&>(image).getpoint(x, y);
    // The block's 230 exceeds 10 + 150, while grey 128 does not exceed 128 + 150. Pictures with
    // fewer than three bands are never red.
    return p.size() >= 3 && p[0] > p[1] + 150 && p[0] > p[2] + 150;
}

} // namespace EditFixtures
