/*
 * Reads a picture's EXIF, XMP and IPTC through Exiv2 and adapts them to an edited output of
 * another size. Reading prefers the open file and falls back to blocks a decoder supplied. The
 * source data is kept unchanged; filtering and new dimensions are applied to copies at the moment
 * of writing, so one object can serve outputs of different sizes. Both reading and writing into a
 * file first go through the one-time library setup.
 */
#include "Editing/EditMetadata.h"

#include "Utilities/Localization.h"

#include <QtGlobal>

#include <exiv2/exiv2.hpp>

#include <mutex>
#include <string>

struct EditMetadata::Data {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    Exiv2::IptcData iptc;
};

namespace {

// The XMP toolkit is not thread-safe without a lock of its own.
void initialiseOnce()
{
    static std::once_flag once;
    static std::mutex xmpLock;
    // Exiv2 gets a plain function pointer, so the callback captures nothing and receives the mutex
    // through its data argument. Both statics outlive the call, as the library keeps using the
    // lock afterwards.
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize(
            [](void* data, bool lock) {
                auto* m = static_cast<std::mutex*>(data);
                if (lock)
                    m->lock();
                else
                    m->unlock();
            },
            &xmpLock);
#ifdef EXV_ENABLE_BMFF
        // Lets Exiv2 open HEIC and AVIF containers, in builds that have this support.
        Exiv2::enableBMFF(true);
#endif
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

// Tags that describe how a TIFF source stores its pixels. They are the
// encoder's business in the output, never copied from the source.
bool describesStorage(const Exiv2::Exifdatum& datum)
{
    static const char* const keys[] = {
        "Exif.Image.ImageWidth",        "Exif.Image.ImageLength",   "Exif.Image.BitsPerSample",
        "Exif.Image.Compression",       "Exif.Image.PhotometricInterpretation",
        "Exif.Image.StripOffsets",      "Exif.Image.SamplesPerPixel", "Exif.Image.RowsPerStrip",
        "Exif.Image.StripByteCounts",   "Exif.Image.PlanarConfiguration", "Exif.Image.TileWidth",
        "Exif.Image.TileLength",        "Exif.Image.TileOffsets",   "Exif.Image.TileByteCounts",
        "Exif.Image.ExtraSamples",      "Exif.Image.SampleFormat",  "Exif.Image.Predictor",
        "Exif.Image.JPEGTables",        "Exif.Image.InterColorProfile", "Exif.Image.SubIFDs",
        "Exif.Image.XMLPacket",         "Exif.Image.IPTCNAA",       "Exif.Image.ImageResources",
        "Exif.Image.NewSubfileType",    "Exif.Image.SubfileType",   "Exif.Image.FillOrder",
        "Exif.Image.JPEGInterchangeFormat", "Exif.Image.JPEGInterchangeFormatLength",
    };
    // The list is matched against the whole key, while the group tests below match prefixes, so
    // "SubImage1" and "SubImage2" are both caught.
    const std::string key = datum.key();
    for (const char* k : keys)
        if (key == k)
            return true;
    // Pixels of other pages or sub-images of the source.
    return datum.groupName().rfind("SubImage", 0) == 0 || datum.groupName().rfind("Image2", 0) == 0
        || datum.groupName().rfind("Image3", 0) == 0;
}

// Updates a tag the source already has and never adds one.
void setIfPresent(Exiv2::ExifData& exif, const char* key, uint32_t value)
{
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end())
        return;
    // Keeps a short tag short while the number fits: 4000 is stored as a short, but 70000 exceeds
    // 65535 and the assignment below changes the tag's type to long.
    if (it->typeId() == Exiv2::unsignedShort && value <= 0xFFFF)
        it->setValue(std::to_string(value));
    else
        *it = value;
}

void setIfPresent(Exiv2::XmpData& xmp, const char* key, const std::string& value)
{
    auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it != xmp.end())
        it->setValue(value);
}

Exiv2::ExifData outputExif(const Exiv2::ExifData& source, int width, int height)
{
    Exiv2::ExifData exif;
    for (const Exiv2::Exifdatum& datum : source)
        if (!describesStorage(datum))
            exif.add(datum);
    // Works on the filtered copy, so the source's own thumbnail entries stay in memory untouched.
    Exiv2::ExifThumb(exif).erase();
    // Has to come before the orientation is set, or a source without usable EXIF would gain a
    // block holding just that tag. exifBlock relies on the empty result.
    if (exif.empty())
        return exif;
    // 1 means upright. The tag is created if missing, unlike the dimensions below; the 16-bit type
    // matches the short that EXIF prescribes for it.
    exif["Exif.Image.Orientation"] = uint16_t(1);
    setIfPresent(exif, "Exif.Photo.PixelXDimension", uint32_t(width));
    setIfPresent(exif, "Exif.Photo.PixelYDimension", uint32_t(height));
    return exif;
}

// Starts from a full copy and corrects only those properties that are present. Size can be
// recorded under both the exif and the tiff names, so both are brought in line.
Exiv2::XmpData outputXmp(const Exiv2::XmpData& source, int width, int height)
{
    Exiv2::XmpData xmp = source;
    setIfPresent(xmp, "Xmp.tiff.Orientation", "1");
    setIfPresent(xmp, "Xmp.exif.PixelXDimension", std::to_string(width));
    setIfPresent(xmp, "Xmp.exif.PixelYDimension", std::to_string(height));
    setIfPresent(xmp, "Xmp.tiff.ImageWidth", std::to_string(width));
    setIfPresent(xmp, "Xmp.tiff.ImageLength", std::to_string(height));
    return xmp;
}

std::string bytes(const QByteArray& b)
{
    // The explicit length keeps any zero bytes inside the block.
    return std::string(b.constData(), size_t(b.size()));
}

} // namespace

// Starts with empty data instead of a null pointer, so isEmpty and the writers can dereference it
// without a test.
EditMetadata::EditMetadata() : d(std::make_shared<Data>()) {}

EditMetadata EditMetadata::read(int fd, const QByteArray& exif, const QByteArray& xmp, const QByteArray& iptc)
{
    initialiseOnce();
    auto data = std::make_shared<Data>();
    try {
        // The open descriptor, so the metadata comes from the file that was decoded.
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        // Opening through /proc gives a file position of its own, so the caller's offset in `fd`
        // does not move.
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        // Assigned only after readMetadata has succeeded, so when that throws the fallback below
        // fills an empty set.
        data->exif = image->exifData();
        data->xmp = image->xmpData();
        data->iptc = image->iptcData();
    } catch (const std::exception&) {
        // A type the library cannot read: use what the decoder found.
        try {
            if (!exif.isEmpty()) {
                // Decoders hand EXIF over as found in JPEG files, after "Exif\0\0".
                const int start = exif.startsWith(QByteArray("Exif\0\0", 6)) ? 6 : 0;
                // The prefix counts in neither pointer nor length: a 206-byte block that has it is
                // decoded as 200 bytes from offset 6.
                Exiv2::ExifParser::decode(data->exif, reinterpret_cast<const Exiv2::byte*>(exif.constData()) + start,
                                          uint32_t(exif.size() - start));
            }
            if (!xmp.isEmpty())
                Exiv2::XmpParser::decode(data->xmp, bytes(xmp));
            if (!iptc.isEmpty())
                Exiv2::IptcParser::decode(data->iptc, reinterpret_cast<const Exiv2::byte*>(iptc.constData()),
                                          uint32_t(iptc.size()));
        } catch (const std::exception&) {
            // An exception from one block discards all three, so a partly filled set is never
            // returned.
            data = std::make_shared<Data>();
        }
    }
    EditMetadata m;
    m.d = data;
    return m;
}

bool EditMetadata::isEmpty() const
{
    return d->exif.empty() && d->xmp.empty() && d->iptc.empty();
}

std::optional<QString> EditMetadata::writeInto(const QString& path, int width, int height) const
{
    // No value means success here, and having nothing to write counts as such; the file is then
    // not opened.
    if (isEmpty())
        return std::nullopt;
    initialiseOnce();
    try {
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        // What the encoder wrote (a TIFF's structure, its colour profile) stays.
        Exiv2::ExifData merged = image->exifData();
        // Replaces tag by tag. ExifData::add does not look for duplicates, so an existing entry
        // with the same key is erased first; a key repeated in the source ends up with its last
        // value. Storage tags were filtered out, so the encoder's Compression, for example,
        // survives.
        for (const Exiv2::Exifdatum& datum : outputExif(d->exif, width, height)) {
            auto it = merged.findKey(Exiv2::ExifKey(datum.key()));
            if (it != merged.end())
                merged.erase(it);
            merged.add(datum);
        }
        image->setExifData(merged);
        // XMP and IPTC are replaced whole, not merged like EXIF.
        image->setXmpData(outputXmp(d->xmp, width, height));
        image->setIptcData(d->iptc);
        // The setters above change only the object in memory; this call writes the file.
        image->writeMetadata();
        return std::nullopt;
    } catch (const std::exception& e) {
        // Exiv2's text is English and for developers.
        qWarning("Lumvex: writing photo metadata failed: %s", e.what());
        return Localization::text("无法写入照片信息");
    }
}

QByteArray EditMetadata::exifBlock(int width, int height) const
{
    const Exiv2::ExifData exif = outputExif(d->exif, width, height);
    if (exif.empty())
        return {};
    try {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
    } catch (const std::exception&) {
        // A failed encoding looks the same to the caller as a source without EXIF.
        return {};
    }
}
