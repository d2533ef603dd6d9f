#include "Utilities/ImageMetadata.h"

#include "Utilities/ImageInput.h"
#include "Utilities/VariantTypes.h"
#include "Utilities/VipsDecoder.h"
#include "Utilities/VipsRuntime.h"

#include <QMetaType>

#include <vips/vips8>

// exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace ImageMetadata {

namespace {

struct Header {
    QSize size;
    std::optional<int> orientation;
};

void initializeExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // Must run once before threads parse XMP.
        Exiv2::XmpParser::initialize();
#if defined(EXV_ENABLE_BMFF) && EXIV2_TEST_VERSION(0, 27, 4) && !EXIV2_TEST_VERSION(0, 28, 0)
        // HEIF, AVIF and CR3 are off by default in 0.27.
        Exiv2::enableBMFF(true);
#endif
    });
}

quint32 le32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint32 le24(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16;
}

std::optional<int> exifOrientation(const QByteArray& block)
{
    initializeExiv2();
    try {
        QByteArray tiff = block;
        if (tiff.startsWith(QByteArrayLiteral("Exif\0\0")))
            tiff.remove(0, 6);
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff.constData()),
                                  uint32_t(tiff.size()));
        const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (it != exif.end() && it->count() > 0)
            return int(it->toLong());
    } catch (...) {
    }
    return std::nullopt;
}

// WebP from its chunk headers. libvips maps the whole file to read a WebP
// header, which with several readers at once keeps hundreds of megabytes.
std::optional<Header> webpHeader(const ReadOnlyFile& file)
{
    std::optional<Header> header;
    bool hasExif = false;
    qint64 offset = 12;
    for (int chunks = 0; chunks < 100000; ++chunks) {
        uchar head[18] = {};
        const QByteArray chunk = file.readAt(offset, 18);
        const qint64 got = chunk.size();
        memcpy(head, chunk.constData(), size_t(got));
        if (got < 8)
            break;
        const quint32 size = le32(head + 4);
        const uchar* data = head + 8;
        if (!header) {
            // The first chunk says what kind of WebP this is.
            if (memcmp(head, "VP8 ", 4) == 0 && size >= 10 && got >= 18 && data[3] == 0x9d && data[4] == 0x01
                && data[5] == 0x2a) {
                header = Header{QSize((data[6] | data[7] << 8) & 0x3fff, (data[8] | data[9] << 8) & 0x3fff), {}};
                break;
            } else if (memcmp(head, "VP8L", 4) == 0 && size >= 5 && got >= 13 && data[0] == 0x2f) {
                const quint32 bits = le32(data + 1);
                header = Header{QSize(int(bits & 0x3fff) + 1, int((bits >> 14) & 0x3fff) + 1), {}};
                break;
            } else if (memcmp(head, "VP8X", 4) == 0 && size >= 10 && got >= 18) {
                header = Header{QSize(int(le24(data + 4)) + 1, int(le24(data + 7)) + 1), {}};
                hasExif = data[0] & 0x08;
                if (!hasExif)
                    break;
            } else {
                return std::nullopt;
            }
        } else if (memcmp(head, "EXIF", 4) == 0) {
            if (size <= 4 * 1024 * 1024)
                header->orientation = exifOrientation(file.readAt(offset + 8, size));
            break;
        }
        offset += 8 + qint64(size) + (size & 1);
    }
    if (header && (header->size.width() < 1 || header->size.height() < 1))
        return std::nullopt;
    return header;
}

std::optional<Header> readHeader(const QString& path)
{
    const auto input = ImageInput::open(path);
    if (!input)
        return std::nullopt;
    if (input->format() == ImageFormat::WebP) {
        auto header = webpHeader(input->file());
        if (!header || !ImageSniffer::withinCeiling(header->size, ImageFormat::WebP, true))
            return std::nullopt;
        return header;
    }
    // The ceiling of a reduced decode: a file gets a size when it can get a
    // thumbnail.
    const auto header = VipsDecoder::readHeader(*input, true);
    if (!header)
        return std::nullopt;
    return Header{header->size, header->orientation};
}

// Degrees from a degree/minute/second rational triple (fewer parts are
// allowed). A zero denominator gives a non-finite value, rejected later.
std::optional<double> degreesOf(const Exiv2::Value& value)
{
    const long count = long(value.count());
    if (count < 1)
        return std::nullopt;
    double parts[3] = {0, 0, 0};
    if (const auto* u = dynamic_cast<const Exiv2::URationalValue*>(&value)) {
        for (long i = 0; i < count && i < 3; ++i)
            parts[i] = double(u->value_[size_t(i)].first) / double(u->value_[size_t(i)].second);
    } else if (const auto* s = dynamic_cast<const Exiv2::RationalValue*>(&value)) {
        for (long i = 0; i < count && i < 3; ++i)
            parts[i] = double(s->value_[size_t(i)].first) / double(s->value_[size_t(i)].second);
    } else {
        return std::nullopt;
    }
    return parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
}

QString asciiOf(const Exiv2::Value& value)
{
    std::string text = value.toString();
    // Exiv2 keeps the terminating NUL of ASCII values.
    if (const auto nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return QString::fromStdString(text);
}

QVariantMap gpsPropertiesOf(const Exiv2::ExifData& exif)
{
    QVariantMap gps;
    const auto number = [&](const char* key, QLatin1String name) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it == exif.end())
            return;
        if (const auto degrees = degreesOf(it->value()))
            gps.insert(name, *degrees);
    };
    const auto text = [&](const char* key, QLatin1String name) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it != exif.end() && it->typeId() == Exiv2::asciiString)
            gps.insert(name, asciiOf(it->value()));
    };
    number("Exif.GPSInfo.GPSLatitude", GpsLatitudeKey);
    number("Exif.GPSInfo.GPSLongitude", GpsLongitudeKey);
    text("Exif.GPSInfo.GPSLatitudeRef", GpsLatitudeRefKey);
    text("Exif.GPSInfo.GPSLongitudeRef", GpsLongitudeRefKey);
    return gps;
}

// The EXIF block as libvips found it in the file's header, parsed by exiv2.
Exiv2::ExifData exifThroughVips(const QString& path)
{
    Exiv2::ExifData exif;
    if (!VipsRuntime::ensureInitialized())
        return exif;
    try {
        const auto image = VipsDecoder::openImage(path);
        if (!image || image->get_typeof(VIPS_META_EXIF_NAME) != VIPS_TYPE_BLOB)
            return exif;
        size_t size = 0;
        const auto* data = static_cast<const Exiv2::byte*>(image->get_blob(VIPS_META_EXIF_NAME, &size));
        // The block may start with the "Exif\0\0" marker of JPEG APP1.
        if (size >= 6 && memcmp(data, "Exif\0\0", 6) == 0) {
            data += 6;
            size -= 6;
        }
        Exiv2::ExifParser::decode(exif, data, uint32_t(size));
    } catch (const vips::VError&) {
        vips_error_clear();
    } catch (...) {
    }
    return exif;
}

QVariantMap gpsProperties(const QString& path)
{
    initializeExiv2();
    // Only images of ours, and exiv2 reads our own open file: the user's name
    // is never handed over for it to parse (as a URL or "-", say).
    const auto input = ImageInput::open(path);
    if (!input)
        return {};
    bool viaVips = false;
    try {
        auto image = Exiv2::ImageFactory::open(input->file().descriptorPath().toStdString());
        if (!image.get())
            return {};
        image->readMetadata();
        if (!image->exifData().empty())
            return gpsPropertiesOf(image->exifData());
        // exiv2 0.27 misreads the item locations of some HEIF/AVIF writers
        // (libheif among them) and finds no EXIF; libheif itself finds it.
        const std::string mime = image->mimeType();
        viaVips = mime == "image/heic" || mime == "image/heif" || mime == "image/avif";
    } catch (...) {
        // exiv2 cannot read it; libvips may still find EXIF in a HEIF-family
        // container, and gives nothing for anything that is not an image.
        viaVips = true;
    }
    if (viaVips)
        return gpsPropertiesOf(exifThroughVips(path));
    return {};
}

// A number that is not a Boolean, as a double.
std::optional<double> numberOf(const QVariant& value)
{
    if (!VariantTypes::isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

std::optional<double> magnitudeOf(const QVariant& value)
{
    const auto number = numberOf(value);
    if (!number || !std::isfinite(*number) || *number < 0)
        return std::nullopt;
    return number;
}

std::optional<QString> referenceOf(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<QSize> pixelSizeOf(const QString& path)
{
    const auto header = readHeader(path);
    if (!header)
        return std::nullopt;
    return header->size;
}

std::optional<QSizeF> orientedPixelSizeOf(const QString& path)
{
    const auto header = readHeader(path);
    if (!header)
        return std::nullopt;
    const QSizeF size(header->size);
    // Only 5...8 turn the image a quarter turn; anything else is no turn.
    const int orientation = header->orientation.value_or(1);
    if (orientation >= 5 && orientation <= 8)
        return size.transposed();
    return size;
}

std::optional<PhotoCoordinate> gpsCoordinateOf(const QString& path)
{
    const QVariantMap gps = gpsProperties(path);
    if (gps.isEmpty())
        return std::nullopt;
    return gpsCoordinateFrom(gps);
}

std::optional<PhotoCoordinate> gpsCoordinateFrom(const QVariantMap& gps)
{
    const auto latitude = magnitudeOf(gps.value(GpsLatitudeKey));
    const auto longitude = magnitudeOf(gps.value(GpsLongitudeKey));
    if (!latitude || !longitude)
        return std::nullopt;
    const auto latitudeRef = referenceOf(gps.value(GpsLatitudeRefKey));
    const auto longitudeRef = referenceOf(gps.value(GpsLongitudeRefKey));
    if (!latitudeRef || (*latitudeRef != QLatin1String("N") && *latitudeRef != QLatin1String("S")))
        return std::nullopt;
    if (!longitudeRef || (*longitudeRef != QLatin1String("E") && *longitudeRef != QLatin1String("W")))
        return std::nullopt;
    const double lat = *latitudeRef == QLatin1String("S") ? -*latitude : *latitude;
    const double lon = *longitudeRef == QLatin1String("W") ? -*longitude : *longitude;
    return PhotoCoordinate::make(lat, lon);
}

} // namespace ImageMetadata

#pragma GCC diagnostic pop
